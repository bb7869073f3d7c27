// Every record that bears a place code, in a fixture and in the archive the build makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/place_lookup.h"
#include "fixture.h"

namespace {

using zet::testing::Fixture;
using zet::testing::Rec;

// Name, province and status of each record found, in order.
std::vector<std::string> Found(const zet::PlaceLookup& lookup) {
  std::vector<std::string> out;
  for (const zet::ComuneRecord& r : lookup.records) {
    std::string name = r.Name;
    name.erase(name.find_last_not_of(' ') + 1);
    out.push_back(name + " (" + r.Prov + ") " + r.Status);
  }
  return out;
}

TEST(PlaceLookup, EveryRecordOfTheCodeWhereverItStands) {
  const Fixture archive(zet::WriteArchive({
      Rec("ABANO", "PD", "A001", "     ", 'd'),
      Rec("ABANO TERME", "PD", "A001", "35031"),
      Rec("BOLZANO", "BZ", "A952", "39100"),
      Rec("BOZEN", "BZ", "A952", "39100"),
      Rec("ROMA", "RM", "H501", "00100"),
      Rec("ZANZIBAR", "  ", "Z3", "00000", 'e'),
  }));
  EXPECT_EQ(Found(zet::LookupPlace(archive.path(), "A001")),
            (std::vector<std::string>{"ABANO (PD) d", "ABANO TERME (PD) #"}));
  EXPECT_EQ(Found(zet::LookupPlace(archive.path(), "A952")),
            (std::vector<std::string>{"BOLZANO (BZ) #", "BOZEN (BZ) #"}));
  const zet::PlaceLookup roma = zet::LookupPlace(archive.path(), "H501");
  EXPECT_EQ(Found(roma), (std::vector<std::string>{"ROMA (RM) #"}));
  EXPECT_EQ(roma.numbers, (std::vector<int>{7}));
  EXPECT_EQ(archive.Fetch(7)->Name, roma.records[0].Name);
  // A code shorter than four characters meets the stored one padded with blanks.
  EXPECT_EQ(Found(zet::LookupPlace(archive.path(), "Z3")),
            (std::vector<std::string>{"ZANZIBAR (  ) e"}));
  for (const char* none : {"H502", "h501", "", "H5011"}) {
    const zet::PlaceLookup lookup = zet::LookupPlace(archive.path(), none);
    EXPECT_TRUE(lookup.records.empty()) << none;
    EXPECT_FALSE(lookup.error) << none;
  }
}

TEST(PlaceLookup, CutLastRecordAndHeaderAreNoRecords) {
  std::string bytes = zet::WriteArchive({Rec("ROMA"), Rec("RIETI", "RI", "H282")});
  const Fixture archive(bytes);
  archive.Replace(bytes.substr(0, bytes.size() - 1));
  EXPECT_EQ(Found(zet::LookupPlace(archive.path(), "H501")),
            (std::vector<std::string>{"ROMA (RM) #"}));
  EXPECT_TRUE(zet::LookupPlace(archive.path(), "H282").records.empty());
  // The signature's first four characters are never taken for a code.
  EXPECT_TRUE(zet::LookupPlace(archive.path(), "ZET ").records.empty());
}

TEST(PlaceLookup, MissingFileIsAnError) {
  const Fixture archive(zet::WriteArchive({Rec("ROMA")}));
  const zet::PlaceLookup lookup = zet::LookupPlace(archive.dir() / "ALTRO.ZET", "H501");
  ASSERT_TRUE(lookup.error);
  EXPECT_EQ(lookup.error->code, ENOENT);
  EXPECT_TRUE(lookup.records.empty());
}

TEST(PlaceLookup, RealArchive) {
  const std::string path = std::string(ZET_PROGRAM_DIR) + "/COMUNI.ZET";
  EXPECT_EQ(Found(zet::LookupPlace(path, "H501")), (std::vector<std::string>{"ROMA (RM) #"}));
  EXPECT_EQ(Found(zet::LookupPlace(path, "A952")),
            (std::vector<std::string>{"BOLZANO (BZ) #", "BOZEN (BZ) #"}));
  EXPECT_EQ(Found(zet::LookupPlace(path, "D704")), (std::vector<std::string>{"FORLI` (FC) #"}));
  const zet::PlaceLookup usa = zet::LookupPlace(path, "Z404");
  ASSERT_EQ(usa.records.size(), 1u);
  EXPECT_EQ(zet::StatusWord(usa.records[0].Status), "stato estero");
}

TEST(PlaceLookup, StatusWords) {
  const std::vector<std::pair<char, std::string_view>> cases = {
      {'#', "in vigore"},       {'c', "in vigore"},    {'a', "soppresso"}, {'b', "soppresso"},
      {'d', "nome precedente"}, {'e', "stato estero"}, {' ', ""},          {'A', ""}};
  for (const auto& [status, word] : cases) EXPECT_EQ(zet::StatusWord(status), word) << status;
}

}  // namespace

// The archive held in memory gives the file's records; a file cut short is not taken in at all.
TEST(PlaceLookup, InMemorySameAsTheFile) {
  std::string bytes = zet::WriteArchive({Rec("ABANO", "PD", "A001", "     ", 'd'),
                                         Rec("ABANO TERME", "PD", "A001", "35031"), Rec("ROMA"),
                                         Rec("RIETI", "RI", "H282")});
  const Fixture archive(bytes);
  const zet::LoadResult loaded = zet::LoadArchive(archive.path());
  ASSERT_TRUE(loaded.image);
  for (const char* code : {"A001", "H501", "H282", "ZET ", "", "H5011"}) {
    const zet::PlaceLookup fromFile = zet::LookupPlace(archive.path(), code);
    const zet::PlaceLookup fromMemory = zet::LookupPlace(*loaded.image, code);
    EXPECT_EQ(Found(fromMemory), Found(fromFile)) << code;
    EXPECT_EQ(fromMemory.numbers, fromFile.numbers) << code;
  }

  archive.Replace(bytes.substr(0, bytes.size() - 1));
  EXPECT_FALSE(zet::LoadArchive(archive.path()).image);
}
