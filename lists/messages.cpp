/*
 * Words what became of a person as single Italian lines for the command line: field faults, birth
 * dates, places and the check of a given code against the computed one. Literals carry their
 * accents as UTF-8 bytes, and CP1252 texts from the place and code checks are converted before
 * they are returned.
 */
#include "lists/messages.h"

#include <cstdio>

#include "engine/code_check.h"
#include "lists/text.h"
#include "engine/text1252.h"

namespace zet::lists {

// Any value outside the six listed fields falls back to "campo".
std::string_view FieldName(calc::Field field) {
  switch (field) {
    case calc::Field::Surname: return "cognome";
    case calc::Field::FirstName: return "nome";
    case calc::Field::BirthDate: return "data di nascita";
    case calc::Field::Comune: return "comune";
    case calc::Field::Province: return "provincia";
    case calc::Field::Sex: return "sesso";
  }
  return "campo";
}

std::string FaultLine(const calc::InputFault& fault, std::string_view given) {
  std::string line = std::string(FieldName(fault.field)) + ": " + MessageLine(fault.text);
  // The refused character is shown as it stands in given, the field's own text.
  if (!fault.character.empty()) {
    line += ", carattere non ammesso: " + CharacterShown(given, fault.character);
  }
  return line;
}

// Blank input, an unreadable form and a date that reads but is refused are told apart in that
// order; a refused date that RealDate accepts is worded as after today, any other as not existing.
std::string DateFaultLine(std::string_view cp1252, DateOrder order) {
  if (TrimBlanks(cp1252).empty()) return "data di nascita: Manca la data di nascita.";
  const std::optional<BirthDate> date = ReadDate(cp1252, order);
  if (!date) {
    return "data di nascita: forma non riconosciuta (forme ammesse: " +
           std::string(DateForms()) + ")";
  }
  char day[24];
  // Two-digit years stay two digits: day 5, month 3, year 7 gives 05/03/07, while a full year
  // gives 05/03/2007.
  std::snprintf(day, sizeof day, date->fullYear ? "%02d/%02d/%04d" : "%02d/%02d/%02d", date->day,
                date->month, date->year);
  if (RealDate(*date)) return "data di nascita: il " + std::string(day) + " \xC3\xA8 dopo oggi";
  std::string line = "data di nascita: Data non valida: il " + std::string(day) + " non esiste";
  // The leap-year note is added only for 29 February with a four-digit year: 29/02/1900 ends with
  // ", il 1900 non è bisestile".
  if (date->fullYear && date->day == 29 && date->month == 2) {
    line += ", il " + std::to_string(date->year) + " non \xC3\xA8 bisestile";
  }
  return line;
}

std::string NotFoundLine() { return "comune non trovato"; }

std::string TooManyLine() {
  return "pi\xC3\xB9 di 1000 luoghi: dare almeno una lettera in pi\xC3\xB9 del comune";
}

std::string PlaceLine(const ComuneRecord& record) {
  std::string text = calc::PlaceLabel(record);
  // A place without a postal code beside it is named with its status, as the window shows it.
  const Beside beside = BesideCode(record);
  if (beside.status != PlaceStatus::Unknown && !beside.postalCode)
    text += ", " + std::string(calc::StatusAbbreviation(beside.status));
  return Cp1252ToUtf8(text);
}

std::string VerifyVerdict(std::string_view given, std::string_view computed) {
  // A fault in the given code comes before any comparison, and a row with no computed code cannot
  // be compared.
  const CodeCheck check = CheckCode(ToCp1252(given));
  if (!check.valid) return "non valido: " + Cp1252ToUtf8(check.error);
  if (computed.empty()) return "non confrontabile: nessun codice calcolato";
  const CodeComparison compared = CompareCode(check, computed);
  if (compared.identical) return "coincide";
  if (compared.omocodicVariant) return "omocodico";
  std::string differ;
  // Only the groups that disagree are named, joined with ", ".
  for (const GroupComparison& g : compared.groups) {
    if (g.agrees) continue;
    differ += (differ.empty() ? "" : ", ") + std::string(GroupName(g.group));
  }
  return "diverso: " + differ;
}

}  // namespace zet::lists
