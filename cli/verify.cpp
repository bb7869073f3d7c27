/*
 * Checks a UTF-8 text as a code with the engine and appends the outcome to a caller's string,
 * either as one line or as one JSON object. Both forms convert the text to Windows-1252 for
 * CheckCode, set valid before writing anything, and read the place's names, province and status
 * straight from the archive image by record number through PlaceIndex. Windows-1252 is turned into
 * UTF-8 only when a byte lies outside ASCII. The per-year existence of the place comes from
 * calc::PlaceAtBirthDates.
 */
#include "cli/verify.h"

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
    // Any byte from 0x80 up means the text needs converting; an empty text counts as ASCII.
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

// A stored name as written; most hold no mark to turn back into an accent or apostrophe.
void AppendName(std::string& out, std::string_view stored) {
  // Only names holding a backquote or apostrophe go through calc::WrittenName; the rest are only
  // trimmed.
  if (stored.find_first_of("`'") == std::string_view::npos) {
    AppendUtf8(out, TrimBlanks(stored));
  } else {
    AppendUtf8(out, calc::WrittenName(stored));
  }
}

// Record numbers start at 1: number n begins at byte (n-1)*kRecordSize of the image.
std::string_view RecordAt(const PlaceIndex& places, int number) {
  return std::string_view(places.image().bytes)
      .substr(static_cast<std::size_t>(number - 1) * kRecordSize, kRecordSize);
}

}  // namespace

void CheckLine(const PlaceIndex& places, std::string_view text, const CivilDate& today,
               std::string& out, bool& valid) {
  const CodeCheck check = CheckCode(ToCp1252(text), today);
  // Set before any early return, so the caller has the verdict for invalid codes as well.
  valid = check.valid;
  AppendUtf8(out, check.code);
  if (!check.valid) {
    out += " non valido: ";
    AppendUtf8(out, check.error);
    return;
  }
  out += " valido";
  // baseCode holds only letters and digits at this point, so it is appended without conversion.
  if (check.omocodic) out += ", omocodico (codice base " + check.baseCode + ")";
  out += "; sesso ";
  out += check.sex;
  out += "; nascita ";
  out += calc::BirthDateText(check);
  out += "; luogo ";
  out += check.place;
  const std::span<const int32_t> numbers = places.NumbersOf(check.place);
  // A place code with no record ends the line here, with no per-birth part.
  if (numbers.empty()) {
    out += " non in archivio";
    return;
  }
  bool first = true;
  for (const int32_t n : numbers) {
    const std::string_view record = RecordAt(places, n);
    out += first ? " " : ", ";
    first = false;
    AppendName(out, record.substr(kNameAt, kNameLen));
    const std::string_view prov = TrimBlanks(record.substr(kProvAt, kProvLen));
    const std::string_view status = StatusWord(record[kStatusAt]);
    // An empty status or "in vigore" is not shown, so "ROMA (RM)" carries no status, while a
    // record with no province and a shown status gets only the status in parentheses.
    const bool showStatus = !status.empty() && status != "in vigore";
    // Nothing to put in parentheses: the name stands alone.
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
  // Without per-birth results the line ends after the names.
  if (atBirth.empty()) return;
  out += "; luogo alla nascita: ";
  AppendUtf8(out, calc::PlaceAtBirthText(atBirth));
}

namespace {

// A JSON string as nlohmann's dump writes it: quotes, backslash and control characters escaped,
// the rest as it is (the text is UTF-8 already).
void JsonString(std::string& out, std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20) {
          out += "\\u00";
          out += kHex[u >> 4];
          out += kHex[u & 15];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void JsonCp1252(std::string& out, std::string_view cp1252) {
  if (Ascii(cp1252)) {
    JsonString(out, cp1252);
  } else {
    JsonString(out, Cp1252ToUtf8(cp1252));
  }
}

void JsonExisted(std::string& out, Existed existed) {
  switch (existed) {
    case Existed::Yes: out += "true"; return;
    case Existed::No: out += "false"; return;
    // Unknown, like any value not listed, is written as null.
    case Existed::Unknown: break;
  }
  out += "null";
}

}  // namespace

// Written field by field, as the object nlohmann would dump: a code costs no document of its own.
void CheckJson(const PlaceIndex& places, std::string_view text, const CivilDate& today,
               std::string& out, bool& valid) {
  const CodeCheck check = CheckCode(ToCp1252(text), today);
  valid = check.valid;
  // Sex, omocodia, base code, date and place are filled only for a decoded code; otherwise each is
  // written as null.
  const bool d = check.decoded;
  out += "{\"codice\":";
  JsonCp1252(out, check.code);
  out += check.valid ? ",\"valido\":true,\"errore\":" : ",\"valido\":false,\"errore\":";
  if (check.valid) {
    out += "null";
  } else {
    JsonCp1252(out, check.error);
  }
  out += ",\"controllo_atteso\":";
  // A zero expectedCheck is written as null.
  if (check.expectedCheck) {
    JsonCp1252(out, std::string_view(&check.expectedCheck, 1));
  } else {
    out += "null";
  }
  out += ",\"omocodico\":";
  out += !d ? "null" : check.omocodic ? "true" : "false";
  out += ",\"codice_base\":";
  if (d) {
    JsonCp1252(out, check.baseCode);
  } else {
    out += "null";
  }
  out += ",\"sesso\":";
  if (d) {
    JsonCp1252(out, std::string_view(&check.sex, 1));
  } else {
    out += "null";
  }
  // The year is the code's two-digit field, 80 rather than a full year.
  for (const auto& [key, value] : {std::pair<const char*, int>{",\"giorno\":", check.day},
                                   {",\"mese\":", check.month},
                                   {",\"anno\":", check.year}}) {
    out += key;
    out += d ? std::to_string(value) : "null";
  }
  // Undecoded: the place keys are all null and the object is closed here.
  if (!d) {
    out += ",\"luogo\":null,\"luogo_esistente_alla_nascita\":null,"
           "\"luogo_esistente_per_anno\":null}";
    return;
  }
  out += ",\"luogo\":{\"codice\":";
  JsonCp1252(out, check.place);
  out += ",\"nomi\":[";
  bool first = true;
  // One object per archive record for the place code; the array stays empty when there are none.
  for (const int32_t n : places.NumbersOf(check.place)) {
    const std::string_view record = RecordAt(places, n);
    out += first ? "{\"nome\":" : ",{\"nome\":";
    first = false;
    const std::string_view stored = record.substr(kNameAt, kNameLen);
    if (stored.find_first_of("`'") == std::string_view::npos) {
      JsonCp1252(out, TrimBlanks(stored));
    } else {
      JsonCp1252(out, calc::WrittenName(stored));
    }
    out += ",\"provincia\":";
    JsonCp1252(out, TrimBlanks(record.substr(kProvAt, kProvLen)));
    out += ",\"stato\":";
    JsonString(out, StatusWord(record[kStatusAt]));
    out += '}';
  }
  out += "]}";
  // For each year the code can mean; the key before is their verdict when they agree.
  const std::vector<calc::PlaceAtBirth> atBirth = calc::PlaceAtBirthDates(check, places);
  out += ",\"luogo_esistente_alla_nascita\":";
  JsonExisted(out, calc::Overall(atBirth));
  out += ",\"luogo_esistente_per_anno\":{";
  first = true;
  for (const calc::PlaceAtBirth& p : atBirth) {
    out += first ? "\"" : ",\"";
    first = false;
    // Keys are the years of the per-birth results, in their order, each mapped to true, false or
    // null.
    out += std::to_string(p.date.year);
    out += "\":";
    JsonExisted(out, p.existed);
  }
  out += "}}";
}

}  // namespace zet::cli
