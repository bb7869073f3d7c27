// zet-cf omocodici: the variants of a code, in the order the Agenzia delle Entrate gives them.
#include <memory>

#include "cli/command.h"
#include "cli/text.h"
#include "engine/code_check.h"
#include "engine/text1252.h"

namespace zet::cli {
namespace {

// Filled in by the option parser and read later by the callback; all asks for every variant
// instead of the first seven, as the --tutti help says.
struct Args {
  std::string code;
  bool all = false;
};

// The length is checked first, so an overlong argument is refused before any conversion. An
// invalid code is reported as CheckCode returned it, with its error, both turned back through
// Cp1252ToUtf8.
int Omocodici(const Args& args, Output& out) {
  if (const std::optional<std::string> fault = TooLong("codice", args.code)) {
    Fail(*fault);
    return Exit::kInput;
  }
  const CodeCheck check = CheckCode(ToCp1252(args.code));
  if (!check.valid) {
    Fail(Cp1252ToUtf8(check.code) + " non valido: " + Cp1252ToUtf8(check.error));
    return Exit::kInput;
  }
  for (const std::string& variant : OmocodicVariants(check.code, args.all)) out.Line(variant);
  return Exit::kOk;
}

}  // namespace

void AddOmocodici(CLI::App& app, Program& program) {
  // Shared with the callback, which runs after parsing, long after this function has returned and
  // any local would be gone.
  const auto args = std::make_shared<Args>();
  CLI::App* command = app.add_subcommand(
      "omocodici", "le varianti per omocodia di un codice, nell'ordine dell'Agenzia delle Entrate");
  command->group("Comandi");
  command->add_option("CODICE", args->code, "un codice fiscale valido")->type_name("")->required();
  command->add_flag("--tutti", args->all, "tutte le 127 varianti, non solo le prime sette");
  command->footer(
      "Uscita: 0 varianti stampate; 2 codice non valido, o uscita non scrivibile; 64 uso errato.");
  command->callback([&program, args] {
    Output out;
    program.status = out.End(Omocodici(*args, out));
  });
}

}  // namespace zet::cli
