// The archive held in memory: what loading takes in and what it refuses, each record fetched as
// written, and each record listed by every beginning of its name, on the real archive too.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/writer.h"
#include "engine/text1252.h"
#include "fixture.h"

namespace {

using zet::ArchiveImage;
using zet::testing::Rec;
using zet::testing::SetSlot;

ArchiveImage Load(const std::string& path) {
  zet::LoadResult loaded = zet::LoadArchive(path);
  if (!loaded.image) throw std::runtime_error("image not loaded: " + path);
  return std::move(*loaded.image);
}

ArchiveImage ImageOf(const std::string& bytes) {
  const zet::testing::TempDir dir;
  zet::testing::WriteFile(dir / "COMUNI.ZET", bytes);
  return Load(dir / "COMUNI.ZET");
}

// The letter whose group holds the record, by the letter index; 0 for none.
int16_t GroupOf(const ArchiveImage& image, int n) {
  for (int16_t letter = 1; letter <= 26; ++letter) {
    if (n >= image.header.LetterIndex[letter - 1] && n < image.header.LetterIndex[letter]) {
      return letter;
    }
  }
  return 0;
}

// Each beginning of the record's name lists it, and so does its whole name searched exactly;
// with its own province too, never with another. Every line listed lies in the group searched and
// bears the province asked. A list cut at kMaxListed lines may leave the record out.
void ExpectFoundByItsName(const ArchiveImage& image, int n, const std::string& otherProvince) {
  const std::optional<zet::ComuneRecord> record = zet::FetchComune(image, n);
  ASSERT_TRUE(record) << n;
  const std::string name(zet::TrimBlanks(record->Name));
  const int16_t letter = GroupOf(image, n);
  ASSERT_NE(letter, 0) << n;
  const std::string line = zet::CandidateLine(n, *record);
  for (std::size_t len = 1; len <= name.size(); ++len) {
    const std::string text = name.substr(0, len);
    for (const bool exact : {false, true}) {
      if (exact && len < name.size()) continue;
      for (const std::string& province : {std::string(), record->Prov, otherProvince}) {
        const zet::SearchResult found = zet::SearchComune(image, text, province, exact, letter);
        const std::vector<std::string> lines = found.Lines();
        const bool listed = std::find(lines.begin(), lines.end(), line) != lines.end();
        const std::string what = "\"" + text + "\" (" + province + ")" + (exact ? " exact" : "");
        if (province == otherProvince && otherProvince != record->Prov) {
          EXPECT_FALSE(listed) << what;
        } else {
          EXPECT_TRUE(listed || found.size() == static_cast<std::size_t>(zet::kMaxListed)) << what;
        }
        for (std::size_t k = 0; k < found.size(); ++k) {
          EXPECT_EQ(GroupOf(image, found.numbers[k]), letter) << what;
          if (!province.empty()) {
            EXPECT_EQ(found.Record(k).Prov, province) << what;
          }
        }
      }
    }
  }
}

std::vector<zet::ComuneRecord> SmallRecords() {
  return {Rec("ACQUI", "AL", "A052"),    Rec("ALBA", "CN", "A124"),
          Rec("BARI", "BA", "A662"),     Rec("CASTELLO", "CO", "C001"),
          Rec("CASTELLO", "TN", "C002"), Rec("SANT'ANGELO", "PV", "I274", "27050", 'a'),
          Rec("VO`", "PD", "M103")};
}
std::string Small() { return zet::WriteArchive(SmallRecords()); }

TEST(ArchiveImage, EveryRecordFoundByItsName) {
  const ArchiveImage image = ImageOf(Small());
  for (int n = 3; n <= 9; ++n) ExpectFoundByItsName(image, n, "CO");
}

// The start-up and the loading refuse the same files: an index that does not fit the file, a file
// cut through its records.
TEST(ArchiveImage, LoadingRefusesWhatTheStartUpRefuses) {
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
    const zet::testing::TempDir dir;
    zet::testing::WriteFile(dir / "COMUNI.ZET", bytes);
    const bool opens = zet::OpenArchive(dir.path()).archive.has_value();
    const zet::LoadResult loaded = zet::LoadArchive(dir / "COMUNI.ZET");
    EXPECT_FALSE(opens);
    EXPECT_EQ(loaded.image.has_value(), opens);
    EXPECT_EQ(loaded.recognised, opens);
    EXPECT_FALSE(loaded.error);
  }
}

TEST(ArchiveImage, FetchGivesTheWrittenRecords) {
  const std::vector<zet::ComuneRecord> written = SmallRecords();
  const ArchiveImage image = ImageOf(zet::WriteArchive(written));
  for (int n = -1; n <= 12; ++n) {
    const std::optional<zet::ComuneRecord> fetched = zet::FetchComune(image, n);
    const bool stored = n >= 3 && n < 3 + static_cast<int>(written.size());
    ASSERT_EQ(fetched.has_value(), stored) << n;
    if (!stored) continue;
    const zet::ComuneRecord& expected = written[static_cast<std::size_t>(n - 3)];
    EXPECT_EQ(fetched->Code, expected.Code);
    EXPECT_EQ(fetched->Name, expected.Name);
    EXPECT_EQ(fetched->Prov, expected.Prov);
    EXPECT_EQ(fetched->Cap, expected.Cap);
    EXPECT_EQ(fetched->Status, expected.Status);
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

// On the real archive: a sample of records, each found by every beginning of its name, with its
// own province or another's.
TEST(ArchiveImage, EveryRecordFoundByItsNameOnTheRealArchive) {
  const ArchiveImage image = Load(std::string(ZET_PROGRAM_DIR) + "/COMUNI.ZET");
  std::mt19937 random(13);
  std::uniform_int_distribution<int> pick(3, image.header.LetterIndex[26] - 1);
  for (int k = 0; k < 150; ++k) {
    const int n = pick(random);
    const std::optional<zet::ComuneRecord> other = zet::FetchComune(image, pick(random));
    ASSERT_TRUE(other);
    ExpectFoundByItsName(image, n, other->Prov);
  }
}

}  // namespace
