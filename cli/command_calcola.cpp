// zet-cf calcola: one person's code, with the window's rules and messages.
#include <algorithm>
#include <memory>

#include "calc/calculation.h"
#include "cli/command.h"
#include "lists/messages.h"
#include "cli/text.h"
#include "engine/fiscal_code.h"
#include "engine/text1252.h"

namespace zet::cli {
namespace {

using lists::DateFaultLine;
using lists::FaultLine;
using lists::NotFoundLine;
using lists::TooManyLine;

struct Args {
  std::string surname, firstName, date, sex, comune, province;
  bool groups = false;
  std::string choice;  // --scelta as typed; empty: not given
};

// --scelta: a decimal number from 1, nothing else (no sign, no base, no blanks). 0: it is none;
// a number past any list stays past it.
std::size_t ChoiceNumber(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    n = std::min<std::size_t>(n * 10 + static_cast<std::size_t>(c - '0'), 1000000);
  }
  return n;
}

// The lines of several places, numbered as --scelta takes them: "1 VIGNOLA ... (MO) 41058".
void ListChoices(const std::vector<std::string>& lines) {
  const std::size_t width = std::to_string(lines.size()).size();
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string number = std::to_string(i + 1);
    number.insert(0, width - number.size(), ' ');
    // The window's line without its record number, which only the window's list needs.
    const std::string_view rest = lines[i].size() > 5 ? std::string_view(lines[i]).substr(5) : "";
    std::string line = number + Cp1252ToUtf8(rest);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += Shown(line) + "\n";
  }
  Output err(2);
  err.Write(text);
  err.Flush();
}

int Calcola(Program& program, const Args& args, Output& out) {
  const std::pair<std::string_view, const std::string&> fields[] = {
      {"cognome", args.surname}, {"nome", args.firstName}, {"data di nascita", args.date},
      {"sesso", args.sex},       {"comune", args.comune},  {"provincia", args.province}};
  for (const auto& [name, text] : fields) {
    if (const std::optional<std::string> fault = TooLong(name, text)) {
      Fail(*fault);
      return Exit::kInput;
    }
  }
  std::size_t choice = 0;
  if (!args.choice.empty()) {
    choice = ChoiceNumber(args.choice);
    if (choice == 0) {
      Fail("--scelta " + args.choice + ": serve il numero di una riga dell'elenco, da 1 in su");
      return Exit::kUsage;
    }
  }
  const PlaceIndex* archive = program.Archive();
  if (archive == nullptr) return Exit::kArchive;

  calc::Typed typed;
  typed.surname = ToCp1252(args.surname);
  typed.firstName = ToCp1252(args.firstName);
  calc::TypeBirthDate(typed, ToCp1252(args.date));
  typed.sex = ToCp1252(args.sex);
  typed.comune = ToCp1252(args.comune);
  typed.province = ToCp1252(args.province);
  const calc::Validation valid = calc::Validate(typed);
  if (valid.fault) {
    const std::string_view given[] = {args.surname, args.firstName, args.date,
                                      args.comune,  args.province,  args.sex};
    Fail(valid.fault->field == calc::Field::BirthDate
             ? DateFaultLine(ToCp1252(args.date))
             : FaultLine(*valid.fault, given[static_cast<int>(valid.fault->field) - 1]));
    return Exit::kInput;
  }

  const calc::Search search = calc::SearchPlace(*archive, valid.query);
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
      if (choice > 0) {
        if (choice > candidates.size()) {
          Fail("--scelta " + args.choice + ": le righe vanno da 1 a " +
               std::to_string(candidates.size()));
          return Exit::kUsage;
        }
        chosen = choice - 1;
        break;
      }
      if (const calc::Judgement judged = calc::JudgeBirthPlace(*archive, search, valid.query);
          judged.chosen) {
        chosen = *judged.chosen;
        Fail(Cp1252ToUtf8(judged.reason));
        break;
      }
      {
        std::vector<std::string> lines;
        for (const calc::Candidate& c : candidates) lines.push_back(c.line);
        ListChoices(lines);
      }
      Fail(std::to_string(candidates.size()) +
           " luoghi corrispondono: scegliere la riga con --scelta N");
      return Exit::kSeveral;
  }

  const calc::Result result = calc::Finish(*archive, valid.query.person, candidates[chosen]);
  if (result.finished != calc::Finished::Done) {
    Fail("archivio non leggibile: " + result.error.description);
    return Exit::kArchive;
  }
  out.Line(args.groups ? result.code : CompactCode(result.code));
  if (const auto note = calc::NoteFor(*archive, candidates[chosen], valid.query)) {
    Fail("avviso: " + Cp1252ToUtf8(calc::NoteText(*note)));
  }
  return Exit::kOk;
}

}  // namespace

void AddCalcola(CLI::App& app, Program& program) {
  const auto args = std::make_shared<Args>();
  CLI::App* command = app.add_subcommand(
      "calcola", "calcola il codice di una persona, con le regole e i messaggi della finestra");
  command->group("Comandi");
  command->add_option("COGNOME", args->surname, "cognome")->type_name("")->required();
  command->add_option("NOME", args->firstName, "nome")->type_name("")->required();
  command
      ->add_option("DATA", args->date,
                   "data di nascita: gg/mm/aaaa o gg/mm/aa (con / . - o spazio), aaaa-mm-gg, "
                   "21 aprile 1980, 21-apr-80, anche con l'ora")
      ->type_name("")
      ->required();
  command->add_option("SESSO", args->sex, "M o F")->type_name("")->required();
  command
      ->add_option("COMUNE", args->comune,
                   "comune o stato estero, intero o l'inizio; con | alla fine solo quel "
                   "nome esatto")
      ->type_name("")
      ->required();
  command->add_option("PROVINCIA", args->province, "sigla della provincia (facoltativa)")
      ->type_name("");
  command->add_flag("--gruppi", args->groups,
                    "stampa il codice in cinque gruppi, come la finestra");
  command
      ->add_option("--scelta", args->choice,
                   "se pi\xC3\xB9 luoghi corrispondono, prende quello della riga N del loro "
                   "elenco (da 1)")
      ->type_name("N");
  command->footer(
      "Uscita: 0 codice stampato; 2 dato non valido, o uscita non scrivibile; 3 pi\xC3\xB9 luoghi "
      "corrispondono (elencati sull'errore standard, numerati: scegliere con --scelta N); 4 "
      "nessun luogo, o pi\xC3\xB9 di 1000; 5 archivio non leggibile; 64 uso errato.");
  command->callback([&program, args] {
    Output out;
    program.status = out.End(Calcola(program, *args, out));
  });
}

}  // namespace zet::cli
