// The archive held in memory lists exactly what the file search lists, on odd archives too.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/writer.h"
#include "fixture.h"

namespace {

using zet::ArchiveImage;
using zet::testing::Fixture;
using zet::testing::Rec;
using zet::testing::SetSlot;

ArchiveImage Load(const std::string& path) {
  zet::LoadResult loaded = zet::LoadArchive(path);
  if (!loaded.image) throw std::runtime_error("image not loaded: " + path);
  return std::move(*loaded.image);
}

// Every search the two forms are asked, with a line-by-line comparison.
void ExpectSameSearch(const Fixture& f, const ArchiveImage& image, const std::string& text,
                      const std::string& province, bool exact) {
  const auto letter = static_cast<int16_t>(text.empty() ? 0 : text.front() - 'A' + 1);
  const zet::SearchResult fromFile = zet::SearchComune(f.path(), text, province, exact, letter);
  ASSERT_FALSE(fromFile.error);
  const zet::SearchResult fromImage = zet::SearchComune(image, text, province, exact, letter);
  EXPECT_FALSE(fromImage.error);
  EXPECT_EQ(fromImage.Lines(), fromFile.Lines())
      << "text \"" << text << "\" province \"" << province << "\" exact " << exact;
}

// Prefixes of every name, whole names, with and without their province, exact or not.
void ExpectSameForNames(const Fixture& f, const ArchiveImage& image,
                        const std::vector<std::string>& names, const std::string& province) {
  for (const std::string& name : names) {
    for (std::size_t len = 1; len <= name.size(); ++len) {
      for (const bool exact : {false, true}) {
        ExpectSameSearch(f, image, name.substr(0, len), "", exact);
        ExpectSameSearch(f, image, name.substr(0, len), province, exact);
      }
    }
  }
}

std::string Small() {
  return zet::WriteArchive({Rec("ACQUI", "AL", "A052"), Rec("ALBA", "CN", "A124"),
                            Rec("BARI", "BA", "A662"), Rec("CASTELLO", "CO", "C001"),
                            Rec("CASTELLO", "TN", "C002"), Rec("SANT'ANGELO", "PV", "I274"),
                            Rec("VO`", "PD", "M103")});
}

TEST(ArchiveImage, SameLinesAsTheFile) {
  const Fixture f(Small());
  const ArchiveImage image = Load(f.path());
  ExpectSameForNames(f, image, {"ACQUI", "ALBA", "BARI", "CASTELLO", "SANT'ANGELO", "SANT`", "VO`"},
                     "CO");
  ExpectSameSearch(f, image, "CASTELLO", "TN", true);
  ExpectSameSearch(f, image, "Q", "", false);
  ExpectSameSearch(f, image, "", "", false);
}

TEST(ArchiveImage, SameLinesOnDamagedIndexesAndCutFiles) {
  struct Damage {
    const char* what;
    std::vector<std::pair<int, int>> slots;
    std::size_t cutBytes;  // taken off the end
  };
  const std::vector<Damage> damages = {
      {"decreasing slot", {{1, 2}}, 0},
      {"negative start", {{0, -5}}, 0},
      {"start in the header", {{0, 1}}, 0},
      {"end past the file", {{3, 32767}}, 0},
      {"group overlapping another", {{1, 8}}, 0},
      {"file cut in the last group", {}, zet::kRecordSize},
      {"file cut in the middle of a record", {}, 30},
  };
  for (const Damage& d : damages) {
    std::string bytes = Small();
    for (const auto& [slot, value] : d.slots) SetSlot(bytes, slot, value);
    bytes.resize(bytes.size() - d.cutBytes);
    SCOPED_TRACE(d.what);
    // The start-up and the loading refuse the same files.
    const zet::testing::TempDir dir;
    zet::testing::WriteFile(dir / "COMUNI.ZET", bytes);
    const bool opens = zet::OpenArchive(dir.path()).archive.has_value();
    const zet::LoadResult loaded = zet::LoadArchive(dir / "COMUNI.ZET");
    EXPECT_EQ(loaded.image.has_value(), opens);
    EXPECT_EQ(loaded.recognised, opens);
    if (!opens) continue;
    const Fixture f(bytes);
    const ArchiveImage image = Load(f.path());
    for (const char* text : {"A", "AL", "B", "C", "CASTELLO", "S", "V"}) {
      ExpectSameSearch(f, image, text, "", false);
      ExpectSameSearch(f, image, text, "", true);
    }
  }
}

TEST(ArchiveImage, FetchGivesTheFileRecords) {
  const Fixture f(Small());
  const ArchiveImage image = Load(f.path());
  for (int n = -1; n <= 12; ++n) {
    // Past the end the file search reports a changed archive; the image has no record there.
    const std::optional<zet::ComuneRecord> fromFile = zet::FetchComune(f.path(), n).record;
    const std::optional<zet::ComuneRecord> fromImage = zet::FetchComune(image, n);
    ASSERT_EQ(fromImage.has_value(), fromFile.has_value()) << n;
    if (fromFile) {
      EXPECT_EQ(fromImage->Code, fromFile->Code);
      EXPECT_EQ(fromImage->Name, fromFile->Name);
      EXPECT_EQ(fromImage->Prov, fromFile->Prov);
      EXPECT_EQ(fromImage->Cap, fromFile->Cap);
      EXPECT_EQ(fromImage->Status, fromFile->Status);
    }
  }
}

TEST(ArchiveImage, RefusesWhatIsNoArchive) {
  const zet::testing::TempDir dir;
  zet::testing::WriteFile(dir / "other", "not an archive at all");
  const zet::LoadResult foreign = zet::LoadArchive(dir / "other");
  EXPECT_FALSE(foreign.image);
  EXPECT_FALSE(foreign.error);
  EXPECT_FALSE(foreign.recognised);

  const zet::LoadResult missing = zet::LoadArchive(dir / "missing");
  EXPECT_FALSE(missing.image);
  ASSERT_TRUE(missing.error);
  EXPECT_EQ(missing.error->code, ENOENT);
}

// On the real archive: every name's prefixes and whole name for a sample of records, with
// random province filters.
TEST(ArchiveImage, SameLinesOnTheRealArchive) {
  const Fixture f([] {
    const zet::LoadResult real = zet::LoadArchive(std::string(ZET_PROGRAM_DIR) + "/COMUNI.ZET");
    if (!real.image) throw std::runtime_error("no real archive");
    return real.image->bytes;
  }());
  const ArchiveImage image = Load(f.path());
  std::mt19937 random(13);
  const int records = static_cast<int>(image.bytes.size() / zet::kRecordSize);
  std::uniform_int_distribution<int> pick(3, records);
  for (int k = 0; k < 150; ++k) {
    const std::optional<zet::ComuneRecord> record = zet::FetchComune(image, pick(random));
    ASSERT_TRUE(record);
    std::string name = record->Name;
    name.erase(name.find_last_not_of(' ') + 1);
    const std::optional<zet::ComuneRecord> other = zet::FetchComune(image, pick(random));
    ExpectSameForNames(f, image, {name}, random() % 2 ? record->Prov : other->Prov);
  }
}

}  // namespace
