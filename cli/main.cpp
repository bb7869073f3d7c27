// zet-cf: ZET's codes from the command line and for whole lists. Each command lives in its own
// file (cli/command_*.cpp); here the program is built, and the command's status returned.
#include <fcntl.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

#include "cli/command.h"
#include "lists/output_file.h"

namespace {

using zet::cli::Exit;

// Italian first; CLI11's own words, which name the argument, after it (cut short: they may
// quote an argument of any length).
int UsageError(const CLI::App& app, const CLI::ParseError& e) {
  std::string what = "uso errato";
  if (dynamic_cast<const CLI::RequiredError*>(&e)) {
    what = app.get_subcommands().empty() ? "manca il comando: calcola, verifica, omocodici, lotto o archivio"
                                         : "manca un argomento";
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&e)) what = "argomenti di troppo";
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) what = "numero di argomenti errato";
  if (dynamic_cast<const CLI::ConversionError*>(&e) ||
      dynamic_cast<const CLI::ValidationError*>(&e)) {
    what = "valore non valido";
  }
  std::string detail = e.what();
  if (detail.size() > 200) detail = detail.substr(0, 200) + "...";
  zet::cli::Fail(what + " (" + detail + ")");
  [[maybe_unused]] const int ignored =
      zet::lists::WriteAll(2, "Per l'uso: zet-cf --help, zet-cf COMANDO --help\n");
  return Exit::kUsage;
}

// Standard input, output and error open, to /dev/null where they were closed: a file opened later
// would otherwise take their number, and warnings meant for the terminal would go into the list.
void StandardDescriptorsOpen() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number: this one, since those below it are open.
    if (::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) std::_Exit(zet::cli::Exit::kInput);
  }
}

void Italian(CLI::App& app) {
  auto formatter = app.get_formatter();
  formatter->label("Usage", "Uso");
  formatter->label("OPTIONS", "OPZIONI");
  formatter->label("SUBCOMMAND", "COMANDO");
  formatter->label("SUBCOMMANDS", "COMANDI");
  formatter->label("Positionals", "Argomenti");
  formatter->label("REQUIRED", "");
  formatter->label("Needs", "Richiede");
  formatter->label("Excludes", "Esclude");
  app.option_defaults()->group("Opzioni");
}

}  // namespace

int main(int argc, char** argv) {
  StandardDescriptorsOpen();
  CLI::App app{
      "Il codice fiscale come lo calcola ZET, con lo stesso archivio dei comuni: per una persona, "
      "per un codice da verificare, per una lista intera.",
      "zet-cf"};
  Italian(app);
  app.set_help_flag("--help", "mostra questo aiuto ed esce");
  app.set_version_flag("--version", "zet-cf " ZET_VERSION, "mostra la versione ed esce");
  app.require_subcommand(1, 1);
  app.fallthrough();

  zet::cli::Program program;
  app.add_option("--archivio", program.archivePath,
                 "l'archivio da usare (di norma COMUNI.ZET nella cartella del programma)")
      ->type_name("FILE");
  zet::cli::AddCalcola(app, program);
  zet::cli::AddVerifica(app, program);
  zet::cli::AddOmocodici(app, program);
  zet::cli::AddLotto(app, program);
  zet::cli::AddArchivio(app, program);
  for (CLI::App* command : app.get_subcommands({})) command->get_help_ptr()->group("Opzioni");

  zet::cli::Output out;
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    std::ostringstream help;
    const int status = app.exit(e, help);
    out.Write(help.str());
    return out.End(status);
  } catch (const CLI::CallForAllHelp& e) {
    std::ostringstream help;
    const int status = app.exit(e, help);
    out.Write(help.str());
    return out.End(status);
  } catch (const CLI::CallForVersion&) {
    out.Line("zet-cf " ZET_VERSION);
    return out.End(Exit::kOk);
  } catch (const CLI::ParseError& e) {
    return UsageError(app, e);
  } catch (const std::bad_alloc&) {
    // Outputs not committed are removed on the way here; nothing half-written stays.
    zet::cli::Fail("memoria insufficiente: lista rifiutata");
    return Exit::kInput;
  } catch (const std::length_error&) {
    zet::cli::Fail("memoria insufficiente: lista rifiutata");
    return Exit::kInput;
  }
  return program.status;
}
