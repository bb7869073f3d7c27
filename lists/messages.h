// The Italian texts of the command line that tell what became of a person, one line each.
#pragma once
#include <string>
#include <string_view>

#include "calc/calculation.h"
#include "lists/places.h"

namespace zet::lists {

// "data di nascita: Data non valida (formato data gg/mm/aa)": the window's message for the
// field, named as a list or the command line names it.
// A refused character is named: "cognome: Cognome non valido, carattere non ammesso: 2". given:
// the field's text as the command line or the list gave it, to name the character as written.
std::string FaultLine(const calc::InputFault& fault, std::string_view given = {});
std::string_view FieldName(calc::Field field);
// A birth date the validation refused, as the command line words it: the forms it reads, or
// the day that does not exist ("il 29/02/1900 non esiste: il 1900 non è bisestile").
std::string DateFaultLine(std::string_view cp1252, DateOrder order = DateOrder::DayFirst);

std::string NotFoundLine();
std::string TooManyLine();
// "ROMA (RM)", with the status word of a suppressed comune, an earlier name or a state.
std::string PlaceLine(const ComuneRecord& record);

// A list's code against the code computed for its row (empty when the row has none):
// "coincide", "omocodico", "diverso: giorno e sesso, luogo", "non valido: ...".
std::string VerifyVerdict(std::string_view given, std::string_view computed);

}  // namespace zet::lists
