// zet-cf calcola: one person's code, with the window's rules and messages.
#include <algorithm>
#include <memory>
#include <optional>

#include "calc/calculation.h"
#include "cli/command.h"
#include "archive/place_lookup.h"
#include "lists/messages.h"
#include "lists/places.h"
#include "lists/suggest.h"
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

// The lines of several places, numbered as --scelta takes them, each with its place code and
// period: "2 CASTELLO (TN) C183, nome usato dal 16/10/1920 fino al 03/08/1955".
void ListChoices(const std::vector<calc::Candidate>& candidates) {
  const std::size_t width = std::to_string(candidates.size()).size();
  std::string text;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    std::string number = std::to_string(i + 1);
    number.insert(0, width - number.size(), ' ');
    text += Shown(number + " " + Cp1252ToUtf8(calc::ChoiceLine(candidates[i]))) + "\n";
  }
  Output err(2);
  err.Write(text);
  err.Flush();
}

// An exit status where the command ends, or nothing where it goes on.
using Ending = std::optional<int>;

// The fields no longer than a field may be, and --scelta a row number (0: not given).
struct Checked {
  Ending end;
  std::size_t choice = 0;
};
Checked CheckArguments(const Args& args) {
  const std::pair<std::string_view, const std::string&> fields[] = {
      {"cognome", args.surname}, {"nome", args.firstName}, {"data di nascita", args.date},
      {"sesso", args.sex},       {"comune", args.comune},  {"provincia", args.province}};
  for (const auto& [name, text] : fields) {
    if (const std::optional<std::string> fault = TooLong(name, text)) {
      Fail(*fault);
      return {Exit::kInput};
    }
  }
  Checked checked;
  if (!args.choice.empty()) {
    checked.choice = ChoiceNumber(args.choice);
    if (checked.choice == 0) {
      Fail("--scelta " + args.choice + ": serve il numero di una riga dell'elenco, da 1 in su");
      return {Exit::kUsage};
    }
  }
  return checked;
}

// The person as typed, validated; a province of EE or "estero" is a foreign state.
struct Input {
  Ending end;
  calc::Validation valid;
  bool foreign = false;
};
Input ReadInput(const PlaceIndex& archive, const Args& args) {
  calc::Typed typed;
  typed.surname = ToCp1252(args.surname);
  typed.firstName = ToCp1252(args.firstName);
  calc::TypeBirthDate(typed, ToCp1252(args.date));
  typed.sex = ToCp1252(args.sex);
  typed.comune = ToCp1252(args.comune);
  // As offices write it, as lists read it: "Milano", "(CA)".
  typed.province = lists::ReadProvince(archive.image(), ToCp1252(args.province));
  // EE or "estero", as lists take it: a foreign state, searched among the states only.
  Input input;
  input.foreign = lists::ForeignProvince(typed.province);
  if (input.foreign) typed.province.clear();
  input.valid = calc::Validate(typed);
  if (const std::optional<calc::InputFault>& fault = input.valid.fault) {
    const std::string_view given[] = {args.surname, args.firstName, args.date,
                                      args.comune,  args.province,  args.sex};
    Fail(fault->field == calc::Field::BirthDate
             ? DateFaultLine(ToCp1252(args.date))
             : FaultLine(*fault, given[static_cast<int>(fault->field) - 1]));
    input.end = Exit::kInput;
  }
  return input;
}

// The one place the search gives, the one chosen with --scelta, or the one that existed on the
// birth date; several others are listed for a choice.
struct Choice {
  Ending end;
  std::size_t chosen = 0;
};
Choice ChoosePlace(const PlaceIndex& index, const calc::Search& search, const Input& input,
                   std::size_t choice, const Args& args) {
  const std::vector<calc::Candidate>& candidates = search.candidates;
  switch (search.found) {
    case calc::Found::None:
      Fail(input.foreign ? "stato estero non trovato" : NotFoundLine());
      return {Exit::kNotFound};
    case calc::Found::TooMany: Fail(TooManyLine()); return {Exit::kNotFound};
    case calc::Found::ArchiveFailed:
      Fail("archivio non leggibile: " + search.error.description);
      return {Exit::kArchive};
    case calc::Found::One: return {};
    case calc::Found::Several: break;
  }
  if (choice > 0) {
    if (choice > candidates.size()) {
      Fail("--scelta " + args.choice + ": le righe vanno da 1 a " +
           std::to_string(candidates.size()));
      return {Exit::kUsage};
    }
    return {std::nullopt, choice - 1};
  }
  if (const calc::Judgement judged = calc::JudgeBirthPlace(index, search, input.valid.query);
      judged.chosen) {
    Fail(Cp1252ToUtf8(judged.reason));
    return {std::nullopt, *judged.chosen};
  }
  ListChoices(candidates);
  Fail(std::to_string(candidates.size()) +
       " luoghi corrispondono: scegliere la riga con --scelta N");
  return {Exit::kSeveral};
}

// The code of the person born in the chosen place, and the note on a place that did not exist
// on the birth date.
int WriteCode(const PlaceIndex& index, const calc::Query& query, const calc::Candidate& place,
              bool groups, Output& out) {
  const calc::Result result = calc::Finish(index, query.person, place);
  if (result.finished != calc::Finished::Done) {
    Fail("archivio non leggibile: " + result.error.description);
    return Exit::kArchive;
  }
  out.Line(groups ? result.code : CompactCode(result.code));
  if (const auto note = calc::NoteFor(index, place, query)) {
    Fail("avviso: " + Cp1252ToUtf8(calc::NoteText(*note)));
  }
  return Exit::kOk;
}

int Calcola(Program& program, const Args& args, Output& out) {
  const Checked checked = CheckArguments(args);
  if (checked.end) return *checked.end;
  const PlaceIndex* archive = program.Archive();
  if (archive == nullptr) return Exit::kArchive;
  const Input input = ReadInput(*archive, args);
  if (input.end) return *input.end;
  calc::Search search = calc::SearchPlace(*archive, input.valid.query);
  if (input.foreign) lists::KeepStates(search);
  const Choice choice = ChoosePlace(*archive, search, input, checked.choice, args);
  if (choice.end) return *choice.end;
  return WriteCode(*archive, input.valid.query, search.candidates[choice.chosen], args.groups, out);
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
  command->add_option("PROVINCIA", args->province,
                      "sigla della provincia (facoltativa); EE o estero per uno stato estero")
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
