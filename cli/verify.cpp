#include "cli/verify.h"

#include <nlohmann/json.hpp>

#include <span>

#include "archive/place_lookup.h"
#include "archive/record.h"
#include "calc/place_name.h"
#include "calc/verification.h"
#include "cli/text.h"
#include "engine/code_check.h"
#include "engine/text1252.h"

namespace zet::cli {
namespace {

bool Ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Most names are plain ASCII and go out as they are.
void AppendUtf8(std::string& out, std::string_view cp1252) {
  if (Ascii(cp1252)) {
    out += cp1252;
  } else {
    out += Cp1252ToUtf8(cp1252);
  }
}

std::string_view RecordAt(const PlaceIndex& places, int number) {
  return std::string_view(places.image().bytes)
      .substr(static_cast<std::size_t>(number - 1) * kRecordSize, kRecordSize);
}

nlohmann::ordered_json Existence(Existed existed) {
  switch (existed) {
    case Existed::Yes: return true;
    case Existed::No: return false;
    case Existed::Unknown: break;
  }
  return nullptr;
}

}  // namespace

void CheckLine(const PlaceIndex& places, std::string_view text, const CivilDate& today,
               std::string& out, bool& valid) {
  const CodeCheck check = CheckCode(ToCp1252(text), today);
  valid = check.valid;
  AppendUtf8(out, check.code);
  if (!check.valid) {
    out += " non valido: ";
    AppendUtf8(out, check.error);
    return;
  }
  out += " valido";
  if (check.omocodic) out += ", omocodico (codice base " + check.baseCode + ")";
  out += "; sesso ";
  out += check.sex;
  out += "; nascita ";
  out += calc::BirthDateText(check);
  out += "; luogo ";
  out += check.place;
  const std::span<const int32_t> numbers = places.NumbersOf(check.place);
  if (numbers.empty()) {
    out += " non in archivio";
    return;
  }
  bool first = true;
  for (const int32_t n : numbers) {
    const std::string_view record = RecordAt(places, n);
    out += first ? " " : ", ";
    first = false;
    AppendUtf8(out, calc::WrittenName(record.substr(kNameAt, kNameLen)));
    const std::string_view prov = TrimBlanks(record.substr(kProvAt, kProvLen));
    const std::string_view status = StatusWord(record[kStatusAt]);
    const bool showStatus = !status.empty() && status != "in vigore";
    if (prov.empty() && !showStatus) continue;
    out += " (";
    AppendUtf8(out, prov);
    if (showStatus) {
      if (!prov.empty()) out += ", ";
      out += status;
    }
    out += ')';
  }
  const std::vector<calc::PlaceAtBirth> atBirth = calc::PlaceAtBirthDates(check, places);
  if (atBirth.empty()) return;
  out += "; luogo alla nascita: ";
  AppendUtf8(out, calc::PlaceAtBirthText(atBirth));
}

void CheckJson(const PlaceIndex& places, std::string_view text, const CivilDate& today,
               std::string& out, bool& valid) {
  const CodeCheck check = CheckCode(ToCp1252(text), today);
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
    for (const ComuneRecord& r : places.Lookup(check.place).records) {
      names.push_back({{"nome", Cp1252ToUtf8(calc::WrittenName(r.Name))},
                       {"provincia", Cp1252ToUtf8(TrimBlanks(r.Prov))},
                       {"stato", std::string(StatusWord(r.Status))}});
    }
    j["luogo"] = {{"codice", check.place}, {"nomi", names}};
    // For each year the code can mean; the key above is their verdict when they agree.
    const std::vector<calc::PlaceAtBirth> atBirth = calc::PlaceAtBirthDates(check, places);
    j["luogo_esistente_alla_nascita"] = Existence(calc::Overall(atBirth));
    nlohmann::ordered_json byYear = nlohmann::ordered_json::object();
    for (const calc::PlaceAtBirth& p : atBirth) {
      byYear[std::to_string(p.date.year)] = Existence(p.existed);
    }
    j["luogo_esistente_per_anno"] = byYear;
  } else {
    j["luogo"] = nullptr;
    j["luogo_esistente_alla_nascita"] = nullptr;
    j["luogo_esistente_per_anno"] = nullptr;
  }
  out += j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace zet::cli
