// zet-cf verifica: codes checked one by one, from the arguments or standard input.
#include <unistd.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "cli/command.h"
#include "cli/text.h"
#include "cli/verify.h"
#include "engine/text1252.h"
#include "lists/output_file.h"

namespace zet::cli {
namespace {

struct Args {
  std::vector<std::string> codes;
  bool json = false;
};

// One code checked and written. A text longer than any code can be is refused by its length
// alone, and only its beginning is shown.
bool CheckOne(const PlaceIndex& places, const CivilDate& today, std::string_view text, bool json,
              Output& out) {
  bool valid = false;
  std::string line;
  if (text.size() > kMaxText) {
    const std::string fault = "pi\xC3\xB9 di " + std::to_string(kMaxText) + " caratteri";
    const std::string start = Cp1252ToUtf8(ToCp1252(text.substr(0, 20))) + "...";
    if (json) {
      CheckJson(places, "", today, line, valid);
      auto object = nlohmann::ordered_json::parse(line);
      object["codice"] = start;
      object["errore"] = fault;
      out.Line(object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    } else {
      out.Line(Shown(start + " non valido: " + fault));
    }
    return false;
  }
  // JSON escapes control characters itself; the line is for a terminal.
  if (json) {
    CheckJson(places, text, today, line, valid);
    out.Line(line);
  } else {
    CheckLine(places, text, today, line, valid);
    out.Line(Shown(line));
  }
  return valid;
}

// Standard input a line at a time, each cut at kMaxText + 1 bytes so that no line, however
// long, is held whole. A read error is an error, never an end.
class Lines {
 public:
  // False at the end of the input or after a read error (error() set).
  bool Next(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
      if (pos_ == end_) {
        const ssize_t n = lists::ReadSome(STDIN_FILENO, buffer_, sizeof buffer_);
        if (n < 0) {
          error_ = errno;
          return false;
        }
        if (n == 0) return any;
        pos_ = 0;
        end_ = static_cast<std::size_t>(n);
      }
      any = true;
      const char c = buffer_[pos_++];
      if (c == '\n') break;
      if (line.size() <= kMaxText) line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
  int error() const { return error_; }

 private:
  char buffer_[1 << 16];
  std::size_t pos_ = 0, end_ = 0;
  int error_ = 0;
};

int Verifica(Program& program, const Args& args, Output& out) {
  // The places by code, indexed once: a long list of codes costs no scan of the archive each.
  const PlaceIndex* archive = program.Archive();
  if (archive == nullptr) return Exit::kArchive;
  const PlaceIndex& places = *archive;
  const CivilDate today = Today();
  bool allValid = true;
  if (!args.codes.empty()) {
    for (const std::string& code : args.codes) {
      allValid = CheckOne(places, today, code, args.json, out) && allValid;
    }
    return allValid ? Exit::kOk : Exit::kSome;
  }
  const auto lines = std::make_unique<Lines>();
  std::string line;
  for (;;) {
    // Whoever typed the last code sees its answer before the next one is awaited.
    out.Flush();
    if (!lines->Next(line)) break;
    if (TrimBlanks(line).empty()) continue;  // blank lines between codes are no codes
    allValid = CheckOne(places, today, line, args.json, out) && allValid;
  }
  if (lines->error() != 0) {
    Fail("lettura dell'ingresso standard non riuscita: " + lists::Reason(lines->error()));
    return Exit::kInput;
  }
  return allValid ? Exit::kOk : Exit::kSome;
}

}  // namespace

void AddVerifica(CLI::App& app, Program& program) {
  const auto args = std::make_shared<Args>();
  CLI::App* command = app.add_subcommand(
      "verifica", "verifica dei codici fiscali: validit\xC3\xA0, dati che contengono, omocodia");
  command->group("Comandi");
  command
      ->add_option("CODICE", args->codes,
                   "codici da verificare; senza, uno per riga dall'ingresso standard")
      ->type_name("");
  command->add_flag("--json", args->json, "un oggetto JSON per riga");
  command->footer(
      "Uscita: 0 tutti i codici validi; 1 qualcuno non valido; 2 ingresso non leggibile o "
      "uscita non scrivibile; 5 archivio non leggibile; 64 uso errato.");
  command->callback([&program, args] {
    Output out;
    program.status = out.End(Verifica(program, *args, out));
  });
}

}  // namespace zet::cli
