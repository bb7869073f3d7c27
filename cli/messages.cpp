/*
 * Turns engine and list outcomes into Italian UTF-8 lines: a field's name joined to the engine's
 * message, place not found, too many places, the candidate places found, and the place a result
 * resolved to.
 */
#include "cli/messages.h"

#include "cli/text.h"
#include "engine/text1252.h"

namespace zet::cli {

std::string_view FieldName(calc::Field field) {
  switch (field) {
    case calc::Field::Surname: return "cognome";
    case calc::Field::FirstName: return "nome";
    case calc::Field::BirthDate: return "data di nascita";
    case calc::Field::Comune: return "comune";
    case calc::Field::Province: return "provincia";
    case calc::Field::Sex: return "sesso";
  }
  // Reached only when field holds a value none of the cases above names.
  return "campo";
}

std::string FaultLine(const calc::InputFault& fault) {
  return std::string(FieldName(fault.field)) + ": " + MessageLine(fault.text);
}

std::string NotFoundLine() { return "comune non trovato"; }

std::string TooManyLine() {
  return "pi\xC3\xB9 di 1000 luoghi: dare almeno una lettera in pi\xC3\xB9 del comune";
}

std::string SeveralLine(const ListPlace& place) {
  std::string text = "pi\xC3\xB9 luoghi: ";
  for (std::size_t i = 0; i < place.candidates.size(); ++i) {
    if (i > 0) text += ", ";
    text += PlaceOf(place.candidates[i].record);
  }
  // count may exceed the candidates listed: with count 12 and 5 candidates the line ends " e altri
  // 7"; nothing is added when none are left over.
  const int more = place.count - static_cast<int>(place.candidates.size());
  if (more > 0) text += " e altri " + std::to_string(more);
  return text;
}

std::string PlaceLine(const calc::Result& result) {
  std::string text(TrimBlanks(result.record.Name));
  if (!TrimBlanks(result.record.Prov).empty()) text += " (" + result.record.Prov + ")";
  // The status label is added only when the status marks changes and brings no caption of its own.
  if (result.status.changes && result.status.caption.empty()) text += ", " + result.status.label;
  // The line is put together in Windows-1252 and converted to UTF-8 once, at the end.
  return Cp1252ToUtf8(text);
}

}  // namespace zet::cli
