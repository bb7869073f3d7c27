// zet-cf lotto: a whole list of people at once. The list core (lists/) reads, computes and
// writes; this file wires the options to it and words what became of the list.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "cli/command.h"
#include "cli/text.h"
#include "lists/document.h"
#include "lists/header.h"
#include "lists/output_file.h"
#include "lists/parallel.h"
#include "lists/stream.h"

namespace zet::cli {
namespace {

// Options of the lotto command as the command line fills them; ReadChoices later turns the raw
// --colonna texts in columns into the parsed choices, and the callback sets archivePath before
// Lotto runs.
struct Args {
  std::string input, output, sheet;
  std::string archivePath;  // the archive in use, that -o must not replace
  bool verify = false;
  bool monthFirst = false;
  unsigned cores = 0;                // --nuclei; 0: as many as the machine has, two at most
  std::vector<std::string> columns;  // RUOLO=INTESTAZIONE, as given
  // Filled only by ReadChoices, at most one entry per role, in the order given; an empty header
  // means no column plays that role.
  std::vector<lists::ColumnChoice> choices;
};

// Every message of this command goes to standard error through Fail, so the list on standard
// output stays only list.
void Say(const std::string& line) { Fail(line); }

// "12000 righe, 530000 righe/s, 42%" over itself on a terminal, at most five times a second.
class Progress {
 public:
  // A total of 0 means the size is unknown, and Show then leaves out the percentage.
  explicit Progress(std::uint64_t totalBytes)
      : total_(totalBytes), start_(Clock::now()), last_(start_) {}
  void Show(std::uint64_t rows, std::uint64_t bytes, bool last) {
    const Clock::time_point now = Clock::now();
    // Updates closer than 200 ms to the previous one are dropped, which gives at most five a
    // second; the last one always prints, so the final count is never lost.
    if (!last && now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // The carriage return brings the cursor back to the start of the line, so each update
    // overwrites the previous one on the terminal.
    std::fprintf(stderr, "\r%llu righe, %.0f righe/s", static_cast<unsigned long long>(rows),
                 seconds > 0 ? static_cast<double>(rows) / seconds : 0.0);
    // For example, 2100000 of 5000000 bytes read gives 210000000 / 5000000 = 42, shown as "42%".
    if (total_ > 0) std::fprintf(stderr, ", %d%%", static_cast<int>(bytes * 100 / total_));
    // Only the last update ends the line; the others end in blanks and stay on the same line for
    // the next one.
    std::fprintf(stderr, last ? "\n" : "   ");
    std::fflush(stderr);
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::uint64_t total_;
  Clock::time_point start_, last_;
};

// Where the list goes: the file named (through a file beside it, renamed when whole) or
// standard output, every write checked.
// A list shown on a terminal: each line with its control characters escaped (a field's ESC
// would otherwise move the cursor or retitle the terminal), its line ends kept. The list is
// written record by record, so a piece never ends inside a line's character.
std::string ForTerminal(std::string_view bytes) {
  std::string out;
  while (!bytes.empty()) {
    // With no newline left, end is npos and substr takes the rest of the bytes as the final line.
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    // Shown would escape a CR like any control character, so it is cut here and written back as a
    // real CRLF; "A;B\r\nC" becomes Shown("A;B"), "\r\n", Shown("C").
    const bool crlf = end != std::string_view::npos && line.ends_with('\r');
    if (crlf) line.remove_suffix(1);
    out += Shown(line);
    // A last line without a newline gets no line end added.
    if (end == std::string_view::npos) break;
    out += crlf ? "\r\n" : "\n";
    bytes.remove_prefix(end + 1);
  }
  return out;
}

int WriteOut(std::string_view bytes) {
  // Static, so isatty is asked once per process and every piece of the same list is written the
  // same way.
  static const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  return terminal ? lists::WriteAll(STDOUT_FILENO, ForTerminal(bytes))
                  : lists::WriteAll(STDOUT_FILENO, bytes);
}

class Sink {
 public:
  // An empty path leaves file_ unset, and every write then goes to standard output.
  explicit Sink(const std::string& path) {
    if (!path.empty()) file_.emplace(path);
  }
  // Standard output needs no opening, so Open only fails for a named file.
  bool Open() { return !file_ || Took(file_->Open()); }
  void Write(std::string_view bytes) {
    // After the first failure every later write is skipped, so the message reports that first
    // failure and no later one.
    if (error_) return;
    if (file_) {
      (void)Took(file_->Write(bytes));
    } else if (const int code = WriteOut(bytes); code != 0) {
      error_ = lists::FileError{lists::FileError::Step::Write, "uscita standard", code};
    }
  }
  // Commit fails when any earlier write failed; for a file it also runs the OutputFile commit,
  // which can fail on its own.
  bool Commit() {
    if (error_) return false;
    return !file_ || Took(file_->Commit());
  }
  std::string Failure() const {
    // The generic text covers a false result that recorded no FileError.
    return error_ ? lists::Describe(*error_) : std::string("scrittura non riuscita");
  }

 private:
  // Whether the step was done; the first failure is kept.
  bool Took(const lists::FileStep& step) {
    // Only the first error is kept; later steps cannot overwrite it.
    if (!error_) error_ = step.error;
    return static_cast<bool>(step);
  }

  std::optional<lists::OutputFile> file_;
  std::optional<lists::FileError> error_;
};

// The hint for --mese-prima comes before the one for --colonna when both would apply; every
// refusal exits with kInput.
int Refused(const std::string& why, bool monthFirst, bool columnsUnclear = false) {
  if (monthFirst) {
    Say(why + ": se \xC3\xA8 cos\xC3\xAC, usare --mese-prima");
  } else if (columnsUnclear) {
    Say(why + ": dire quale con --colonna RUOLO=INTESTAZIONE");
  } else {
    Say(why);
  }
  return Exit::kInput;
}

// --colonna's values: a role and the header of its column, or nothing when no column is that
// role. Empty when all are good, else the refusal.
std::string ReadChoices(Args& args) {
  for (const std::string& given : args.columns) {
    // A value without '=' has no role, which skips the lookup and gives the refusal that lists the
    // roles.
    const std::size_t eq = given.find('=');
    const std::optional<lists::Column> role =
        eq == std::string::npos ? std::nullopt : lists::RoleNamed(given.substr(0, eq));
    if (!role) {
      std::string roles;
      for (const lists::Column c : lists::kRoles) {
        roles += (roles.empty() ? "" : ", ") + std::string(lists::RoleWord(c));
      }
      return "--colonna " + given + ": si scrive RUOLO=INTESTAZIONE, con RUOLO uno di " + roles;
    }
    // "data=Nato il" gives the birth-date role with header "Nato il"; "provincia=" gives an empty
    // header, allowed only for roles outside the five below.
    const std::string header = given.substr(eq + 1);
    const bool needed = *role == lists::kSurname || *role == lists::kFirstName ||
                        *role == lists::kBirthDate || *role == lists::kSex ||
                        *role == lists::kComune;
    // Surname, first name, birth date, sex and comune cannot be declared absent, so an empty
    // header for them is refused.
    if (header.empty() && needed) {
      return "--colonna " + given + ": la colonna " + std::string(lists::RoleShown(*role)) +
             " serve";
    }
    // A role named twice is refused rather than letting the later one win.
    for (const lists::ColumnChoice& c : args.choices) {
      if (c.role == *role) return "--colonna " + given + ": " + std::string(lists::RoleWord(*role)) + " detto due volte";
    }
    args.choices.push_back({*role, header});
  }
  return {};
}

void Report(const std::vector<std::string>& warnings) {
  for (const std::string& w : warnings) Say("attenzione: " + w);
}

// A workbook is opened and computed whole in memory; it is written only after every row is done.
int Workbook(const Args& args, const ArchiveImage& archive) {
  lists::OpenOutcome opened =
      lists::Document::Open(args.input, {args.sheet, args.monthFirst, args.verify, args.choices});
  if (!opened.document) {
    return Refused(opened.refusal, opened.monthFirstFound, opened.columnsUnclear);
  }
  lists::Document& list = *opened.document;
  if (!opened.laterSheet.empty()) Say("lista letta dal foglio " + opened.laterSheet);
  Report(list.warnings());
  // Progress is shown only when standard error is a terminal, so redirected logs get no
  // carriage-return lines.
  const bool shown = ::isatty(STDERR_FILENO);
  // Size 0, so rows are counted without a percentage; the total passed to Show is used only to
  // mark the last update.
  Progress progress(0);
  list.ComputeAll(archive, [&](std::size_t done, std::size_t total) {
    if (shown) progress.Show(done, total, done == total);
  });
  // With no -o the workbook is not written as a workbook but as CSV bytes on standard output.
  if (args.output.empty()) {
    // No file named: the list as CSV on standard output.
    const std::string csv = list.Bytes(lists::Kind::Csv).bytes;
    if (const int code = WriteOut(csv); code != 0) {
      Say(lists::Describe({lists::FileError::Step::Write, "uscita standard", code}));
      return Exit::kInput;
    }
  } else if (const lists::SaveOutcome saved = list.Save(args.output); !saved.saved) {
    Say(saved.failure);
    return Exit::kInput;
  }
  const lists::Summary summary = list.summary();
  Say(lists::SummaryLine(summary));
  // The exit status comes from the summary: 0 when every person row is ok, 1 when some is not.
  return summary.Status();
}

// What the names say: whether the list is a workbook, and a refusal when the kinds read and
// written do not go together.
struct Kinds {
  std::string refusal;
  bool workbook = false;
};
Kinds KindsOf(const Args& args) {
  // No input or no output name means a CSV on standard input or standard output.
  const std::optional<lists::Kind> in = args.input.empty() ? std::optional(lists::Kind::Csv)
                                                           : lists::KindOf(args.input);
  const std::optional<lists::Kind> out = args.output.empty() ? std::optional(lists::Kind::Csv)
                                                             : lists::KindOf(args.output);
  Kinds kinds;
  // A refusal by the input's name alone comes before every other check.
  if (std::string refusal = lists::RefusedByName(args.input); !refusal.empty()) {
    kinds.refusal = std::move(refusal);
    return kinds;
  }
  kinds.workbook = in && *in != lists::Kind::Csv;
  if (!args.sheet.empty() && !kinds.workbook) {
    kinds.refusal = "--foglio vale solo per una cartella di lavoro (.xlsx o .ods)";
  } else if (out && *out != lists::Kind::Csv && out != in) {
    kinds.refusal = args.output +
                    ": una lista si scrive come CSV o come la cartella di lavoro "
                    "da cui viene (.xlsx in .xlsx, .ods in .ods)";
  }
  return kinds;
}

// A CSV list open to stream: the file named, or standard input. A workbook is read whole by the
// document instead.
struct Input {
  std::string refusal;
  lists::FileDescriptor owned;
  int fd = STDIN_FILENO;
};
// Standard input stays in use when no file is named; a workbook is left unopened here, since the
// document reads it by name.
Input OpenInput(const Args& args, bool workbook) {
  Input input;
  if (args.input.empty() || workbook) return input;
  lists::Opened opened = lists::OpenToRead(args.input);
  if (opened.error) {
    input.refusal = lists::Describe(*opened.error);
    return input;
  }
  // owned keeps the descriptor open for as long as this Input lives; fd is only a view of it.
  input.owned = std::move(opened.fd);
  input.fd = input.owned.get();
  return input;
}

// Why the output may not be written: it is the list itself or the archive in use.
std::string RefusedOutput(const Args& args, const Input& input, bool workbook) {
  // Standard output cannot replace a file, so nothing is refused when no -o is given.
  if (args.output.empty()) return {};
  // A workbook is known by its name alone: it is not open.
  const std::vector<lists::FileInUse> inUse = {
      {args.input, workbook ? -1 : input.fd, "la lista stessa"},
      {args.archivePath, -1, "l'archivio dei comuni in uso"}};
  // An entry with neither a descriptor nor a path is dropped; standard input, with an empty path,
  // is still compared by descriptor 0.
  std::vector<lists::FileInUse> checked;
  for (const lists::FileInUse& f : inUse) {
    if (f.fd >= 0 || !f.path.empty()) checked.push_back(f);
  }
  return lists::RefuseOverwrite(args.output, checked);
}

// A CSV list streamed from fd to the output, row by row.
int StreamCsv(const Args& args, const ArchiveImage& archive, int fd) {
  struct stat st {};
  // Only a regular file has a size worth a percentage; a pipe or terminal gives 0.
  const bool sized = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  Progress progress(sized ? static_cast<std::uint64_t>(st.st_size) : 0);
  lists::StreamOptions options;
  options.verify = args.verify;
  options.monthFirst = args.monthFirst;
  options.columns = args.choices;
  if (::isatty(STDERR_FILENO)) {
    options.progress = [&progress](std::uint64_t rows, std::uint64_t bytes) {
      progress.Show(rows, bytes, false);
    };
  }
  // The output is opened before any row is read, so an output that cannot be written stops the
  // command before work is done.
  Sink sink(args.output);
  if (!sink.Open()) {
    Say(sink.Failure());
    return Exit::kInput;
  }
  int readError = 0;
  const lists::StreamOutcome outcome = lists::StreamList(
      archive,
      [fd, &readError](char* buffer, std::size_t size) -> std::size_t {
        // Once a read has failed, every later call returns 0 so no more input is taken; errno is
        // saved at once, before other calls can change it.
        if (readError != 0) return 0;
        const ssize_t n = lists::ReadSome(fd, buffer, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        readError = errno;
        return 0;
      },
      [&sink](std::string_view bytes) { sink.Write(bytes); }, options);
  // The closing progress line is printed only when the stream ended cleanly, so an error message
  // does not follow a line that looks complete.
  if (options.progress && outcome.refusal.empty() && readError == 0) {
    progress.Show(outcome.summary.rows, sized ? static_cast<std::uint64_t>(st.st_size) : 0, true);
  }
  if (readError != 0) {
    const std::string name = args.input.empty() ? "ingresso standard" : args.input;
    // outcome.lines counts the lines read whole, so the failure is placed on the next: after 120
    // lines the message names row 121.
    Say("lettura di " + name + " non riuscita alla riga " + std::to_string(outcome.lines + 1) +
        ": " + lists::Reason(readError));
    return Exit::kInput;
  }
  // A refused list is reported before its warnings, and without Commit the named file is not made
  // complete.
  if (!outcome.refusal.empty()) {
    return Refused(outcome.refusal, outcome.monthFirstFound, outcome.columnsUnclear);
  }
  Report(outcome.warnings);
  // Commit comes last, after the warnings, so the file named by -o appears only for a list
  // streamed without refusal.
  if (!sink.Commit()) {
    Say(sink.Failure());
    return Exit::kInput;
  }
  Say(lists::SummaryLine(outcome.summary));
  return outcome.summary.Status();
}

int Lotto(const ArchiveImage& archive, Args& args) {
  // Signal handling and the core count are set before any check, so they already hold when an
  // output is first created.
  lists::RemoveOutputsOnSignals();
  lists::SetCores(args.cores);
  // Checks run in order (columns, kinds, input, output) and the first refusal ends the command
  // before any list is read.
  if (const std::string wrong = ReadChoices(args); !wrong.empty()) return Refused(wrong, false);
  const Kinds kinds = KindsOf(args);
  if (!kinds.refusal.empty()) return Refused(kinds.refusal, false);
  const Input input = OpenInput(args, kinds.workbook);
  if (!input.refusal.empty()) return Refused(input.refusal, false);
  if (const std::string refusal = RefusedOutput(args, input, kinds.workbook); !refusal.empty())
    return Refused(refusal, false);
  // A workbook is read by name in Workbook; a CSV streams from the descriptor opened above,
  // standard input when none was named.
  return kinds.workbook ? Workbook(args, archive) : StreamCsv(args, archive, input.fd);
}

}  // namespace

void AddLotto(CLI::App& app, Program& program) {
  // Shared with the callback, so the options bound here stay alive until CLI11 parses and runs the
  // command.
  const auto args = std::make_shared<Args>();
  CLI::App* command = app.add_subcommand(
      "lotto",
      "il codice di ogni persona di una lista: CSV, .xlsx o .ods (o la verifica dei codici che ha)");
  command->group("Comandi");
  command
      ->add_option("ENTRATA", args->input,
                   "la lista: CSV, .xlsx o .ods (di norma un CSV dall'ingresso standard)")
      ->type_name("FILE");
  command
      ->add_option("-o", args->output,
                   "dove scrivere la lista: CSV, o una cartella di lavoro dello stesso tipo "
                   "(di norma un CSV sull'uscita standard)")
      ->type_name("FILE");
  command
      ->add_option("--foglio", args->sheet,
                   "il foglio della cartella di lavoro (di norma il primo che ha una lista)")
      ->type_name("NOME");
  command
      ->add_option("--colonna", args->columns,
                   "la colonna con questa intestazione \xC3\xA8 RUOLO, quale che sia il suo "
                   "nome: cognome, nome, data, sesso, comune, provincia, stato, codice, "
                   "codice_luogo (ripetibile; senza intestazione, come provincia=, nessuna "
                   "colonna \xC3\xA8 quel ruolo)")
      ->type_name("RUOLO=INTESTAZIONE")
      ->allow_extra_args(false);
  command->add_flag("--verifica", args->verify,
                    "la lista ha gi\xC3\xA0 i codici fiscali: li confronta con quelli calcolati");
  command->add_flag("--mese-prima", args->monthFirst,
                    "le date scritte come testo sono mese/giorno/anno (04/25/1980)");
  command
      ->add_option("--nuclei", args->cores,
                   "al pi\xC3\xB9 N nuclei del processore per una lista lunga (di norma quanti "
                   "ne ha la macchina; pi\xC3\xB9 di 2 non si usano)")
      ->type_name("N")
      ->check(CLI::Range(1u, 4096u).description(""));
  command->footer(
      "L'intestazione \xC3\xA8 la prima riga, fra le prime 30 non vuote, in cui si "
      "riconoscono le colonne che servono; le righe sopra (titoli, date, note) restano come "
      "sono. Di una cartella di lavoro si legge il primo foglio che ha una lista (e lo si "
      "dice, se non \xC3\xA8 il primo).\n"
      "Colonne, in qualunque ordine, riconosciute dalle parole dell'intestazione, senza badare "
      "a maiuscole, accenti, punti e a un'indicazione tra parentesi come (gg/mm/aaaa): "
      "cognome; nome; data di nascita (data; data o dt con nascita, come Data nasc., Dt. "
      "nascita; nato il); sesso (M/F, genere); comune (comune, luogo, citt\xC3\xA0, con o "
      "senza nascita, come Luogo nascita, Comune (o Stato estero) di nascita; nato a); "
      "provincia (facoltativa: PR, Pr., prov..., sigla; EE o estero per chi \xC3\xA8 nato "
      "all'estero); stato estero (facoltativa: stato, nazione o paese con estero o nascita: "
      "uno stato diverso dall'Italia vale per la riga, senza cercare la citt\xC3\xA0 fra i "
      "comuni); codice luogo (facoltativa: H501, Z404 nomina il luogo senza cercarlo); "
      "codice fiscale (cod... con fisc..., cf, c.f.: se vuota viene riempita; se ha delle "
      "formule, i codici vanno in una colonna nuova). Cittadinanza, nazionalit\xC3\xA0, "
      "residenza e domicilio non sono mai il luogo di nascita. Una colonna che pu\xC3\xB2 "
      "essere due cose, o due colonne per la stessa, fanno rifiutare la lista: si dice quale "
      "\xC3\xA8 quale con --colonna. Il riepilogo nomina le colonne non usate. Un CSV "
      "\xC3\xA8 separato da , o da ; come l'intestazione.\n"
      "Date: celle data, gg/mm/aaaa, gg/mm/aa, aaaa-mm-gg, anche con l'ora, 21 aprile 1980, "
      "21-apr-80; in una cartella di lavoro un numero \xC3\xA8 una data contata dal 1900 o "
      "dal 1904, come la cartella dichiara. L'ordine di giorno e mese si legge dall'intera "
      "colonna; una colonna che ha sia date solo giorno/mese sia date solo mese/giorno viene "
      "rifiutata.\n"
      "Aggiunge dopo l'ultima colonna usata (anche da una formula o da una cella unita) "
      "codice_fiscale (con --verifica: codice_calcolato ed "
      "esito_verifica), esito (ok, avviso, errore, ambiguo, non_trovato) e messaggio: per un luogo "
      "che alla data di nascita non esisteva i comuni da cui \xC3\xA8 nato, per un luogo non "
      "trovato fino a tre suggerimenti (forse: ...), per uno ambiguo i luoghi con il loro "
      "codice. Le righe vuote restano (una riga vuota di un CSV resta vuota) e non sono errori. "
      "Una riga con un'etichetta e numeri o formule ma senza sesso n\xC3\xA9 data (un totale) "
      "resta com'\xC3\xA8, senza esito, contata a parte (di totale). Il file scritto "
      "sostituisce quello di prima solo quando \xC3\xA8 completo. Alla fine una riga di "
      "riepilogo sull'errore standard.\n"
      "Uscita: 0 tutte le righe di persone ok; 1 qualche riga no; 2 lista rifiutata, o lettura "
      "o scrittura non riuscita; 5 archivio non leggibile; 64 uso errato.");

  command->callback([&program, args] {
    const PlaceIndex* archive = program.Archive();
    // With no readable archive the callback returns here and leaves program.status unchanged.
    if (archive == nullptr) return;
    // With no archive path given, the archive is the one named kArchiveName in the program's
    // folder; that path is what -o may not overwrite.
    args->archivePath = program.archivePath.empty()
                            ? ProgramFolder() + std::string(kArchiveName)
                            : program.archivePath;
    program.status = Lotto(archive->image(), *args);
  });
}

}  // namespace zet::cli
