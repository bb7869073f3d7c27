#include "cli/verify.h"

#include <nlohmann/json.hpp>

#include "archive/place_lookup.h"
#include "calc/verification.h"
#include "cli/text.h"
#include "engine/code_check.h"
#include "engine/text1252.h"

namespace zet::cli {
std::string CheckLine(const ArchiveImage& archive, std::string_view text, bool& valid) {
  const CodeCheck check = CheckCode(ToCp1252(text));
  valid = check.valid;
  std::string line = Cp1252ToUtf8(check.code);
  if (!check.valid) return line + " non valido: " + Cp1252ToUtf8(check.error);
  line += " valido";
  if (check.omocodic) line += ", omocodico (codice base " + check.baseCode + ")";
  line += std::string("; sesso ") + check.sex + "; nascita " + calc::BirthDateText(check);
  line += "; luogo " + check.place;
  const PlaceLookup lookup = LookupPlace(archive, check.place);
  if (lookup.records.empty()) return line + " non in archivio";
  for (std::size_t i = 0; i < lookup.records.size(); ++i) {
    line += (i == 0 ? " " : ", ") + Cp1252ToUtf8(calc::PlaceName(lookup.records[i]));
  }
  return line;
}

std::string CheckJson(const ArchiveImage& archive, std::string_view text, bool& valid) {
  const CodeCheck check = CheckCode(ToCp1252(text));
  valid = check.valid;
  nlohmann::ordered_json j;
  j["codice"] = Cp1252ToUtf8(check.code);
  j["valido"] = check.valid;
  j["errore"] = check.valid ? nlohmann::ordered_json(nullptr)
                            : nlohmann::ordered_json(Cp1252ToUtf8(check.error));
  j["controllo_atteso"] = check.expectedCheck
                              ? nlohmann::ordered_json(std::string(1, check.expectedCheck))
                              : nlohmann::ordered_json(nullptr);
  const auto decoded = [&check](auto value) {
    return check.decoded ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr);
  };
  j["omocodico"] = decoded(check.omocodic);
  j["codice_base"] = decoded(check.baseCode);
  j["sesso"] = decoded(std::string(1, check.sex));
  j["giorno"] = decoded(check.day);
  j["mese"] = decoded(check.month);
  j["anno"] = decoded(check.year);
  if (check.decoded) {
    nlohmann::ordered_json names = nlohmann::ordered_json::array();
    for (const ComuneRecord& r : LookupPlace(archive, check.place).records) {
      names.push_back({{"nome", Cp1252ToUtf8(TrimBlanks(r.Name))},
                       {"provincia", Cp1252ToUtf8(TrimBlanks(r.Prov))},
                       {"stato", std::string(StatusWord(r.Status))}});
    }
    j["luogo"] = {{"codice", check.place}, {"nomi", names}};
  } else {
    j["luogo"] = nullptr;
  }
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace zet::cli
