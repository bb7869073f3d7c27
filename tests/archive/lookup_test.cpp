// Every record that bears a place code, in a fixture and in the archive the build makes.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/periods.h"
#include "archive/place_lookup.h"
#include "archive/read_fault.h"
#include "archive/watched_archive.h"
#include "fixture.h"

namespace {

using zet::testing::Fixture;
using zet::testing::Rec;

// The records bearing the code in the archive at path, as the shared archive object reads it.
zet::PlaceLookup Lookup(const std::string& path, std::string_view code) {
  zet::WatchedArchive archive(path);
  const zet::WatchedArchive::Got got = archive.Current();
  if (!got.archive) return {{}, {}, got.error};
  return zet::LookupPlace(got.archive->image(), code);
}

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
  EXPECT_EQ(Found(Lookup(archive.path(), "A001")),
            (std::vector<std::string>{"ABANO (PD) d", "ABANO TERME (PD) #"}));
  EXPECT_EQ(Found(Lookup(archive.path(), "A952")),
            (std::vector<std::string>{"BOLZANO (BZ) #", "BOZEN (BZ) #"}));
  const zet::PlaceLookup roma = Lookup(archive.path(), "H501");
  EXPECT_EQ(Found(roma), (std::vector<std::string>{"ROMA (RM) #"}));
  EXPECT_EQ(roma.numbers, (std::vector<int>{7}));
  EXPECT_EQ(archive.Fetch(7)->Name, roma.records[0].Name);
  // A code shorter than four characters meets the stored one padded with blanks.
  EXPECT_EQ(Found(Lookup(archive.path(), "Z3")),
            (std::vector<std::string>{"ZANZIBAR (  ) e"}));
  for (const char* none : {"H502", "h501", "", "H5011"}) {
    const zet::PlaceLookup lookup = Lookup(archive.path(), none);
    EXPECT_TRUE(lookup.records.empty()) << none;
    EXPECT_FALSE(lookup.error) << none;
  }
}

// The header is no record; an archive cut short is read as damaged, with no records at all.
TEST(PlaceLookup, CutLastRecordAndHeaderAreNoRecords) {
  std::string bytes = zet::WriteArchive({Rec("ROMA"), Rec("RIETI", "RI", "H282")});
  const Fixture archive(bytes);
  EXPECT_EQ(Found(Lookup(archive.path(), "H501")),
            (std::vector<std::string>{"ROMA (RM) #"}));
  // The signature's first four characters are never taken for a code.
  EXPECT_TRUE(Lookup(archive.path(), "ZET ").records.empty());
  archive.Replace(bytes.substr(0, bytes.size() - 1));
  const zet::PlaceLookup cut = Lookup(archive.path(), "H501");
  EXPECT_TRUE(cut.records.empty());
  ASSERT_TRUE(cut.error);
  EXPECT_EQ(cut.error->kind, zet::ArchiveError::Kind::Damaged);
}

TEST(PlaceLookup, MissingFileIsAnError) {
  const Fixture archive(zet::WriteArchive({Rec("ROMA")}));
  const zet::PlaceLookup lookup = Lookup(archive.dir() / "ALTRO.ZET", "H501");
  ASSERT_TRUE(lookup.error);
  EXPECT_EQ(lookup.error->code, ENOENT);
  EXPECT_TRUE(lookup.records.empty());
}

TEST(PlaceLookup, RealArchive) {
  const std::string path = std::string(ZET_PROGRAM_DIR) + "/COMUNI.ZET";
  EXPECT_EQ(Found(Lookup(path, "H501")), (std::vector<std::string>{"ROMA (RM) #"}));
  EXPECT_EQ(Found(Lookup(path, "A952")),
            (std::vector<std::string>{"BOLZANO (BZ) #", "BOZEN (BZ) #"}));
  EXPECT_EQ(Found(Lookup(path, "D704")), (std::vector<std::string>{"FORLI` (FC) #"}));
  const zet::PlaceLookup usa = Lookup(path, "Z404");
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

// The look-up and the index built once give the same records; a file cut short is not taken in
// at all.
TEST(PlaceLookup, InMemorySameAsTheFile) {
  std::string bytes = zet::WriteArchive({Rec("ABANO", "PD", "A001", "     ", 'd'),
                                         Rec("ABANO TERME", "PD", "A001", "35031"), Rec("ROMA"),
                                         Rec("RIETI", "RI", "H282")});
  const Fixture archive(bytes);
  const zet::LoadResult loaded = zet::LoadArchive(archive.path());
  ASSERT_TRUE(loaded.image);
  const zet::PlaceIndex index(*loaded.image);
  for (const char* code : {"A001", "H501", "H282", "ZET ", "", "H5011"}) {
    const zet::PlaceLookup scanned = zet::LookupPlace(*loaded.image, code);
    const zet::PlaceLookup indexed = index.Lookup(code);
    EXPECT_EQ(Found(scanned), Found(indexed)) << code;
    EXPECT_EQ(scanned.numbers, indexed.numbers) << code;
  }

  archive.Replace(bytes.substr(0, bytes.size() - 1));
  EXPECT_FALSE(zet::LoadArchive(archive.path()).image);
}

// The index gives what the scan gives, for every code the real archive holds and a few it does
// not, and answers whether a place existed on a date from all of its names.
TEST(PlaceIndex, SameAsTheScanOnTheRealArchive) {
  const std::string path = std::string(ZET_PROGRAM_DIR) + "/COMUNI.ZET";
  const zet::LoadResult loaded = zet::LoadArchive(path);
  ASSERT_TRUE(loaded.image);
  const zet::PlaceIndex index(*loaded.image);
  ASSERT_TRUE(index.hasPeriods());
  std::vector<std::string> codes = {"A000", "Z999", "H5011", "h501", "ZET "};
  for (std::size_t at = 124; at + 62 <= 124 + 11000u * 62; at += 62 * 37) {
    codes.push_back(loaded.image->bytes.substr(at, 4));
  }
  for (const std::string& code : codes) {
    const zet::PlaceLookup scanned = zet::LookupPlace(*loaded.image, code);
    const zet::PlaceLookup indexed = index.Lookup(code);
    EXPECT_EQ(Found(indexed), Found(scanned)) << code;
    EXPECT_EQ(indexed.numbers, scanned.numbers) << code;
  }
  const struct {
    const char* code;
    zet::CivilDate date;
    zet::Existed existed;
  } cases[] = {
      {"M436", {1950, 1, 1}, zet::Existed::No},    // SOVIZZO from 2024
      {"M436", {2024, 1, 22}, zet::Existed::Yes},  // its first day
      {"I879", {2024, 1, 21}, zet::Existed::Yes},  // the earlier SOVIZZO's last day
      {"I879", {2024, 1, 22}, zet::Existed::No},
      {"A001", {1920, 1, 1}, zet::Existed::Yes},   // as ABANO, before it became ABANO TERME
      {"Z110", {1950, 1, 1}, zet::Existed::Unknown},  // a state: no period known
      {"Z999", {1950, 1, 1}, zet::Existed::Unknown},  // no such place
  };
  for (const auto& c : cases) {
    EXPECT_EQ(index.PlaceExistedOn(c.code, c.date), c.existed) << c.code << " " << c.date.year;
  }
  // The records ended on a day: every record whose period ends then, in file order, and no other.
  std::size_t ended = 0;
  for (int n = 3; index.PeriodOf(n); ++n) {
    const zet::Period& period = *index.PeriodOf(n);
    if (!period.to) continue;
    ++ended;
    const std::span<const int32_t> same = index.EndedOn(*period.to);
    EXPECT_TRUE(std::find(same.begin(), same.end(), n) != same.end()) << n;
    EXPECT_TRUE(std::is_sorted(same.begin(), same.end())) << n;
    for (const int32_t other : same) {
      const zet::Period& p = *index.PeriodOf(other);
      EXPECT_TRUE(p.to && p.to->year == period.to->year && p.to->month == period.to->month &&
                  p.to->day == period.to->day)
          << n << " " << other;
    }
  }
  EXPECT_GT(ended, 0u) << "the real archive has suppressed comuni and earlier names";
  EXPECT_TRUE(index.EndedOn({1800, 1, 1}).empty());
  EXPECT_FALSE(index.PeriodOf(2));
}

// The archive every front end holds: read once, read again only when the file changes, a cut or
// replaced file named as damage rather than taken for an archive without the place; a reading
// already handed out stays whole, and an update may name another file.
TEST(WatchedArchive, ReadAgainWhenTheFileChanges) {
  const std::string bytes = zet::WriteArchive({Rec("ROMA"), Rec("RIETI", "RI", "H282")}) +
                            zet::PeriodSection({{}, {}});
  const Fixture archive(bytes);
  int reads = 0;
  const zet::ScopedReadFault counting([&reads](off_t, std::size_t&) {
    ++reads;
    return 0;
  });
  zet::WatchedArchive watched(archive.path());
  zet::WatchedArchive::Got got = watched.Current();
  ASSERT_TRUE(got.archive);
  EXPECT_EQ(Found(got.archive->Lookup("H282")), (std::vector<std::string>{"RIETI (RI) #"}));
  const int first = reads;
  EXPECT_GT(first, 0);
  EXPECT_EQ(watched.Current().archive, got.archive);  // the same file: not read again
  EXPECT_EQ(reads, first);

  const std::shared_ptr<const zet::PlaceIndex> held = got.archive;
  archive.Replace(zet::WriteArchive({Rec("ROMA"), Rec("RIETI", "RI", "H283")}));
  got = watched.Current();
  ASSERT_TRUE(got.archive);
  EXPECT_TRUE(got.archive->Lookup("H282").records.empty());
  EXPECT_FALSE(got.archive->hasPeriods());
  EXPECT_EQ(Found(held->Lookup("H282")), (std::vector<std::string>{"RIETI (RI) #"}));

  for (const std::size_t cut : {bytes.size() - 3, std::size_t{124 + 62}, std::size_t{10}}) {
    archive.Replace(bytes.substr(0, cut));
    got = watched.Current();
    EXPECT_FALSE(got.archive) << cut;
    ASSERT_TRUE(got.error) << cut;
    EXPECT_EQ(got.error->kind, zet::ArchiveError::Kind::Damaged) << cut;
  }
  std::filesystem::remove(archive.path());
  got = watched.Current();
  ASSERT_TRUE(got.error);
  EXPECT_EQ(got.error->code, ENOENT);
  archive.Replace(bytes);
  EXPECT_TRUE(watched.Current().archive);

  const Fixture updated(zet::WriteArchive({Rec("ROMA"), Rec("RIETI", "RI", "H284")}));
  watched.SwitchTo(updated.path());
  EXPECT_EQ(watched.Path(), updated.path());
  EXPECT_EQ(Found(watched.Current().archive->Lookup("H284")),
            (std::vector<std::string>{"RIETI (RI) #"}));
}
