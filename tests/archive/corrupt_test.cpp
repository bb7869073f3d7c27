// Damaged, truncated, replaced or vanished archives: a message or an empty result, never a crash.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "archive/archive.h"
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

struct SlotCase {
  const char* what;
  std::vector<std::pair<int, int>> slots;  // slot, value
  std::string text;
  Names expected;
};

TEST(CorruptArchive, OddSlotsGiveEmptyOrBoundedGroups) {
  const std::vector<SlotCase> cases = {
      {"decreasing slot", {{1, 2}}, "A", {}},
      {"equal slots", {{1, 3}}, "A", {}},
      {"negative start reaches only comune records", {{0, -5}}, "A", {"ACQUI", "ALBA"}},
      {"start in the header reaches only comune records", {{0, 1}}, "A", {"ACQUI", "ALBA"}},
      {"negative end", {{2, -32768}}, "B", {}},
      {"end past the file", {{3, 32767}}, "C", {"COMO", "CUNEO"}},
      {"group overlapping another", {{1, 8}}, "A", {"ACQUI", "ALBA"}},
      {"group wholly past the file", {{2, 100}, {3, 200}}, "C", {}},
  };
  for (const SlotCase& c : cases) {
    std::string bytes = Small();
    for (const auto& [slot, value] : c.slots) SetSlot(bytes, slot, value);
    const Fixture f(bytes);
    EXPECT_EQ(NamesOf(f.Lines(c.text)), c.expected) << c.what;
  }
}

TEST(CorruptArchive, HeaderIsNeverReadAsARecord) {
  std::string bytes = Small();
  SetSlot(bytes, 0, 1);
  const Fixture f(bytes);
  // What records 1 and 2 would hold as names, were they read as comuni.
  for (const int n : {1, 2}) {
    const std::string name(
        zet::TrimBlanks(bytes.substr(static_cast<std::size_t>(n - 1) * 62 + 12, 50)));
    const zet::SearchResult found = zet::SearchComune(f.path(), f.header(), name, "", true, 1);
    EXPECT_TRUE(found.lines.empty()) << n;
    EXPECT_FALSE(f.Fetch(n)) << n;
  }
}

TEST(CorruptArchive, TruncatedLastRecordFitsNothing) {
  const std::string whole = Small();
  for (const std::size_t cut : {1u, 10u, 61u}) {
    const Fixture f(whole.substr(0, whole.size() - cut));
    EXPECT_EQ(NamesOf(f.Lines("C")), Names{"COMO"}) << cut;
    EXPECT_FALSE(f.Fetch(7)) << cut;
    EXPECT_EQ(f.Fetch(6)->Name, Rec("COMO").Name) << cut;
  }
  const Fixture headerOnly(whole.substr(0, 124));
  for (const std::string text : {"A", "B", "C", "Z"}) EXPECT_TRUE(headerOnly.Lines(text).empty());
  EXPECT_FALSE(headerOnly.Fetch(3));
}

// Whatever the bytes, every line is 66 characters and names a record whose own line it is.
TEST(CorruptArchive, FuzzedArchives) {
  std::mt19937 random(20240611);
  const auto byte = [&] { return static_cast<char>(random() & 0xFF); };
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ '`";
  for (int round = 0; round < 200; ++round) {
    const std::size_t records = random() % 60;
    std::string bytes(zet::kSignature);
    while (bytes.size() < 124 + records * 62 + random() % 62) {
      // Mostly letters, so that names fit now and then; slots mostly small, sometimes wild.
      bytes += (random() % 4 == 0) ? byte() : alphabet[random() % alphabet.size()];
    }
    for (int slot = 0; slot < 27; ++slot) {
      SetSlot(
          bytes, slot,
          random() % 3 == 0 ? static_cast<int16_t>(random()) : static_cast<int>(random() % 70) - 3);
    }
    const Fixture f(bytes);
    const int limit = static_cast<int>((bytes.size() - 124) / 62) + 2;
    for (int letter = 1; letter <= 26; ++letter) {
      std::string text(1, static_cast<char>('A' + letter - 1));
      if (random() % 2) text += alphabet[random() % alphabet.size()];
      for (const bool exact : {false, true}) {
        const std::string province = (random() % 3 == 0) ? bytes.substr(124 + 9, 2) : "";
        const std::vector<std::string> lines = f.Lines(text, province, exact);
        ASSERT_LE(lines.size(), 1001u);
        for (const std::string& line : lines) {
          ASSERT_EQ(line.size(), 66u);
          const int n = zet::RecordNumberOf(line);
          ASSERT_GE(n, 3);
          ASSERT_LE(n, limit);
          const std::optional<ComuneRecord> r = f.Fetch(n);
          ASSERT_TRUE(r);
          EXPECT_EQ(zet::CandidateLine(n, *r), line);
        }
      }
    }
    for (int k = 0; k < 10; ++k) f.Fetch(static_cast<int16_t>(random()));
  }
}

TEST(ChangedArchive, ReplacedFileIsSeenByTheNextSearch) {
  const Fixture f(Small());
  EXPECT_EQ(NamesOf(f.Lines("COMO")), Names{"COMO"});
  // The old letter index stays: C is still records 6-7.
  f.Replace(zet::WriteArchive(
      {Rec("AOSTA"), Rec("AVELLINO"), Rec("BIELLA"), Rec("CREMONA"), Rec("COSENZA")}));
  EXPECT_EQ(NamesOf(f.Lines("C")), (Names{"CREMONA", "COSENZA"}));
  EXPECT_EQ(f.Fetch(6)->Name, Rec("CREMONA").Name);
}

TEST(ChangedArchive, VanishedOrUnreadableFileIsAnError) {
  const Fixture f(Small());
  std::filesystem::remove(f.path());
  for (const int expected : {ENOENT, EISDIR}) {
    const zet::SearchResult found = f.Find("C");
    ASSERT_TRUE(found.error) << expected;
    EXPECT_EQ(found.error->code, expected);
    EXPECT_EQ(found.error->description, zet::Utf8ToCp1252(std::strerror(expected)));
    EXPECT_TRUE(found.lines.empty());

    const zet::FetchResult fetched = zet::FetchComune(f.path(), 6);
    ASSERT_TRUE(fetched.error) << expected;
    EXPECT_EQ(fetched.error->code, expected);
    EXPECT_FALSE(fetched.record);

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
    zet::FetchComune(f.path(), 3);
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
