// Finding and verifying COMUNI.ZET at start-up: every failure has its own box.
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

using zet::CR;
using zet::MsgIcon;
using zet::OpenArchive;
using zet::testing::Rec;
using zet::testing::TempDir;
using zet::testing::WriteFile;

const std::string kNotFound = "ZET - archivio COMUNI.ZET non trovato";
const std::string kNotRecognised = "ZET - archivio COMUNI.ZET non riconosciuto";

std::string Missing(const std::string& folder) {
  return std::string("Per operare correttamente questo programma richiede") + CR +
         "che il file di archivio COMUNI.ZET si trovi nella stessa" + CR +
         "cartella dove risiede il programma ZET.EXE." + CR + "(" + folder + ") Errore 53";
}

std::string Refused(const std::string& folder) {
  return folder + CR + "Dispositivo protetto in scrittura o accesso negato. Errore 75";
}

std::string NotRecognised(const std::string& path) {
  return path + CR + "Questo file non \xE8 un file di archivio valido" + CR +
         "oppure \xE8  un archivio corrotto." + CR + "Il formato non \xE8 stato riconosciuto.";
}

std::string Valid() { return zet::WriteArchive({Rec("ROMA"), Rec("MILANO", "MI", "F205")}); }

TEST(OpenArchive, ValidArchiveGivesPathAndLetterIndex) {
  TempDir dir;
  WriteFile(dir / "COMUNI.ZET", Valid());
  for (const std::string& folder : {dir.path(), dir.path() + "/"}) {
    const zet::OpenResult opened = OpenArchive(folder);
    ASSERT_TRUE(opened.archive) << opened.failure.text;
    EXPECT_EQ(opened.archive->folder, dir.path() + "/");
    EXPECT_EQ(opened.archive->ArchivePath, dir.path() + "/COMUNI.ZET");
    EXPECT_EQ(opened.archive->header.Signature, zet::kSignature);
    // MILANO is record 3 in M, ROMA record 4 in R.
    EXPECT_EQ(opened.archive->header.LetterIndex[12], 3);
    EXPECT_EQ(opened.archive->header.LetterIndex[13], 4);
    EXPECT_EQ(opened.archive->header.LetterIndex[17], 4);
    EXPECT_EQ(opened.archive->header.LetterIndex[18], 5);
    EXPECT_EQ(opened.archive->header.LetterIndex[26], 5);
    EXPECT_EQ(opened.archive->header.Reserved.size(), 46u);
  }
}

TEST(OpenArchive, MissingArchiveNamesTheFolderNotThePath) {
  TempDir dir;
  const zet::OpenResult opened = OpenArchive(dir.path());
  ASSERT_FALSE(opened.archive);
  EXPECT_EQ(opened.failure.text, Missing(dir.path() + "/"));
  EXPECT_EQ(opened.failure.title, kNotFound);
  EXPECT_EQ(opened.failure.icon, MsgIcon::Stop);
}

TEST(OpenArchive, RootFolderGetsNoSecondSeparator) {
  const zet::OpenResult opened = OpenArchive("/");
  ASSERT_FALSE(opened.archive);
  EXPECT_EQ(opened.failure.text, Missing("/"));
}

TEST(OpenArchive, FolderIsShownInWindows1252) {
  TempDir dir;
  const std::string folder = dir / "Citt\xC3\xA0";  // "Città" in UTF-8, as Linux names it
  std::filesystem::create_directory(folder);
  EXPECT_EQ(OpenArchive(folder).failure.text, Missing(dir.path() + "/Citt\xE0/"));

  WriteFile(folder + "/COMUNI.ZET", "not an archive");
  EXPECT_EQ(OpenArchive(folder).failure.text, NotRecognised(dir.path() + "/Citt\xE0/COMUNI.ZET"));

  WriteFile(folder + "/COMUNI.ZET", Valid());
  const zet::OpenResult opened = OpenArchive(folder);
  ASSERT_TRUE(opened.archive);
  EXPECT_EQ(opened.archive->ArchivePath, folder + "/COMUNI.ZET");  // still the name on disk
}

// Each case prepares the folder and gives the text it expects; all share the not-found title.
struct FailureCase {
  const char* what;
  std::function<std::string(const TempDir&)> prepare;  // returns the folder to open
  std::function<std::string(const std::string& folder)> expected;
};

TEST(OpenArchive, FileFailuresGetTheirCodes) {
  const std::vector<FailureCase> cases = {
      {"a folder that is a file (ENOTDIR)",
       [](const TempDir& d) {
         WriteFile(d / "plain", "x");
         return d / "plain";
       },
       [](const std::string& f) { return Missing(f + "/"); }},
      {"a folder that does not exist", [](const TempDir& d) { return d / "nowhere"; },
       [](const std::string& f) { return Missing(f + "/"); }},
      {"COMUNI.ZET is a directory (EISDIR on read)",
       [](const TempDir& d) {
         std::filesystem::create_directory(d / "COMUNI.ZET");
         return d.path();
       },
       [](const std::string& f) { return Refused(f + "/"); }},
      {"a dangling link",
       [](const TempDir& d) {
         std::filesystem::create_symlink(d / "gone", d / "COMUNI.ZET");
         return d.path();
       },
       [](const std::string& f) { return Missing(f + "/"); }},
      {"a link to itself (ELOOP: neither missing nor refused)",
       [](const TempDir& d) {
         std::filesystem::create_symlink("COMUNI.ZET", d / "COMUNI.ZET");
         return d.path();
       },
       [](const std::string&) {
         return "Si \xE8 verificato l'errore " + std::to_string(ELOOP) + CR +
                zet::Utf8ToCp1252(std::strerror(ELOOP));
       }},
      {"a named pipe opens at once but cannot be read at an offset (ESPIPE)",
       [](const TempDir& d) {
         ::mkfifo((d / "COMUNI.ZET").c_str(), 0600);
         return d.path();
       },
       [](const std::string&) {
         return "Si \xE8 verificato l'errore " + std::to_string(ESPIPE) + CR +
                zet::Utf8ToCp1252(std::strerror(ESPIPE));
       }},
      {"a path too long (ENAMETOOLONG)",
       [](const TempDir& d) { return d.path() + "/" + std::string(300, 'x'); },
       [](const std::string&) {
         return "Si \xE8 verificato l'errore " + std::to_string(ENAMETOOLONG) + CR +
                zet::Utf8ToCp1252(std::strerror(ENAMETOOLONG));
       }},
  };
  for (const FailureCase& c : cases) {
    TempDir dir;
    const std::string folder = c.prepare(dir);
    const zet::OpenResult opened = OpenArchive(folder);
    ASSERT_FALSE(opened.archive) << c.what;
    EXPECT_EQ(opened.failure.text, c.expected(folder)) << c.what;
    EXPECT_EQ(opened.failure.title, kNotFound) << c.what;
    EXPECT_EQ(opened.failure.icon, MsgIcon::Stop) << c.what;
  }
}

TEST(OpenArchive, UnreadableFileIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file; the directory case covers code 75";
  TempDir dir;
  WriteFile(dir / "COMUNI.ZET", Valid());
  ::chmod((dir / "COMUNI.ZET").c_str(), 0);
  EXPECT_EQ(OpenArchive(dir.path()).failure.text, Refused(dir.path() + "/"));
}

TEST(OpenArchive, AnyDifferenceInTheHeaderIsNotRecognised) {
  const std::string good = Valid();
  std::string oneBlank = good;
  oneBlank.erase(23, 1);  // the signature ends with a single blank
  std::string lower = good;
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
    const zet::OpenResult opened = OpenArchive(dir.path());
    ASSERT_FALSE(opened.archive) << what;
    EXPECT_EQ(opened.failure.text, NotRecognised(dir / "COMUNI.ZET")) << what;
    EXPECT_EQ(opened.failure.title, kNotRecognised) << what;
    EXPECT_EQ(opened.failure.icon, MsgIcon::Stop) << what;
  }
}

TEST(OpenArchive, HeaderAloneIsAnArchive) {
  TempDir dir;
  WriteFile(dir / "COMUNI.ZET", Valid().substr(0, 124));
  EXPECT_TRUE(OpenArchive(dir.path()).archive);
}

}  // namespace
