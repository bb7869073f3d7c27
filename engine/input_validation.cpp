// Normalisation of the six input fields and the fourteen checks.
#include <string>

#include "engine/fiscal_code.h"
#include "engine/text1252.h"

namespace zet {
namespace {

// The texts shown in the error box; a '\r' inside one splits it into lines of the box.
constexpr std::string_view kSurnameShort = "    Cognome troppo corto.";
constexpr std::string_view kSurnameMissing = "    Manca il Cognome.";
constexpr std::string_view kSurnameInvalid = "   Cognome non valido";
constexpr std::string_view kNameShort = "    Nome troppo corto.";
constexpr std::string_view kNameMissing = "    Manca il Nome";
constexpr std::string_view kNameInvalid = "    Nome non valido";
constexpr std::string_view kDateFormat = "  Formato Data non ammesso.\r(formato ammesso: gg/mm/aa)";
constexpr std::string_view kDateInvalid = "    Data non valida\r formato data gg/mm/aa";
constexpr std::string_view kComuneMissing = "    Manca il Comune.";
constexpr std::string_view kComuneUnknown = "    Comune non esiste";
constexpr std::string_view kComuneInvalid = "    Comune non valido";
constexpr std::string_view kProvinceInvalid = "  Provincia non valida";
constexpr std::string_view kSexInvalid = "  Il Sesso non \xE8 M o F";

}  // namespace

int16_t ValidateInput(std::string_view cgn, std::string_view nom, std::string_view nas,
                      std::string_view sex, std::string_view comu, std::string_view prov,
                      InputState& state, int fullYear) {
  // Cleared first so that nothing from an earlier call remains. ErrField stays at its default
  // unless a check below fails.
  state = InputState{};
  PersonInput& p = state.person;

  p.birthDate = std::string(TrimBlanks(nas));
  p.sex = sex.empty() ? ' ' : static_cast<char>(UpperChar(static_cast<unsigned char>(sex[0])));

  std::string_view comune = TrimBlanks(comu);
  p.province = UpperText(TrimBlanks(prov));
  // A trailing '|' asks for an exact match. It is cut off and the rest trimmed again before
  // folding, so "ROMA |" searches "ROMA".
  if (!comune.empty() && comune.back() == '|') {
    state.ExactMatch = true;
    comune = TrimBlanks(comune.substr(0, comune.size() - 1));
  }

  p.surname = FoldAccents(TrimBlanks(cgn));
  p.firstName = FoldAccents(TrimBlanks(nom));
  p.comune = FoldAccents(comune);

  // Each failing check overwrites the field and text, so the last failing check wins. An empty
  // surname fails the length check and then the missing check, and reports "Manca il Cognome.". A
  // bad sex also hides any earlier bad field.
  const auto fail = [&state](int16_t field, std::string_view text) {
    state.ErrField = field;
    state.ErrText = text;
  };

  if (CountLetters(p.surname) < 2) fail(1, kSurnameShort);
  if (p.surname.empty()) fail(1, kSurnameMissing);
  if (NameInvalid(p.surname)) fail(1, kSurnameInvalid);

  if (CountLetters(p.firstName) < 2) fail(2, kNameShort);
  if (p.firstName.empty()) fail(2, kNameMissing);
  if (NameInvalid(p.firstName)) fail(2, kNameInvalid);

  if (p.birthDate.size() != 8) fail(3, kDateFormat);
  // DateInvalid rewrites birthDate in place as dd/mm/yy, with '/' at positions 2 and 5, whether or
  // not the date passes.
  if (DateInvalid(p.birthDate, fullYear)) fail(3, kDateInvalid);

  if (p.comune.empty()) fail(4, kComuneMissing);
  if (!p.comune.empty()) {
    // Sets the group letter as 1 to 26, e.g. "roma" gives 'R' and then 18. The comune is folded,
    // so an accented first letter is refused here.
    const unsigned char first = UpperChar(static_cast<unsigned char>(p.comune.front()));
    if (first >= 'A' && first <= 'Z') {
      state.InitialLetter = static_cast<int16_t>(first - 'A' + 1);
    } else {
      fail(4, kComuneUnknown);
    }
  }
  if (ComuneInvalid(p.comune)) fail(4, kComuneInvalid);

  // An empty province passes every check; otherwise only two characters between "AA" and "ZZ" are
  // accepted.
  if (p.province.size() == 1 || p.province.size() > 2) fail(5, kProvinceInvalid);
  // string_view compares by unsigned character codes, which is what is wanted here.
  const std::string_view province = p.province;
  if (!province.empty() && (province < "AA" || province > "ZZ")) fail(5, kProvinceInvalid);

  if (p.sex != 'M' && p.sex != 'F') fail(6, kSexInvalid);

  return state.ErrField;
}

// Builds the box that reports a failed field: the check's text, then a new line with the field
// number in brackets, e.g. 4 for the comune.
MessageBoxData ReportInputError(int16_t errField, std::string_view errText) {
  MessageBoxData box;
  box.text = std::string(errText);
  box.text += CR;
  box.text += "     ( campo n\xB0";
  box.text += ' ';
  box.text += std::to_string(errField);
  box.text += " )";
  box.title = " Zet - Errore di immissione ";
  box.icon = MsgIcon::Stop;
  return box;
}

}  // namespace zet
