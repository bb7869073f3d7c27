/*
 * Runs the calcola, verifica, omocodici and lotto commands on an archive image held in memory,
 * each returning an exit status. Text goes to the engine through ToCp1252 and comes back through
 * Cp1252ToUtf8; codes and rows go to standard output, and messages go to standard error through
 * Fail. Verifica and Lotto write through WriteAll. After the first write failure they keep its
 * errno, skip later writes and still work to the end before reporting it. Progress shows lotto's
 * advance only when standard error is a terminal.
 */
#include "cli/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "archive/place_lookup.h"
#include "calc/calculation.h"
#include "cli/lotto.h"
#include "cli/messages.h"
#include "cli/text.h"
#include "cli/verify.h"
#include "engine/code_check.h"
#include "engine/fiscal_code.h"
#include "engine/text1252.h"

namespace zet::cli {
namespace {

constexpr std::size_t kBlock = 1 << 16;

void Fail(const std::string& message) { std::cerr << "zet-cf: " << message << "\n"; }

// A short write just moves on to the rest. Any error other than EINTR returns false and leaves
// errno for the caller to read.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// "12000 righe, 530000 righe/s, 42%" over itself on a terminal, at most five times a second.
class Progress {
 public:
  Progress(std::uint64_t totalBytes) : total_(totalBytes), start_(Clock::now()), last_(start_) {}
  // Unless last is set, calls within 200 ms of the previous line are dropped. Example: 12000 rows
  // after 0.5 s print 24000 righe/s, and 50 MB read of 200 MB print 25%. The trailing blanks cover
  // what a longer earlier line left after the carriage return.
  void Show(std::uint64_t rows, std::uint64_t bytes, bool last) {
    const Clock::time_point now = Clock::now();
    if (!last && now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::fprintf(stderr, "\r%llu righe, %.0f righe/s", static_cast<unsigned long long>(rows),
                 seconds > 0 ? static_cast<double>(rows) / seconds : 0.0);
    if (total_ > 0) std::fprintf(stderr, ", %d%%", static_cast<int>(bytes * 100 / total_));
    std::fprintf(stderr, last ? "\n" : "   ");
    std::fflush(stderr);
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::uint64_t total_;
  Clock::time_point start_, last_;
};

}  // namespace

int Calcola(const ArchiveImage& archive, const CalcolaArgs& args) {
  calc::Typed typed;
  typed.surname = ToCp1252(args.surname);
  typed.firstName = ToCp1252(args.firstName);
  typed.birthDate = WindowDate(ToCp1252(args.date));
  typed.fullYear = FullYear(args.date);
  typed.sex = ToCp1252(args.sex);
  typed.comune = ToCp1252(args.comune);
  typed.province = ToCp1252(args.province);
  const calc::Validation valid = calc::Validate(typed);
  if (valid.fault) {
    Fail(FaultLine(*valid.fault));
    return Exit::kInput;
  }

  const calc::Search search = calc::SearchPlace(archive, valid.query);
  const std::vector<calc::Candidate>& candidates = search.candidates;
  std::size_t chosen = 0;
  switch (search.found) {
    case calc::Found::None: Fail(NotFoundLine()); return Exit::kNotFound;
    case calc::Found::TooMany: Fail(TooManyLine()); return Exit::kNotFound;
    case calc::Found::ArchiveFailed:
      Fail("archivio non leggibile: " + search.error.description);
      return Exit::kArchive;
    case calc::Found::One: break;
    case calc::Found::Several:
      // --scelta counts from 1. With three places, 3 picks index 2, while 0 or 4 is a usage error
      // with exit 64.
      if (args.choice >= 0) {
        if (args.choice == 0 || static_cast<std::size_t>(args.choice) > candidates.size()) {
          Fail("--scelta " + std::to_string(args.choice) + ": le righe vanno da 1 a " +
               std::to_string(candidates.size()));
          return Exit::kUsage;
        }
        chosen = static_cast<std::size_t>(args.choice - 1);
        break;
      }
      // Without --scelta, JudgeBirthPlace may settle the choice itself. Its reason is told on
      // standard error, and the code is still printed.
      if (const calc::Judgement judged = calc::JudgeBirthPlace(archive, search, valid.query);
          judged.chosen) {
        chosen = *judged.chosen;
        Fail(Cp1252ToUtf8(judged.reason));
        break;
      }
      // Otherwise every candidate line goes to standard error, so that the user can run again with
      // --scelta.
      for (const calc::Candidate& c : candidates) std::cerr << Cp1252ToUtf8(c.line) << "\n";
      Fail(std::to_string(candidates.size()) +
           " luoghi corrispondono: scegliere la riga con --scelta N");
      return Exit::kSeveral;
  }

  const calc::Result result = calc::Finish(archive, valid.query.person, candidates[chosen]);
  if (result.finished != calc::Finished::Done) {
    Fail("archivio non leggibile: " + result.error.description);
    return Exit::kArchive;
  }
  std::cout << (args.groups ? result.code : CompactCode(result.code)) << "\n";
  // The note comes after the code, on standard error, and leaves the exit status at kOk.
  if (const auto note = calc::NoteFor(archive, candidates[chosen], valid.query)) {
    Fail("avviso: " + Cp1252ToUtf8(calc::NoteText(*note)));
  }
  return Exit::kOk;
}

// Codes come and go in large blocks: a list of a hundred thousand codes is checked in a blink,
// and the lines' own cost is all that is left.
int Verifica(const ArchiveImage& archive, const VerificaArgs& args) {
  const PlaceIndex places(archive);
  const CivilDate today = Today();
  bool allValid = true;
  bool writeFailed = false;
  int writeErrno = 0;
  std::string out;
  // This empties out even after a failure, so the buffer never grows without bound. errno is saved
  // at once, before another call can change it.
  const auto flush = [&] {
    if (!writeFailed && !WriteAll(STDOUT_FILENO, out)) {
      writeFailed = true;
      writeErrno = errno;
    }
    out.clear();
  };
  // allValid stays true only while every code so far was valid. The buffer is written out each
  // time it reaches kBlock.
  const auto one = [&](std::string_view text) {
    bool valid = false;
    if (args.json) {
      CheckJson(places, text, today, out, valid);
    } else {
      CheckLine(places, text, today, out, valid);
    }
    out += '\n';
    allValid = allValid && valid;
    if (out.size() >= kBlock) flush();
  };
  if (!args.codes.empty()) {
    for (const std::string& code : args.codes) one(code);
  } else {
    std::string in, chunk(kBlock, '\0');
    bool end = false;
    while (!end) {
      const ssize_t got = ::read(STDIN_FILENO, chunk.data(), chunk.size());
      if (got < 0 && errno == EINTR) continue;
      end = got <= 0;
      if (!end) in.append(chunk.data(), static_cast<std::size_t>(got));
      std::size_t start = 0;
      for (;;) {
        // Example: after reading "AB\nCD", AB is checked and CD stays in in. When the next read
        // returns 0, CD is checked as the last line and start reaches in.size().
        std::size_t stop = in.find('\n', start);
        if (stop == std::string::npos) {
          if (!end || start == in.size()) break;
          stop = in.size();  // the last line without its line end
        }
        std::string_view line(in.data() + start, stop - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Blank lines between codes are no codes.
        if (!TrimBlanks(line).empty()) one(line);
        // The new start is past the line feed but never past the end, so the erase below stays in
        // range.
        start = std::min(stop + 1, in.size());
        if (stop == in.size()) break;
      }
      in.erase(0, start);
    }
  }
  flush();
  if (writeFailed) {
    Fail("scrittura non riuscita: " + std::string(std::strerror(writeErrno)));
    return Exit::kInput;
  }
  return allValid ? Exit::kOk : Exit::kSome;
}

int Omocodici(const OmocodiciArgs& args) {
  const CodeCheck check = CheckCode(ToCp1252(args.code));
  if (!check.valid) {
    Fail(Cp1252ToUtf8(check.code) + " non valido: " + Cp1252ToUtf8(check.error));
    return Exit::kInput;
  }
  for (const std::string& variant : OmocodicVariants(check.code, args.all)) {
    std::cout << variant << "\n";
  }
  return Exit::kOk;
}

int Lotto(const ArchiveImage& archive, const LottoArgs& args) {
  int in = STDIN_FILENO, out = STDOUT_FILENO;
  if (!args.input.empty()) {
    in = ::open(args.input.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
      Fail(args.input + ": " + (errno == ENOENT ? "il file non esiste" : std::strerror(errno)));
      return Exit::kInput;
    }
  }
  struct stat inStat {};
  // sized is true only for a regular file. That is the one case where a size for the percentage,
  // and a device and inode for the check below, are known.
  const bool sized = ::fstat(in, &inStat) == 0 && S_ISREG(inStat.st_mode);
  if (!args.output.empty()) {
    struct stat outStat {};
    // An output path naming the list itself is refused here, before the open below, whose O_TRUNC
    // would empty the list before it is read.
    if (::stat(args.output.c_str(), &outStat) == 0 && sized && outStat.st_dev == inStat.st_dev &&
        outStat.st_ino == inStat.st_ino) {
      Fail(args.output + ": \xC3\xA8 la lista stessa; scrivere in un altro file");
      return Exit::kInput;
    }
    out = ::open(args.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
      Fail(args.output + ": " + std::strerror(errno));
      return Exit::kInput;
    }
  }

  bool writeFailed = false;
  int writeErrno = 0;
  Progress progress(sized ? static_cast<std::uint64_t>(inStat.st_size) : 0);
  LottoOptions options;
  options.verify = args.verify;
  // Only a terminal gets the progress line, so logs and pipes receive no carriage returns.
  if (::isatty(STDERR_FILENO)) {
    options.progress = [&progress](std::uint64_t rows, std::uint64_t bytes) {
      progress.Show(rows, bytes, false);
    };
  }
  const LottoOutcome outcome = RunLotto(
      archive,
      [in](char* buffer, std::size_t size) -> std::size_t {
        for (;;) {
          const ssize_t n = ::read(in, buffer, size);
          if (n >= 0) return static_cast<std::size_t>(n);
          if (errno != EINTR) return 0;
        }
      },
      [&](std::string_view bytes) {
        if (!writeFailed && !WriteAll(out, bytes)) {
          writeFailed = true;
          writeErrno = errno;
        }
      },
      options);
  if (options.progress && outcome.refusal.empty()) {
    progress.Show(outcome.rows, sized ? static_cast<std::uint64_t>(inStat.st_size) : 0, true);
  }
  if (in != STDIN_FILENO) ::close(in);
  // A close error counts as a write failure only when none came before it, so the first errno is
  // the one reported.
  if (out != STDOUT_FILENO && ::close(out) != 0 && !writeFailed) {
    writeFailed = true;
    writeErrno = errno;
  }
  // A refusal is reported before any write failure. When neither happened, the status is the one
  // RunLotto worked out.
  if (!outcome.refusal.empty()) {
    Fail(outcome.refusal);
    return Exit::kInput;
  }
  if (writeFailed) {
    Fail("scrittura della lista non riuscita: " + std::string(std::strerror(writeErrno)));
    return Exit::kInput;
  }
  return outcome.status;
}

}  // namespace zet::cli
