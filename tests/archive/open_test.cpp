// Finding and verifying COMUNI.ZET at start-up: every failure has its own kind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "archive/archive.h"
#include "archive/writer.h"
#include "engine/text1252.h"
#include "fixture.h"

namespace {

using zet::OpenArchive;
using zet::OpenFailure;
using zet::testing::Rec;
using zet::testing::SetSlot;
using zet::testing::TempDir;
using zet::testing::WriteFile;
using Kind = zet::OpenFailure::Kind;

std::string Valid() { return zet::WriteArchive({Rec("ROMA"), Rec("MILANO", "MI", "F205")}); }

// The failure says what and where; the window words it.
void ExpectFailure(const zet::OpenResult& opened, Kind kind, int code, const std::string& folder,
                   const std::string& what) {
  ASSERT_FALSE(opened.archive) << what;
  const OpenFailure& f = opened.failure;
  EXPECT_EQ(f.kind, kind) << what;
  EXPECT_EQ(f.code, code) << what;
  // The description is the system's error text converted to Windows-1252. A code of 0 means no
  // system error, and then the description must be empty.
  EXPECT_EQ(f.description, code == 0 ? "" : zet::Utf8ToCp1252(std::strerror(code))) << what;
  EXPECT_EQ(f.folder, folder) << what;
  // Whatever form the folder was given in, it is stored with one trailing separator. ArchivePath
  // is simply that folder followed by the file name.
  EXPECT_EQ(f.ArchivePath, folder + "COMUNI.ZET") << what;
}

TEST(OpenArchive, ValidArchiveGivesPathAndLetterIndex) {
  TempDir dir;
  WriteFile(dir / "COMUNI.ZET", Valid());
  // The folder is given both without and with a trailing slash. Each form must come back with
  // exactly one slash.
  for (const std::string& folder : {dir.path(), dir.path() + "/"}) {
    const zet::OpenResult opened = OpenArchive(folder);
    ASSERT_TRUE(opened.archive) << opened.failure.description;
    EXPECT_EQ(opened.archive->folder, dir.path() + "/");
    EXPECT_EQ(opened.archive->ArchivePath, dir.path() + "/COMUNI.ZET");
    EXPECT_EQ(opened.archive->header.Signature, zet::kSignature);
    // MILANO is record 3 in M, ROMA record 4 in R.
    EXPECT_EQ(opened.archive->header.LetterIndex[12], 3);
    EXPECT_EQ(opened.archive->header.LetterIndex[13], 4);
    EXPECT_EQ(opened.archive->header.LetterIndex[17], 4);
    EXPECT_EQ(opened.archive->header.LetterIndex[18], 5);
    EXPECT_EQ(opened.archive->header.LetterIndex[26], 5);
    // The 124-byte header is a 24-byte signature, 27 two-byte slots (54 bytes) and 46 reserved
    // bytes.
    EXPECT_EQ(opened.archive->header.Reserved.size(), 46u);
  }
}

TEST(OpenArchive, MissingArchiveNamesTheFolder) {
  TempDir dir;
  // An absent file is Missing with ENOENT, and the reported folder gains the separator.
  ExpectFailure(OpenArchive(dir.path()), Kind::Missing, ENOENT, dir.path() + "/", "missing");
  // The root gets no second separator.
  ExpectFailure(OpenArchive("/"), Kind::Missing, ENOENT, "/", "root");
}

TEST(OpenArchive, NonAsciiFolderKeepsItsNameOnDisk) {
  TempDir dir;
  // The folder's bytes reach the file system untouched. They are not converted to Windows-1252 as
  // the failure text is.
  const std::string folder = dir / "Citt\xC3\xA0";  // "Città" in UTF-8, as Linux names it
  std::filesystem::create_directory(folder);
  WriteFile(folder + "/COMUNI.ZET", Valid());
  const zet::OpenResult opened = OpenArchive(folder);
  ASSERT_TRUE(opened.archive);
  EXPECT_EQ(opened.archive->ArchivePath, folder + "/COMUNI.ZET");
}

// Each case builds its own layout in a fresh directory and names the failure kind and system code
// it must produce.
struct FailureCase {
  const char* what;
  std::function<std::string(const TempDir&)> prepare;  // returns the folder to open
  Kind kind;
  int code;
};

TEST(OpenArchive, FileFailuresGetTheirKinds) {
  const std::vector<FailureCase> cases = {
      {"a folder that is a file (ENOTDIR)",
       [](const TempDir& d) {
         WriteFile(d / "plain", "x");
         // The folder is a plain file, so opening the archive inside it fails with ENOTDIR.
         return d / "plain";
       },
       Kind::Missing, ENOTDIR},
      {"a folder that does not exist", [](const TempDir& d) { return d / "nowhere"; },
       Kind::Missing, ENOENT},
      {"COMUNI.ZET is a directory (EISDIR on read)",
       [](const TempDir& d) {
         std::filesystem::create_directory(d / "COMUNI.ZET");
         // Opening a directory succeeds and only the read fails. That read failure is classed as
         // Refused rather than Missing.
         return d.path();
       },
       Kind::Refused, EISDIR},
      {"a dangling link",
       [](const TempDir& d) {
         std::filesystem::create_symlink(d / "gone", d / "COMUNI.ZET");
         return d.path();
       },
       Kind::Missing, ENOENT},
      {"a link to itself (ELOOP: neither missing nor refused)",
       [](const TempDir& d) {
         // A relative link pointing at its own name resolves in a loop.
         std::filesystem::create_symlink("COMUNI.ZET", d / "COMUNI.ZET");
         return d.path();
       },
       Kind::Other, ELOOP},
      {"a named pipe opens at once but cannot be read at an offset (ESPIPE)",
       [](const TempDir& d) {
         ::mkfifo((d / "COMUNI.ZET").c_str(), 0600);
         return d.path();
       },
       Kind::Other, ESPIPE},
      {"a path too long (ENAMETOOLONG)",
       [](const TempDir& d) { return d.path() + "/" + std::string(300, 'x'); }, Kind::Other,
       ENAMETOOLONG},
  };
  for (const FailureCase& c : cases) {
    TempDir dir;
    const std::string folder = c.prepare(dir);
    // The expected folder is whatever prepare returned plus one separator, even when that path is
    // not a directory.
    ExpectFailure(OpenArchive(folder), c.kind, c.code, folder + "/", c.what);
  }
}

TEST(OpenArchive, UnreadableFileIsRefused) {
  // Root bypasses mode bits, so mode 0 would open and the EACCES case could not be produced.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file; the directory case covers it";
  TempDir dir;
  WriteFile(dir / "COMUNI.ZET", Valid());
  ::chmod((dir / "COMUNI.ZET").c_str(), 0);
  ExpectFailure(OpenArchive(dir.path()), Kind::Refused, EACCES, dir.path() + "/", "mode 0");
}

// Root opens any file, so the refusals a mode or a read-only mount give are read from their codes.
TEST(OpenArchive, RefusalsReadAsDenied) {
  for (const int code : {EACCES, EPERM, EROFS}) {
    // Root cannot provoke these refusals, so the mapping is checked on the codes alone.
    EXPECT_EQ(zet::RefusalOf(code), zet::Refusal::Denied) << std::strerror(code);
  }
}

TEST(OpenArchive, AnyDifferenceInTheHeaderIsNotRecognised) {
  const std::string good = Valid();
  std::string oneBlank = good;
  // Removing byte 23 shifts every later byte left by one, so the header no longer matches.
  oneBlank.erase(23, 1);  // the signature ends with a single blank
  std::string lower = good;
  // The signature is compared byte for byte, so a change of case alone is not recognised.
  lower.replace(0, 24, "zet serafindo lunte 98  ");
  std::string changed = good;
  changed[4] = 's';
  std::string nul = good;
  nul[23] = '\0';

  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty file", ""},
      {"shorter than the signature", good.substr(0, 10)},
      {"only the signature", good.substr(0, 24)},
      {"one byte short of a header", good.substr(0, 123)},
      {"one trailing blank missing", oneBlank},
      {"lower case", lower},
      {"one letter changed", changed},
      {"last blank is a zero byte", nul},
  };
  for (const auto& [what, bytes] : cases) {
    TempDir dir;
    WriteFile(dir / "COMUNI.ZET", bytes);
    // Recognition failures carry code 0, so their description stays empty.
    ExpectFailure(OpenArchive(dir.path()), Kind::NotRecognised, 0, dir.path() + "/", what);
  }
}

// A letter index that does not fit the file's size: a file cut short, or a header of another.
TEST(OpenArchive, LetterIndexMustFitTheFile) {
  // 20 records: A 3-12, B 13-22, end 23.
  std::vector<zet::ComuneRecord> records;
  // The names ALBAA..ALBAJ and BARIA..BARIJ give group A records 3-12, group B records 13-22 and
  // an end marker of 23.
  for (int k = 0; k < 10; ++k) records.push_back(Rec("ALBA" + std::string(1, 'A' + k)));
  for (int k = 0; k < 10; ++k) records.push_back(Rec("BARI" + std::string(1, 'A' + k)));
  const std::string good = zet::WriteArchive(records);
  // The file is 124 + 20*62 = 1364 bytes, which is where record 23 would begin: (23-1)*62.
  ASSERT_EQ(good.size(), 124u + 20 * 62);
  // The lambda copies the good archive and overwrites only the listed slots.
  const auto slotted = [&good](std::vector<std::pair<int, int>> slots) {
    std::string bytes = good;
    for (const auto& [slot, value] : slots) SetSlot(bytes, slot, value);
    return bytes;
  };

  const std::vector<std::pair<const char*, std::string>> refused = {
      {"cut to half its length", good.substr(0, good.size() / 2)},
      {"last record cut by one byte", good.substr(0, good.size() - 1)},
      {"header alone", good.substr(0, 124)},
      {"end marker past the file", slotted({{26, 24}})},
      {"end marker at the largest slot", slotted({{26, 32767}})},
      {"a slot lower than the one before", slotted({{1, 2}})},
      {"a slot lower than the one before, further on", slotted({{5, 20}, {6, 10}})},
      {"first record inside the header", slotted({{0, 2}})},
      {"first record negative", slotted({{0, -5}})},
      {"end marker negative", slotted({{26, -32768}})},
  };
  for (const auto& [what, bytes] : refused) {
    TempDir dir;
    WriteFile(dir / "COMUNI.ZET", bytes);
    ExpectFailure(OpenArchive(dir.path()), Kind::NotRecognised, 0, dir.path() + "/", what);
  }

  std::string onlyA = good;
  // Slot 1 keeps 13 and every later slot, including the end marker, becomes 13. Records 13-22 then
  // sit past the end marker, and that is tolerated.
  for (int slot = 2; slot <= 26; ++slot) SetSlot(onlyA, slot, 13);
  const std::vector<std::pair<const char*, std::string>> accepted = {
      {"as written", good},
      {"bytes after the last record", good + "END"},
      {"equal slots: empty groups", slotted({{1, 3}})},
      {"records after the last group", onlyA},
      {"no records at all", zet::WriteArchive({})},
  };
  for (const auto& [what, bytes] : accepted) {
    TempDir dir;
    WriteFile(dir / "COMUNI.ZET", bytes);
    EXPECT_TRUE(OpenArchive(dir.path()).archive) << what;
  }
}

}  // namespace
