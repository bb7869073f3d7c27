// Placeholder until the engine lands.
#include "engine/fiscal_code.h"
namespace zet {
int16_t CheckTable[2][37] = {};
void FillCheckTable() {}
std::string BuildCode(const PersonInput&, std::string_view) { return {}; }
std::string FoldAccents(std::string_view t) { return std::string(t); }
int16_t CountLetters(std::string_view) { return 0; }
bool NameInvalid(std::string_view) { return false; }
bool ComuneInvalid(std::string_view) { return false; }
bool DateInvalid(std::string&) { return false; }
int16_t ValidateInput(std::string_view, std::string_view, std::string_view, std::string_view,
                      std::string_view, std::string_view, InputState& s) {
  s = {};
  return 0;
}
InputError ReportInputError(int16_t, std::string_view) { return {}; }
}  // namespace zet
