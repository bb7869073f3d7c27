/*
 * Turns a CLI11 parse error into one Italian line. UsageText chooses by the error's dynamic type;
 * helpers then take the argument's name out of the English message by fixed markers with Before
 * and After, and use what the app left unparsed (remaining) to name unknown options, unknown
 * commands and extra words. When no marker matches, each helper falls back to a general phrase.
 * For missing and extra errors, an option-like leftover is reported before anything else.
 */
#include "cli/usage.h"

#include <optional>
#include <string_view>
#include <vector>

#include "engine/message.h"

namespace zet::cli {
namespace {

// CLI11 words its errors in English, naming the argument in fixed shapes; the name is taken from
// those shapes and the rest said here.
std::string_view Before(std::string_view text, std::string_view marker) {
  const std::size_t at = text.find(marker);
  // An absent marker gives an empty view, and callers read empty as "no name", so a marker at the
  // very start counts as absent too.
  return at == std::string_view::npos ? std::string_view() : text.substr(0, at);
}

std::string_view After(std::string_view text, std::string_view marker) {
  const std::size_t at = text.find(marker);
  // Also empty when the marker ends the text, which callers again read as not found.
  return at == std::string_view::npos ? std::string_view() : text.substr(at + marker.size());
}

// An argument as given, cut short: it may be of any length.
std::string Cut(std::string_view arg) {
  constexpr std::size_t kShown = 60;
  // A 61-character argument becomes its first 60 characters followed by "...".
  return arg.size() <= kShown ? std::string(arg) : std::string(arg.substr(0, kShown)) + "...";
}

// A lone "-" is not taken as an option.
bool OptionLike(std::string_view arg) { return arg.size() > 1 && arg.front() == '-'; }

std::string Listed(const std::vector<std::string>& args) {
  std::string out;
  for (const std::string& a : args) out += (out.empty() ? "" : " ") + Cut(a);
  // Each argument is cut, then the joined line is cut again, so the result is at most 63 bytes.
  return Cut(out);
}

// An option no command knows, read before the error was found.
std::optional<std::string> Unknown(const CLI::App& app) {
  // With true, the leftovers of the subcommands count as well; the first option-like one is
  // reported.
  for (const std::string& arg : app.remaining(true)) {
    if (OptionLike(arg)) return "opzione sconosciuta: " + Cut(arg);
  }
  return std::nullopt;
}

// The commands, as "calcola, verifica, ... o archivio".
std::string Commands(const CLI::App& app) {
  std::vector<std::string> names;
  // An empty filter returns every command in the order added, so the list follows registration.
  for (const CLI::App* command : app.get_subcommands({})) names.push_back(command->get_name());
  return Enumerated(names, "o");
}

std::string Missing(const CLI::App& app, std::string_view message) {
  if (const std::optional<std::string> unknown = Unknown(app)) return *unknown;
  // Without a filter, only the commands actually selected are returned; empty means no command was
  // given.
  if (app.get_subcommands().empty()) {
    // The first leftover word is taken as a mistyped command.
    if (const std::vector<std::string> words = app.remaining(); !words.empty()) {
      return "comando sconosciuto: " + Cut(words.front()) + " (i comandi: " + Commands(app) + ")";
    }
    return "manca il comando: " + Commands(app);
  }
  // "COGNOME is required" gives "manca l'argomento COGNOME".
  if (const std::string_view name = Before(message, " is required"); !name.empty()) {
    return "manca l'argomento " + std::string(name);
  }
  return "manca un argomento";
}

std::string Extra(const CLI::App& app) {
  if (const std::optional<std::string> unknown = Unknown(app)) return *unknown;
  const std::vector<std::string> extras = app.remaining(true);
  // ExtrasError with no leftovers still gets a general phrase.
  if (extras.empty()) return "argomenti di troppo";
  return (extras.size() == 1 ? "argomento di troppo: " : "argomenti di troppo: ") + Listed(extras);
}

std::string Mismatch(std::string_view message) {
  if (const std::string_view name = Before(message, ": "); !name.empty()) {
    // The " missing" ending is tested before "At Most", so a message ending that way always reads
    // as a missing value.
    if (message.ends_with(" missing")) return "manca il valore di " + std::string(name);
    if (message.find(": At Most ") != std::string_view::npos) {
      return std::string(name) + " si d\xC3\xA0 una volta sola";
    }
    return "numero di valori errato per " + std::string(name);
  }
  if (const std::string_view name = Before(message, " was given a disallowed flag override");
      !name.empty()) {
    return std::string(name) + " non prende un valore";
  }
  // "Expected 2 arguments to --x, got 1" leaves "--x, got 1", and cutting at ", got" names --x.
  if (const std::string_view rest = After(message, " arguments to "); !rest.empty()) {
    return "numero di valori errato per " + std::string(Before(rest, ", got"));
  }
  return "numero di argomenti errato";
}

std::string Conversion(std::string_view message) {
  // "Could not convert: --gruppi = x" gives "valore non valido per --gruppi: x", with the value
  // cut to 60 characters.
  if (const std::string_view rest = After(message, "Could not convert: "); !rest.empty()) {
    const std::string_view name = Before(rest, " = ");
    if (!name.empty()) {
      return "valore non valido per " + std::string(name) + ": " + Cut(After(rest, " = "));
    }
  }
  if (const std::string_view name = Before(message, ": too many inputs for a flag");
      !name.empty()) {
    return std::string(name) + " non prende un valore";
  }
  if (const std::string_view name = After(message, " is not an allowed value for ");
      !name.empty()) {
    return "valore non valido per " + std::string(name);
  }
  // The last resort takes whatever comes before the first ": " as the name.
  if (const std::string_view name = Before(message, ": "); !name.empty()) {
    return "valore non valido per " + std::string(name);
  }
  return "valore non valido";
}

}  // namespace

std::string UsageText(const CLI::App& app, const CLI::ParseError& error) {
  const std::string_view message = error.what();
  // The checks run in order and the first matching type decides.
  if (dynamic_cast<const CLI::RequiredError*>(&error)) return Missing(app, message);
  if (dynamic_cast<const CLI::ExtrasError*>(&error)) return Extra(app);
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) return Mismatch(message);
  if (dynamic_cast<const CLI::ConversionError*>(&error)) return Conversion(message);
  if (dynamic_cast<const CLI::ValidationError*>(&error)) {
    const std::string_view name = Before(message, ": ");
    return name.empty() ? "valore non valido" : "valore non valido per " + std::string(name);
  }
  if (dynamic_cast<const CLI::RequiresError*>(&error)) {
    const std::string_view name = Before(message, " requires ");
    // When the marker is missing, control falls through to the later checks and ends at "uso
    // errato".
    if (!name.empty())
      return std::string(name) + " richiede " + std::string(After(message, " requires "));
  }
  if (dynamic_cast<const CLI::ExcludesError*>(&error)) {
    const std::string_view name = Before(message, " excludes ");
    if (!name.empty()) {
      return std::string(name) + " non va con " + std::string(After(message, " excludes "));
    }
  }
  return "uso errato";
}

}  // namespace zet::cli
