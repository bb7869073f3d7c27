// zet-cf archivio: the archive of comuni in use, updated from ANPR's file into the user's data
// folder, or given back to the installed one.
#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "archive/anpr.h"
#include "archive/places.h"
#include "archive/record.h"
#include "archive/user_archive.h"
#include "cli/command.h"
#include "lists/output_file.h"

namespace zet::cli {
namespace {

// No edition of ANPR's file comes near it; a larger file is something else.
constexpr std::size_t kMaxFile = 64 << 20;

// Shared through a shared_ptr so the parsed values outlive AddArchivio and reach the callback.
struct Args {
  std::string file;
  bool trial = false;
  bool force = false;
};

// The whole file, or why not.
std::optional<std::string> ReadWhole(const std::string& path, std::string& why) {
  // Reads 64 KiB at a time until end of file. The descriptor is closed on every return path, and
  // errno is worded before close can change it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = lists::Reason(errno);
    return std::nullopt;
  }
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = lists::ReadSome(fd, buffer, sizeof buffer);
    if (got < 0) {
      why = lists::Reason(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
    // The check follows each append: a file of exactly kMaxFile bytes (64 << 20, 67108864) is
    // accepted, and one byte more is refused.
    if (bytes.size() > kMaxFile) {
      why = "troppo grande per essere l'archivio dei comuni di ANPR";
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  return bytes;
}

std::string OutcomeText(const WriteOutcome& outcome) {
  switch (outcome.kind) {
    // Done has nothing to say; System, the last case, falls through to the path with the system
    // reason for its code.
    case WriteOutcome::Kind::Done: return {};
    case WriteOutcome::Kind::Busy:
      return "un altro aggiornamento dei comuni \xC3\xA8 in corso: riprovare dopo";
    case WriteOutcome::Kind::Changed:
      return "l'archivio aggiornato " + outcome.path +
             " \xC3\xA8 cambiato nel frattempo: ripetere l'aggiornamento";
    case WriteOutcome::Kind::NoFolder:
      return "nessuna cartella dei dati dell'utente (HOME e XDG_DATA_HOME non sono impostate)";
    case WriteOutcome::Kind::System: break;
  }
  return outcome.path + ": " + lists::Reason(outcome.code);
}

std::string Counted(const ArchiveImage& image) {
  // The place count is the difference between LetterIndex[26] and kFirstRecord.
  return std::to_string(image.header.LetterIndex[26] - kFirstRecord);
}

std::string DateOf(const ArchiveImage& image) {
  const std::string date = StampOf(image.header).date;
  return date.empty() ? "non indicata" : ItalianDate(date);
}

int Aggiorna(const Args& args, Program& program, Output& out) {
  // Taken before the archive is read: an update written meanwhile by another is not overwritten.
  const FileIdentity was = IdentityOf(UserArchivePath());
  // A missing or unreadable archive in use has already been reported by Archive(), with status set
  // to kArchive.
  const PlaceIndex* current = program.Archive();
  if (!current) return program.status;
  std::string why;
  const std::optional<std::string> bytes = ReadWhole(args.file, why);
  if (!bytes) {
    Fail(args.file + ": " + why);
    return Exit::kInput;
  }
  MergedArchive merged;
  try {
    merged = MergeAnpr(current->image(), ReadAnpr(*bytes));
  } catch (const AnprError& e) {
    // A line of 0 means the error has no line, so ", riga" is left out.
    Fail(args.file + (e.line() > 0 ? ", riga " + std::to_string(e.line()) : std::string()) +
         ": " + e.what());
    return Exit::kInput;
  } catch (const PlaceListError& e) {
    Fail(args.file + ", riga " + std::to_string(e.line()) + ": " + e.what());
    return Exit::kInput;
  }
  // The report is written before any refusal, so the changes are shown even when nothing is
  // written.
  out.Write(ReportText(merged.report));
  // Nothing to change: the archive in use stays the one in use, installed or not.
  if (args.trial || merged.report.Empty()) return Exit::kOk;
  if (merged.report.NeedsConfirmation() && !args.force) {
    // Standard output is flushed before the failure goes to standard error, so the report comes
    // before the message when both reach one terminal.
    out.Flush();
    Fail("archivio non aggiornato: il file \xC3\xA8 pi\xC3\xB9 vecchio dell'archivio in uso o "
         "non ha tutti i suoi comuni; per aggiornare comunque: --forza");
    return Exit::kInput;
  }
  // was lets the write notice that the user's archive changed after it was taken, which comes back
  // as Changed.
  const WriteOutcome written = ReplaceUserArchive(merged.bytes, was);
  if (written.kind != WriteOutcome::Kind::Done) {
    out.Flush();
    Fail("archivio non aggiornato: " + OutcomeText(written));
    return Exit::kInput;
  }
  out.Line("Archivio aggiornato: " + written.path);
  return Exit::kOk;
}

int Info(Program& program, Output& out) {
  const LoadedArchive* loaded = program.Loaded();
  if (!loaded->archive) return program.status;
  const ArchiveImage& image = loaded->archive->image();
  out.Line("Archivio in uso: " + loaded->path +
           (program.archivePath.empty() ? (loaded->user ? " (aggiornato dall'utente)"
                                                        : " (installato con il programma)")
                                        : ""));
  out.Line("Aggiornato al: " + DateOf(image));
  out.Line("Luoghi: " + Counted(image));
  return Exit::kOk;
}

int Ripristina(Output& out) {
  // Taken before removal, so the message can tell removing an archive apart from there being none.
  const bool had = IdentityOf(UserArchivePath()).exists;
  const WriteOutcome removed = RemoveUserArchive();
  if (removed.kind != WriteOutcome::Kind::Done) {
    Fail("archivio aggiornato non tolto: " + OutcomeText(removed));
    return Exit::kInput;
  }
  // After removal, ChooseArchive settles on the installed archive, whose path is shown.
  const ArchiveChoice choice = ChosenArchive();
  out.Line((had ? "Tolto l'archivio aggiornato; in uso l'archivio installato: "
                : "Nessun archivio aggiornato; in uso l'archivio installato: ") +
           choice.path);
  return Exit::kOk;
}

}  // namespace

void AddArchivio(CLI::App& app, Program& program) {
  CLI::App* command = app.add_subcommand(
      "archivio", "l'archivio dei comuni: aggiornarlo dal file di ANPR, vedere quale \xC3\xA8 in "
                  "uso, tornare a quello installato");
  command->group("Comandi");
  // Exactly one of aggiorna, info and ripristina must be given.
  command->require_subcommand(1, 1);
  command->footer("L'archivio aggiornato sta in $XDG_DATA_HOME/zet/COMUNI.ZET "
                  "(~/.local/share/zet/COMUNI.ZET); zet e zet-cf lo usano al posto di quello "
                  "installato quando c'\xC3\xA8, \xC3\xA8 integro e non \xC3\xA8 pi\xC3\xB9 "
                  "vecchio.");

  const auto args = std::make_shared<Args>();
  CLI::App* update = command->add_subcommand(
      "aggiorna", "legge l'archivio dei comuni di ANPR (ANPR_archivio_comuni.csv), mostra cosa "
                  "cambia e scrive l'archivio aggiornato");
  update->add_option("FILE", args->file, "il file CSV pubblicato per ANPR")
      ->type_name("")
      ->required();
  update->add_flag("--prova", args->trial, "mostra i cambiamenti senza scrivere nulla");
  update->add_flag("--forza", args->force,
                   "aggiorna anche con un file pi\xC3\xB9 vecchio dell'archivio in uso o a cui "
                   "mancano dei suoi comuni (che restano come sono)");
  update->footer("Uscita: 0 aggiornato (o provato); 2 file rifiutato, conferma mancante o "
                 "scrittura non riuscita; 5 archivio in uso illeggibile; 64 uso errato.");
  update->callback([&program, args] {
    Output out;
    // End turns a failed write on standard output into the kInput status.
    program.status = out.End(Aggiorna(*args, program, out));
  });

  CLI::App* info = command->add_subcommand(
      "info", "quale archivio \xC3\xA8 in uso, fino a che data arriva e quanti luoghi ha");
  info->callback([&program] {
    Output out;
    program.status = out.End(Info(program, out));
  });

  CLI::App* restore = command->add_subcommand(
      "ripristina", "toglie l'archivio aggiornato: torna in uso quello installato");
  restore->callback([&program] {
    Output out;
    program.status = out.End(Ripristina(out));
  });
  // An empty filter returns every subcommand; their help options are listed under the "Opzioni"
  // group.
  for (CLI::App* sub : command->get_subcommands({})) sub->get_help_ptr()->group("Opzioni");
}

}  // namespace zet::cli
