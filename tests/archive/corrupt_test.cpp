// Damaged, truncated, replaced or vanished archives: a message or an empty result, never a crash.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/place_lookup.h"
#include "archive/read_fault.h"
#include "archive/writer.h"
#include "engine/text1252.h"
#include "fixture.h"

namespace {

using zet::ComuneRecord;
using zet::testing::Fixture;
using zet::testing::NamesOf;
using zet::testing::Rec;
using zet::testing::SetSlot;
using zet::testing::TempDir;
using zet::testing::WriteFile;

using Names = std::vector<std::string>;

// A: 3-4, B: 5, C: 6-7, end 8.
std::string Small() {
  return zet::WriteArchive({Rec("ACQUI"), Rec("ALBA"), Rec("BARI"), Rec("COMO"), Rec("CUNEO")});
}

bool IsDamaged(const std::optional<zet::ArchiveError>& error) {
  return error && error->kind == zet::ArchiveError::Kind::Damaged && error->code == 0;
}

// A changed file is read again before the next search: a header that does not fit it is an error
// of the archive, never a place that is not there.
TEST(ChangedArchive, HeaderThatNoLongerFitsIsAnError) {
  const std::string whole = Small();
  const auto slotted = [&whole](int slot, int value) {
    std::string bytes = whole;
    SetSlot(bytes, slot, value);
    return bytes;
  };
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"cut to the header", whole.substr(0, 124)},
      {"last record cut", whole.substr(0, whole.size() - 1)},
      {"decreasing slot", slotted(1, 2)},
      {"start in the header", slotted(0, 1)},
      {"end past the file", slotted(26, 32767)},
      {"no archive at all", "Ciao, non sono un archivio."},
      {"empty", ""},
  };
  for (const auto& [what, bytes] : cases) {
    const Fixture f(Small());
    f.Replace(bytes);
    for (const std::string text : {"A", "CUNEO", "Z"}) {
      const zet::testing::Searched found = f.Find(text);
      EXPECT_TRUE(IsDamaged(found.error)) << what << ", " << text;
      EXPECT_TRUE(found.empty()) << what;
    }
  }
}

// The file shrinks while it is read, after its size was taken: the reading is no archive, and
// the search names the damage and lists nothing, wherever the cut falls.
TEST(ChangedArchive, FileCutWhileReadIsAnError) {
  constexpr off_t record = zet::kRecordSize;
  // The group of C is records 6 and 7, the last of the file: record n starts at (n - 1) * 62.
  for (const off_t at :
       {off_t{100}, 5 * record + 31, 6 * record, 6 * record + 31, 7 * record - 1}) {
    const Fixture f(Small());
    const zet::ScopedReadFault cut(zet::FileCutAt(at));
    const zet::LoadResult loaded = zet::LoadArchive(f.path());
    EXPECT_FALSE(loaded.image) << "cut at " << at;
    EXPECT_FALSE(loaded.error) << "cut at " << at;
    EXPECT_FALSE(loaded.recognised) << "cut at " << at;
    const zet::testing::Searched found = f.Find("C");
    EXPECT_TRUE(IsDamaged(found.error)) << "cut at " << at;
    EXPECT_TRUE(found.empty()) << "cut at " << at;
  }
}

TEST(CorruptArchive, HeaderIsNeverReadAsARecord) {
  const Fixture f(Small());
  for (const int n : {-1, 0, 1, 2}) {
    EXPECT_FALSE(f.Fetch(n)) << n;
    EXPECT_FALSE(zet::HoldsRecord(f.archive().image(), n, Rec("ACQUI"))) << n;
  }
}

// A record found in an earlier reading is taken only where the current reading holds that very
// record: one past its end, or another record at its number, means the file was replaced or cut.
TEST(ChangedArchive, RecordNoLongerHeldIsNotTaken) {
  const Fixture f(Small());
  const std::shared_ptr<const zet::PlaceIndex> before = f.watched().Current().archive;
  ASSERT_TRUE(before);
  const ComuneRecord cuneo = *f.Fetch(7);
  EXPECT_EQ(cuneo.Name, Rec("CUNEO").Name);
  EXPECT_TRUE(zet::HoldsRecord(before->image(), 7, cuneo));
  for (const int n : {8, 100, 32767}) {
    EXPECT_FALSE(f.Fetch(n)) << n;
    EXPECT_FALSE(zet::HoldsRecord(before->image(), n, cuneo)) << n;
  }
  // Every field counts.
  std::vector<ComuneRecord> others(5, cuneo);
  others[0].Code = "H502";
  others[1].Cap = "00101";
  others[2].Prov = "CN";
  others[3].Status = 'a';
  others[4].Name[5] = 'X';
  for (std::size_t k = 0; k < others.size(); ++k) {
    EXPECT_FALSE(zet::HoldsRecord(before->image(), 7, others[k])) << k;
  }

  // Cut through its last record: no archive to take it from.
  f.Replace(Small().substr(0, Small().size() - 1));
  EXPECT_TRUE(IsDamaged(f.watched().Current().error));
  // An update that moved it: its number now names another place.
  f.Replace(zet::WriteArchive(
      {Rec("ACQUI"), Rec("ALBA"), Rec("BARI"), Rec("CASTELLO"), Rec("COMO"), Rec("CUNEO")}));
  const std::shared_ptr<const zet::PlaceIndex> after = f.watched().Current().archive;
  ASSERT_TRUE(after);
  EXPECT_FALSE(zet::HoldsRecord(after->image(), 7, cuneo));
  EXPECT_TRUE(zet::HoldsRecord(after->image(), 8, cuneo));
  // The earlier reading still holds it.
  EXPECT_TRUE(zet::HoldsRecord(before->image(), 7, cuneo));
}

// Whatever the bytes, every line is 66 characters and names a record whose own line it is.
TEST(CorruptArchive, FuzzedArchives) {
  std::mt19937 random(20240611);
  const auto byte = [&] { return static_cast<char>(random() & 0xFF); };
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ '`";
  int opened_count = 0;
  for (int round = 0; round < 200; ++round) {
    const std::size_t records = random() % 60;
    std::string bytes(zet::kSignature);
    while (bytes.size() < 124 + records * 62 + random() % 62) {
      // Mostly letters, so that names fit now and then; slots mostly small, sometimes wild.
      bytes += (random() % 4 == 0) ? byte() : alphabet[random() % alphabet.size()];
    }
    if (random() % 2) {
      // A letter index that fits the file, so that the search has work to do.
      std::vector<int> slots(27);
      for (int& slot : slots) slot = 3 + static_cast<int>(random() % (records + 1));
      std::sort(slots.begin(), slots.end());
      for (int slot = 0; slot < 27; ++slot) SetSlot(bytes, slot, slots[slot]);
    } else {
      for (int slot = 0; slot < 27; ++slot) {
        SetSlot(bytes, slot,
                random() % 3 == 0 ? static_cast<int16_t>(random())
                                  : static_cast<int>(random() % 70) - 3);
      }
    }
    TempDir dir;
    WriteFile(dir / "COMUNI.ZET", bytes);
    const zet::OpenResult opened = zet::OpenArchive(dir.path());
    const std::string path = dir / "COMUNI.ZET";
    const zet::LoadResult loaded = zet::LoadArchive(path);
    if (!opened.archive) {
      // Refused at start-up, and so by every reading.
      EXPECT_EQ(opened.failure.kind, zet::OpenFailure::Kind::NotRecognised);
      EXPECT_FALSE(loaded.image);
      EXPECT_FALSE(loaded.recognised);
      continue;
    }
    ASSERT_TRUE(loaded.image);
    const zet::ArchiveImage& image = *loaded.image;
    ++opened_count;
    const int limit = static_cast<int>((bytes.size() - 124) / 62) + 2;
    for (int letter = 1; letter <= 26; ++letter) {
      std::string text(1, static_cast<char>('A' + letter - 1));
      if (random() % 2) text += alphabet[random() % alphabet.size()];
      for (const bool exact : {false, true}) {
        const std::string province = (random() % 3 == 0) ? bytes.substr(124 + 9, 2) : "";
        const zet::SearchResult found =
            zet::SearchComune(image, text, province, exact, static_cast<int16_t>(letter));
        ASSERT_LE(found.size(), 1001u);
        for (const std::string& line : found.Lines()) {
          ASSERT_EQ(line.size(), 66u);
          const int n = zet::RecordNumberOf(line);
          ASSERT_GE(n, 3);
          ASSERT_LE(n, limit);
          const std::optional<ComuneRecord> fetched = zet::FetchComune(image, n);
          ASSERT_TRUE(fetched);
          EXPECT_EQ(zet::CandidateLine(n, *fetched), line);
        }
      }
    }
    for (int k = 0; k < 10; ++k) {
      const int n = static_cast<int16_t>(random());
      EXPECT_EQ(zet::FetchComune(image, n).has_value(), n >= 3 && n <= limit) << n;
    }
  }
  // Some rounds must reach the search, or the test shows nothing.
  EXPECT_GT(opened_count, 10);
}

TEST(ChangedArchive, ReplacedFileIsSeenByTheNextSearch) {
  const Fixture f(Small());
  EXPECT_EQ(NamesOf(f.Lines("COMO")), Names{"COMO"});
  // An update with one more comune: its own letter index places it.
  f.Replace(zet::WriteArchive({Rec("ACQUI"), Rec("ALBA"), Rec("AOSTA"), Rec("BARI"), Rec("COMO"),
                               Rec("CREMONA"), Rec("CUNEO")}));
  EXPECT_EQ(NamesOf(f.Lines("C")), (Names{"COMO", "CREMONA", "CUNEO"}));
  EXPECT_EQ(NamesOf(f.Lines("AOSTA")), Names{"AOSTA"});
  EXPECT_EQ(f.Fetch(8)->Name, Rec("CREMONA").Name);
}

TEST(ChangedArchive, VanishedOrUnreadableFileIsAnError) {
  const Fixture f(Small());
  std::filesystem::remove(f.path());
  for (const int expected : {ENOENT, EISDIR}) {
    const zet::testing::Searched found = f.Find("C");
    ASSERT_TRUE(found.error) << expected;
    EXPECT_EQ(found.error->code, expected);
    EXPECT_EQ(found.error->description, zet::Utf8ToCp1252(std::strerror(expected)));
    EXPECT_TRUE(found.empty());

    const zet::LoadResult loaded = zet::LoadArchive(f.path());
    ASSERT_TRUE(loaded.error) << expected;
    EXPECT_EQ(loaded.error->code, expected);
    EXPECT_FALSE(loaded.image);

    // Next round: the name is now a directory, which opens but cannot be read.
    std::filesystem::create_directory(f.path());
  }
}

int OpenDescriptors() {
  int count = 0;
  DIR* dir = ::opendir("/proc/self/fd");
  while (::readdir(dir) != nullptr) ++count;
  ::closedir(dir);
  return count;
}

TEST(ChangedArchive, NoOperationLeavesTheFileOpen) {
  const int before = OpenDescriptors();
  {
    const Fixture f(Small());
    f.Lines("A");
    f.Lines("C", "", true);
    f.Fetch(3);
    f.Fetch(99);
    TempDir other;
    zet::OpenArchive(other.path());
    WriteFile(other / "COMUNI.ZET", "short");
    zet::OpenArchive(other.path());
    std::filesystem::remove(f.path());
    std::filesystem::create_directory(f.path());
    zet::OpenArchive(f.dir().path());
    f.Find("C");
    zet::LoadArchive(f.path());
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
