// Fuzz target: any six typed texts through validation, the folding and the code. Nothing may
// crash, and a valid input must give a code of the display form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "calc/calculation.h"
#include "engine/fiscal_code.h"
#include "engine/text1252.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

// The input is the six fields (surname, name, date, sex, comune, province) separated by line
// feeds, then a place code.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view fields[7];
  std::string_view rest = input;
  for (int k = 0; k < 7; ++k) {
    const std::size_t end = k < 6 ? rest.find('\n') : std::string_view::npos;
    fields[k] = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }

  // Each text as the window would see it after a round trip through its edge.
  for (const std::string_view field : fields) {
    Check(zet::Utf8ToCp1252(zet::Cp1252ToUtf8(field)) == field);
    // Folding twice changes nothing: the stored names and the typed text meet in one form.
    const std::string folded = zet::FoldAccents(field);
    Check(zet::FoldAccents(folded) == folded);
    Check(zet::CountLetters(folded) >= 0);
  }

  const zet::calc::Validation valid =
      zet::calc::Validate({std::string(fields[0]), std::string(fields[1]), std::string(fields[2]),
                           std::string(fields[3]), std::string(fields[4]), std::string(fields[5])});
  if (valid.fault) {
    const auto field = static_cast<int>(valid.fault->field);
    Check(field >= 1 && field <= 6);
    return 0;
  }
  const zet::calc::Query& query = valid.query;
  Check(query.initialLetter >= 1 && query.initialLetter <= 26);
  Check(!zet::NameInvalid(query.person.surname) && !zet::NameInvalid(query.person.firstName));
  Check(!zet::ComuneInvalid(query.searchText));
  const std::string code = zet::BuildCode(query.person, fields[6]);
  Check(code.size() == 20);
  Check(code[3] == ' ' && code[7] == ' ' && code[13] == ' ' && code[18] == ' ');
  return 0;
}
