// zet-cf lotto: a whole list of people at once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "cli/command.h"
#include "cli/lotto.h"

namespace zet::cli {
namespace {

struct Args {
  std::string input, output;
  bool verify = false;
};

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

int Lotto(const ArchiveImage& archive, const Args& args) {
  int in = STDIN_FILENO, out = STDOUT_FILENO;
  if (!args.input.empty()) {
    in = ::open(args.input.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
      Fail(args.input + ": " + (errno == ENOENT ? "il file non esiste" : std::strerror(errno)));
      return Exit::kInput;
    }
  }
  struct stat inStat {};
  const bool sized = ::fstat(in, &inStat) == 0 && S_ISREG(inStat.st_mode);
  if (!args.output.empty()) {
    struct stat outStat {};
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
  if (out != STDOUT_FILENO && ::close(out) != 0 && !writeFailed) {
    writeFailed = true;
    writeErrno = errno;
  }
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

}  // namespace

void AddLotto(CLI::App& app, Program& program) {
  const auto args = std::make_shared<Args>();
  CLI::App* command = app.add_subcommand(
      "lotto", "il codice di ogni persona di una lista CSV (o la verifica dei codici che ha)");
  command->group("Comandi");
  command->add_option("ENTRATA", args->input, "la lista CSV (di norma l'ingresso standard)")
      ->type_name("FILE");
  command->add_option("-o", args->output, "dove scrivere la lista (di norma l'uscita standard)")
      ->type_name("FILE");
  command->add_flag("--verifica", args->verify,
                     "la lista ha gi\xC3\xA0 codice_fiscale: lo confronta con il codice calcolato");
  command->footer(
      "Colonne, in qualunque ordine: cognome, nome, data_nascita (o data), sesso, comune (o "
      "comune_nascita), provincia (facoltativa); separate da , o da ; come nell'intestazione. "
      "Aggiunge codice_fiscale (con --verifica: codice_calcolato ed esito_verifica), esito "
      "(ok, errore, ambiguo, non_trovato) e messaggio. Un comune uguale a un solo nome "
      "dell'archivio \xC3\xA8 quel luogo anche senza |.\n"
      "Uscita: 0 tutte le righe ok; 1 qualche riga no; 2 lista rifiutata; 5 archivio non "
      "leggibile; 64 uso errato.");

  command->callback([&program, args] {
    const ArchiveImage* archive = program.Archive();
    if (archive != nullptr) program.status = Lotto(*archive, *args);
  });
}

}  // namespace zet::cli
