#include "lists/output_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// The test program's fsync is wrapped at link time (-Wl,--wrap=fsync): a test sets the errno
// the next calls fail with.
extern "C" {
int zet_test_fsync_failure = 0;
int __real_fsync(int fd);
int __wrap_fsync(int fd) {
  if (zet_test_fsync_failure != 0) {
    errno = zet_test_fsync_failure;
    return -1;
  }
  return __real_fsync(fd);
}
}
using zet::lists::FileInUse;
using zet::lists::OutputFile;

namespace {

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zet-output-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // Every name in the folder: a temporary file left behind shows up here.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

TEST_F(OutputFileTest, CommitPutsTheWholeFileInPlaceWithTheTargetsPermissions) {
  const std::string target = Path("lista.csv");
  Put(target, "vecchia\n");
  ::chmod(target.c_str(), 0640);
  {
    OutputFile out(target);
    ASSERT_TRUE(out.Open());
    EXPECT_TRUE(out.Write("nuova "));
    EXPECT_TRUE(out.Write("lista\n"));
    EXPECT_EQ(Get(target), "vecchia\n");  // nothing shows before the commit
    const zet::lists::FileStep committed = out.Commit();
    ASSERT_TRUE(committed) << zet::lists::Describe(*committed.error);
  }
  EXPECT_EQ(Get(target), "nuova lista\n");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Names(), std::vector<std::string>{"lista.csv"});
}

TEST_F(OutputFileTest, WithoutCommitTheTargetStaysAsItWasAndNothingIsLeft) {
  const std::string existing = Path("lista.csv"), fresh = Path("nuova.csv");
  Put(existing, "vecchia\n");
  {
    OutputFile a(existing), b(fresh);
    ASSERT_TRUE(a.Open());
    ASSERT_TRUE(b.Open());
    EXPECT_TRUE(a.Write("mezza"));
    EXPECT_TRUE(b.Write("mezza"));
  }
  EXPECT_EQ(Get(existing), "vecchia\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"lista.csv"});
}

TEST_F(OutputFileTest, TwoRunsOntoOneNameNeverMix) {
  const std::string target = Path("lista.csv");
  OutputFile first(target), second(target);
  ASSERT_TRUE(first.Open());
  ASSERT_TRUE(second.Open());
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(first.Write("primo primo primo\n"));
    ASSERT_TRUE(second.Write("2\n"));
  }
  ASSERT_TRUE(second.Commit());
  ASSERT_TRUE(first.Commit());
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += "primo primo primo\n";
  EXPECT_EQ(Get(target), expected);
  EXPECT_EQ(Names(), std::vector<std::string>{"lista.csv"});
}

TEST_F(OutputFileTest, ASymbolicLinkIsKeptAndTheFileItNamesReplaced) {
  const std::string file = Path("vera.csv"), link = Path("link.csv");
  Put(file, "vecchia\n");
  fs::create_symlink("vera.csv", link);
  OutputFile out(link);
  ASSERT_TRUE(out.Open());
  ASSERT_TRUE(out.Write("nuova\n"));
  ASSERT_TRUE(out.Commit());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Get(file), "nuova\n");
}

// A full disk, and a file grown past its limit, part-way: the reason, the old file, no
// temporary file. The limit runs in a child so that it binds nobody else.
TEST_F(OutputFileTest, AWriteThatFailsPartWayLeavesTheTargetAndSaysWhy) {
  OutputFile full("/dev/full");
  ASSERT_TRUE(full.Open());
  EXPECT_FALSE(full.Write("RSSMRA80A01H501U\n"));
  const zet::lists::FileStep committed = full.Commit();
  EXPECT_FALSE(committed);
  EXPECT_EQ(zet::lists::Describe(*committed.error), "scrittura di /dev/full non riuscita: disco pieno");

  const std::string target = Path("lista.csv");
  Put(target, "vecchia\n");
  // Many small writes meet the limit on a write of their own; one large write is cut short by
  // it first, and the part written must not pass for the whole.
  struct Writes {
    int count;
    std::size_t size;
  };
  for (const Writes writes : {Writes{100, 100}, Writes{1, 5000}}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{4096, 4096};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      int code = 0;
      {
        OutputFile out(target);
        const std::string row(writes.size, 'x');
        zet::lists::FileStep written = out.Open();
        for (int i = 0; i < writes.count && written; ++i) written = out.Write(row);
        if (!written) written = out.Commit();
        if (written) {
          code = 11;
        } else if (zet::lists::Describe(*written.error) !=
                   "scrittura di " + target + " non riuscita: file troppo grande") {
          code = 12;
        }
      }  // the output is dropped here, as a program that gives up drops it
      std::_Exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << writes.count << " x " << writes.size;
    EXPECT_EQ(Get(target), "vecchia\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"lista.csv"});
  }
}

// The data must be on disk before the name points at it: a sync that fails is a failed write,
// and the target keeps the old file.
TEST_F(OutputFileTest, ASyncThatFailsLeavesTheTargetAsItWas) {
  const std::string target = Path("lista.csv");
  Put(target, "vecchia\n");
  {
    OutputFile out(target);
    ASSERT_TRUE(out.Open());
    ASSERT_TRUE(out.Write("nuova lista\n"));
    zet_test_fsync_failure = EIO;
    const zet::lists::FileStep committed = out.Commit();
    EXPECT_FALSE(committed);
    zet_test_fsync_failure = 0;
    ASSERT_TRUE(committed.error);
    EXPECT_EQ(zet::lists::Describe(*committed.error),
              "scrittura di " + target + " non riuscita: errore del disco");
    EXPECT_EQ(Get(target), "vecchia\n");
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"lista.csv"});
}

// A new file is as any other the user makes: readable by others when the umask says so.
TEST_F(OutputFileTest, ANewFileTakesTheUsersUmask) {
  const mode_t before = ::umask(022);
  const std::string target = Path("nuova.csv");
  {
    OutputFile out(target);
    ASSERT_TRUE(out.Open());
    ASSERT_TRUE(out.Write("x\n"));
    ASSERT_TRUE(out.Commit());
  }
  ::umask(before);
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
}

// A signal part-way through the writing: the program ends as the signal ends it, the old file
// is whole and the half-written one is gone.
TEST_F(OutputFileTest, ASignalPartWayLeavesTheTargetAsItWas) {
  const std::string target = Path("lista.csv");
  Put(target, "vecchia\n");
  for (const int signal : {SIGINT, SIGTERM}) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      zet::lists::RemoveOutputsOnSignals();
      OutputFile out(target);
      if (!out.Open() || !out.Write("RSSMRA80A01H501U\n")) std::_Exit(10);
      [[maybe_unused]] const ssize_t told = ::write(ready[1], "w", 1);
      for (;;) {
        if (!out.Write("RSSMRA80A01H501U\n")) std::_Exit(11);
        ::usleep(1000);
      }
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::kill(child, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(Get(target), "vecchia\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"lista.csv"});
  }
}

TEST_F(OutputFileTest, TargetsThatCannotBeWrittenAreNamedWithTheReason) {
  fs::create_directory(Path("cartella"));
  const std::string readOnly = Path("sola-lettura.csv");
  Put(readOnly, "vecchia\n");
  ::chmod(readOnly.c_str(), 0444);
  struct Case {
    std::string target, message;
  };
  std::vector<Case> cases = {
      {Path("cartella"), ": \xC3\xA8 una cartella"},
      {Path("manca/lista.csv"), ": la cartella non esiste"},
  };
  for (const Case& c : cases) {
    OutputFile out(c.target);
    const zet::lists::FileStep opened = out.Open();
    EXPECT_FALSE(opened) << c.target;
    ASSERT_TRUE(opened.error) << c.target;
    EXPECT_EQ(zet::lists::Describe(*opened.error),
              "scrittura di " + c.target + " non riuscita" + c.message);
  }

  // A file the user may not write, in a folder the user may write. Root may write anything, so
  // as root the attempt is made by a child that has become nobody.
  ::chmod(dir_.c_str(), 0777);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(10);
    OutputFile out(readOnly);
    const zet::lists::FileStep opened = out.Open();
    if (opened) std::_Exit(11);
    std::_Exit(opened.error && zet::lists::Describe(*opened.error) ==
                                  "scrittura di " + readOnly + " non riuscita: accesso negato"
                   ? 0
                   : 12);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Get(readOnly), "vecchia\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"cartella", "sola-lettura.csv"}));
}

TEST_F(OutputFileTest, AnInputIsOpenedOrNamedWithTheReason) {
  fs::create_directory(Path("cartella"));
  const zet::lists::Opened folder = zet::lists::OpenToRead(Path("cartella"));
  EXPECT_FALSE(folder.fd);
  ASSERT_TRUE(folder.error);
  EXPECT_EQ(zet::lists::Describe(*folder.error), Path("cartella") + ": \xC3\xA8 una cartella");
  const zet::lists::Opened missing = zet::lists::OpenToRead(Path("manca.csv"));
  ASSERT_TRUE(missing.error);
  EXPECT_EQ(zet::lists::Describe(*missing.error), Path("manca.csv") + ": il file non esiste");
}

TEST_F(OutputFileTest, AnOutputOntoAFileInUseIsRefusedWhateverItsName) {
  const std::string list = Path("lista.csv"), archive = Path("COMUNI.ZET");
  Put(list, "cognome\n");
  Put(archive, "archivio");
  fs::create_hard_link(archive, Path("altro-nome"));
  fs::create_symlink("lista.csv", Path("link.csv"));
  const zet::lists::Opened input = zet::lists::OpenToRead(list);
  const std::array<FileInUse, 2> inUse = {
      FileInUse{"", input.fd.get(), "la lista stessa"},
      FileInUse{archive, -1, "l'archivio dei comuni in uso"},
  };
  const std::string sameList = Path("link.csv"), sameArchive = Path("altro-nome");
  EXPECT_EQ(zet::lists::RefuseOverwrite(sameList, inUse),
            sameList + ": \xC3\xA8 la lista stessa; scrivere in un altro file");
  EXPECT_EQ(zet::lists::RefuseOverwrite(sameArchive, inUse),
            sameArchive + ": \xC3\xA8 l'archivio dei comuni in uso; scrivere in un altro file");
  Put(Path("altra.csv"), "");
  EXPECT_EQ(zet::lists::RefuseOverwrite(Path("altra.csv"), inUse), "");
  EXPECT_EQ(zet::lists::RefuseOverwrite(Path("nuova.csv"), inUse), "");
  // Standard input and output both on a terminal or /dev/null are no clash.
  const zet::lists::Opened null = zet::lists::OpenToRead("/dev/null");
  const std::array<FileInUse, 1> device = {FileInUse{"", null.fd.get(), "la lista stessa"}};
  EXPECT_EQ(zet::lists::RefuseOverwrite("/dev/null", device), "");
}

// An abort or SIGQUIT part-way leaves no temporary; one left by a run that was killed outright is
// removed by the next run onto the same target, while a live run's stays.
TEST_F(OutputFileTest, NoTemporaryOutlivesItsRun) {
  const std::string target = Path("lista.csv");
  Put(target, "vecchia\n");
  for (const int signal : {SIGABRT, SIGQUIT, SIGKILL}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      zet::lists::RemoveOutputsOnSignals();
      OutputFile out(target);
      if (!out.Open() || !out.Write("mezza")) std::_Exit(3);
      if (signal == SIGABRT) std::abort();
      ::raise(signal);
      std::_Exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << signal;
    EXPECT_EQ(WTERMSIG(status), signal);
  }
  // The killed run's temporary is still there; a live run's beside it is left alone.
  EXPECT_EQ(Names().size(), 2u);
  Put(Path(".lista.csv.1-abcdefgh"), "di un altro");  // process 1 lives
  OutputFile next(target);
  ASSERT_TRUE(next.Open());
  ASSERT_TRUE(next.Write("nuova\n"));
  ASSERT_TRUE(next.Commit());
  EXPECT_EQ(Names(), (std::vector<std::string>{".lista.csv.1-abcdefgh", "lista.csv"}));
  EXPECT_EQ(Get(target), "nuova\n");
}

// /dev/stdout and /dev/fd/1 onto a pipe: written to the pipe, not refused as a missing folder.
TEST_F(OutputFileTest, StandardOutputByNameIsWritten) {
  for (const char* name : {"/dev/stdout", "/dev/fd/1"}) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::dup2(pipeFds[1], 1);
      ::close(pipeFds[0]);
      ::close(pipeFds[1]);
      OutputFile out(name);
      std::_Exit(out.Open() && out.Write("RSSMRA80A01H501U\n") && out.Commit() ? 0 : 5);
    }
    ::close(pipeFds[1]);
    char buffer[64] = {};
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "RSSMRA80A01H501U\n") << name;
  }
}

}  // namespace
