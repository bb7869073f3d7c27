// The user's archive: written whole or not at all, chosen over the installed one only when whole
// and no older, one update at a time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/places.h"
#include "archive/user_archive.h"
#include "anpr_editions.h"
#include "fixture.h"

namespace {

using zet::testing::TempDir;

// XDG_DATA_HOME pointed at a folder of the test for as long as it lives.
class DataHome {
 public:
  // Any earlier value is kept so the destructor can restore it. A variable that was set but empty
  // is unset on restore, because `was_` cannot tell the two apart.
  DataHome() {
    if (const char* was = std::getenv("XDG_DATA_HOME")) was_ = was;
    ::setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
  }
  ~DataHome() {
    if (was_.empty()) {
      ::unsetenv("XDG_DATA_HOME");
    } else {
      ::setenv("XDG_DATA_HOME", was_.c_str(), 1);
    }
  }
  // This is the path `UserArchivePath` is expected to give while `XDG_DATA_HOME` points at this
  // folder.
  std::string Archive() const { return dir_ / "zet/COMUNI.ZET"; }
  // The names are sorted so the tests can compare them with a fixed list whatever order the
  // directory yields. `directory_iterator` throws if the zet folder does not exist yet.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "zet")) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  TempDir dir_;
  std::string was_;
};

// Only the third place's start date and ROMA's name vary between calls. Changing the date alone is
// what makes an installed archive count as newer in `ChooseArchive`. Changing the name gives
// different bytes for the same date.
std::string ArchiveDated(const std::string& date, const std::string& name = "ROMA") {
  zet::Place roma = zet::CheckedPlace(2, {"H501", name, "RM", "00100", "#", "1871-01-01", {}});
  zet::Place other = zet::CheckedPlace(3, {"Z404", "STATI UNITI", "", "00000", "e", {}, {}});
  zet::Place dated = zet::CheckedPlace(4, {"M436", "SOVIZZO", "VI", "36050", "#", date, {}});
  return zet::ArchiveOf({roma, other, dated});
}

TEST(UserArchive, LivesInTheDataFolder) {
  const DataHome home;
  EXPECT_EQ(zet::UserArchivePath(), home.Archive());
  // `was` is non-null because `DataHome` has just set it. It is copied into `keep` because
  // `setenv` may invalidate the pointer `getenv` returned.
  const char* was = std::getenv("XDG_DATA_HOME");
  const std::string keep = was;
  ::setenv("XDG_DATA_HOME", "relative/not/taken", 1);
  // A relative `XDG_DATA_HOME` is not taken, so the path falls back to `$HOME/.local/share`.
  EXPECT_EQ(zet::UserArchivePath(), std::string(std::getenv("HOME")) + "/.local/share/zet/COMUNI.ZET");
  ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
}

TEST(UserArchive, ChosenWhenWholeAndNoOlder) {
  const DataHome home;
  const TempDir installed;
  const std::string shipped = installed / "COMUNI.ZET";
  zet::testing::WriteFile(shipped, ArchiveDated("2024-01-22"));
  // No user archive exists yet, so the installed one is chosen.
  EXPECT_EQ(zet::ChooseArchive(shipped).path, shipped);  // none of the user's

  // The identity of a file that does not exist yet is what the writer is told it replaces.
  const zet::WriteOutcome done =
      zet::ReplaceUserArchive(ArchiveDated("2024-01-22", "ROMA CAPITALE"), zet::IdentityOf(home.Archive()));
  ASSERT_EQ(done.kind, zet::WriteOutcome::Kind::Done);
  EXPECT_EQ(done.path, home.Archive());
  // The user archive has the same date as the installed one, so it is no older and wins.
  zet::ArchiveChoice choice = zet::ChooseArchive(shipped);
  EXPECT_EQ(choice.path, home.Archive());
  EXPECT_TRUE(choice.user);

  // A newer release installed since: its archive wins.
  zet::testing::WriteFile(shipped, ArchiveDated("2025-01-01"));
  EXPECT_EQ(zet::ChooseArchive(shipped).path, shipped);
  // The installed archive is put back to the same date, so the damage checks below test damage
  // alone.
  zet::testing::WriteFile(shipped, ArchiveDated("2024-01-22"));

  // Damaged: named, and the installed one used.
  for (const std::size_t keep : {10, 124 + 62 * 2 + 30, 124 + 62 * 3 + 8, 124 + 62 * 4 + 20}) {
    // Each length cuts the user archive short. The choice must fall back to the installed archive
    // and name the damaged file. The whole bytes are written back afterwards so every cut starts
    // from the same archive.
    const std::string whole = zet::testing::ReadText(home.Archive());
    zet::testing::WriteFile(home.Archive(), whole.substr(0, keep));
    choice = zet::ChooseArchive(shipped);
    EXPECT_EQ(choice.path, shipped);
    EXPECT_EQ(choice.damagedPath, home.Archive());
    zet::testing::WriteFile(home.Archive(), whole);
  }

  // Once the user archive is removed nothing is reported as damaged; absence is not damage.
  ASSERT_EQ(zet::RemoveUserArchive().kind, zet::WriteOutcome::Kind::Done);
  EXPECT_EQ(zet::ChooseArchive(shipped).path, shipped);
  EXPECT_EQ(zet::ChooseArchive(shipped).damagedPath, "");
}

TEST(UserArchive, AFullDiskLeavesTheArchiveAsItWas) {
  const DataHome home;
  const std::string first = ArchiveDated("2024-01-22");
  ASSERT_EQ(zet::ReplaceUserArchive(first, {}).kind, zet::WriteOutcome::Kind::Done);
  const zet::FileIdentity was = zet::IdentityOf(home.Archive());
  // This builds 1 MiB whose first bytes are a real archive, well past the child's 64 KiB file-size
  // limit.
  std::string big(1 << 20, ' ');
  big.replace(0, first.size(), first);

  // The disk fills at 64 KiB: the write stops there with EFBIG in a child that may not grow files.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // With `SIGXFSZ` ignored, exceeding `RLIMIT_FSIZE` makes the write fail with `EFBIG` instead
    // of killing the child.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 << 10, 64 << 10};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // `was` matches the current archive, so only the write itself can fail.
    const zet::WriteOutcome out = zet::ReplaceUserArchive(big, was);
    ::_exit(out.kind == zet::WriteOutcome::Kind::System && out.code == EFBIG &&
                    out.path == zet::UserArchivePath()
                ? 0
                : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The failed write leaves the old archive unchanged and leaves no partial file beside it, only
  // the lock file.
  EXPECT_EQ(zet::testing::ReadText(home.Archive()), first);
  EXPECT_EQ(home.Files(), (std::vector<std::string>{".COMUNI.ZET.lock", "COMUNI.ZET"}));
}

TEST(UserArchive, OneUpdateAtATime) {
  const DataHome home;
  const std::string first = ArchiveDated("2024-01-22");
  ASSERT_EQ(zet::ReplaceUserArchive(first, {}).kind, zet::WriteOutcome::Kind::Done);
  const zet::FileIdentity was = zet::IdentityOf(home.Archive());

  // Another update holds the lock: this one is refused.
  {
    // The file is opened without `O_CREAT`, so this relies on the earlier `ReplaceUserArchive`
    // having left the lock file in place.
    const std::string lock = std::filesystem::path(home.Archive()).parent_path() / ".COMUNI.ZET.lock";
    const int held = ::open(lock.c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    // `flock` locks belong to the open file description. `ReplaceUserArchive`'s own descriptor
    // therefore conflicts even within this process, and it reports `Busy` rather than waiting.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_EQ(zet::ReplaceUserArchive(ArchiveDated("2024-02-01"), was).kind,
              zet::WriteOutcome::Kind::Busy);
    EXPECT_EQ(zet::RemoveUserArchive().kind, zet::WriteOutcome::Kind::Busy);
    ::close(held);
  }
  EXPECT_EQ(zet::testing::ReadText(home.Archive()), first);

  // Another update wrote since this one read: refused rather than undone.
  ASSERT_EQ(zet::ReplaceUserArchive(ArchiveDated("2024-02-01"), was).kind,
            zet::WriteOutcome::Kind::Done);
  const std::string second = zet::testing::ReadText(home.Archive());
  // `was` predates the second write, so the identity no longer matches and the update is refused.
  EXPECT_EQ(zet::ReplaceUserArchive(ArchiveDated("2024-03-01"), was).kind,
            zet::WriteOutcome::Kind::Changed);
  EXPECT_EQ(zet::testing::ReadText(home.Archive()), second);

  // Two processes at once from the same reading: one archive, whole, and never a mixture.
  const zet::FileIdentity now = zet::IdentityOf(home.Archive());
  const std::vector<std::string> editions = {ArchiveDated("2024-04-01"),
                                             ArchiveDated("2024-05-01", "ROMA NUOVA")};
  std::vector<pid_t> children;
  for (const std::string& bytes : editions) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The exit status carries `Kind`'s numeric value, which `WEXITSTATUS` gives back to the
      // parent.
      const zet::WriteOutcome out = zet::ReplaceUserArchive(bytes, now);
      ::_exit(static_cast<int>(out.kind));
    }
    children.push_back(child);
  }
  int done = 0;
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const auto kind = static_cast<zet::WriteOutcome::Kind>(WEXITSTATUS(status));
    // The loser sees `Busy` if the lock was held, or `Changed` if it got the lock after the winner
    // had replaced the file.
    EXPECT_TRUE(kind == zet::WriteOutcome::Kind::Done || kind == zet::WriteOutcome::Kind::Busy ||
                kind == zet::WriteOutcome::Kind::Changed);
    done += kind == zet::WriteOutcome::Kind::Done;
  }
  EXPECT_EQ(done, 1);
  const std::string result = zet::testing::ReadText(home.Archive());
  // The file must equal one edition byte for byte, with no temporary file left beside it.
  EXPECT_TRUE(result == editions[0] || result == editions[1]);
  EXPECT_EQ(home.Files(), (std::vector<std::string>{".COMUNI.ZET.lock", "COMUNI.ZET"}));
}

}  // namespace
