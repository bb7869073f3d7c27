#include "tools/places.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <tuple>

#include "archive/periods.h"
#include "archive/record.h"
#include "archive/writer.h"
#include "engine/fiscal_code.h"
#include "engine/text1252.h"

namespace zet {
namespace {

// Latin letters that Windows-1252 lacks (U+0100..U+017F, and the comma-below letters of
// U+0218..U+021B), each with the plain letter that stands for it: SOVODNJE OB SOČI is stored
// as SOVODNJE OB SOCI.
constexpr std::string_view kLatinExtendedA =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOo"
    "RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
constexpr std::string_view kCommaBelow = "SsTt";

std::optional<char> BaseLetterOf(std::string_view utf8) {
  if (utf8.size() != 2) return std::nullopt;
  const auto lead = static_cast<unsigned char>(utf8[0]);
  const auto next = static_cast<unsigned char>(utf8[1]);
  if ((lead & 0xE0) != 0xC0 || (next & 0xC0) != 0x80) return std::nullopt;
  const unsigned cp = ((lead & 0x1Fu) << 6) | (next & 0x3Fu);
  if (cp >= 0x100 && cp < 0x100 + kLatinExtendedA.size()) return kLatinExtendedA[cp - 0x100];
  if (cp >= 0x218 && cp < 0x218 + kCommaBelow.size()) return kCommaBelow[cp - 0x218];
  return std::nullopt;
}

struct CsvRow {
  int line = 0;
  std::vector<std::string> fields;
};

// Comma-separated, fields optionally in double quotes (a quote inside doubled), LF or CRLF.
// Empty lines are skipped.
std::vector<CsvRow> ParseCsv(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<CsvRow> rows;
  int line = 1;
  std::size_t i = 0;
  const auto atLineEnd = [&] {
    return i >= text.size() || text[i] == '\n' || text.substr(i).starts_with("\r\n");
  };
  while (i < text.size()) {
    if (atLineEnd()) {  // an empty line
      i += text[i] == '\r' ? 2 : 1;
      ++line;
      continue;
    }
    CsvRow row{line, {}};
    for (;;) {
      std::string field;
      if (i < text.size() && text[i] == '"') {
        ++i;
        for (;;) {
          if (i >= text.size()) throw PlaceListError(row.line, "a quoted field is never closed");
          const char c = text[i++];
          if (c == '"') {
            if (i < text.size() && text[i] == '"') {
              field += '"';
              ++i;
              continue;
            }
            break;
          }
          if (c == '\n') ++line;
          field += c;
        }
        if (!atLineEnd() && text[i] != ',') {
          throw PlaceListError(line, "text follows a closing quote");
        }
      } else {
        while (!atLineEnd() && text[i] != ',') {
          if (text[i] == '"') throw PlaceListError(line, "a quote inside an unquoted field");
          if (text[i] == '\r') throw PlaceListError(line, "a carriage return without a line feed");
          field += text[i++];
        }
      }
      row.fields.push_back(std::move(field));
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      if (i < text.size()) i += text[i] == '\r' ? 2 : 1;
      ++line;
      break;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsIsoDate(std::string_view s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  for (const std::size_t k : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!IsDigit(s[k])) return false;
  }
  return true;
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Places refer to the columns by name, so their order in the file is free.
struct Columns {
  std::size_t count = 0;
  std::size_t code = 0, name = 0, province = 0, cap = 0, status = 0;
  std::optional<std::size_t> validFrom, validTo;
};

Columns FindColumns(const CsvRow& header) {
  Columns c;
  c.count = header.fields.size();
  const auto find = [&](std::string_view name) -> std::optional<std::size_t> {
    const auto it = std::find(header.fields.begin(), header.fields.end(), name);
    if (it == header.fields.end()) return std::nullopt;
    return static_cast<std::size_t>(it - header.fields.begin());
  };
  const auto need = [&](std::string_view name) {
    const auto at = find(name);
    if (!at) throw PlaceListError(header.line, "no column named " + Quoted(name));
    return *at;
  };
  c.code = need("code");
  c.name = need("name");
  c.province = need("province");
  c.cap = need("cap");
  c.status = need("status");
  c.validFrom = find("valid_from");
  c.validTo = find("valid_to");
  return c;
}

Place PlaceOf(const CsvRow& row, const Columns& columns) {
  if (row.fields.size() != columns.count) {
    throw PlaceListError(row.line, std::to_string(row.fields.size()) +
                                       " fields where the list has " +
                                       std::to_string(columns.count) + " columns");
  }
  const std::string& code = row.fields[columns.code];
  const std::string& name = row.fields[columns.name];
  const std::string& province = row.fields[columns.province];
  const std::string& cap = row.fields[columns.cap];
  const std::string& status = row.fields[columns.status];
  const auto fail = [&](const std::string& what) { throw PlaceListError(row.line, what); };

  if (code.size() != 4 || !IsUpper(code[0]) || !IsDigit(code[1]) || !IsDigit(code[2]) ||
      !IsDigit(code[3])) {
    fail("place code " + Quoted(code) + " is not a capital letter and three digits");
  }
  if (!province.empty() &&
      (province.size() != 2 || !IsUpper(province[0]) || !IsUpper(province[1]))) {
    fail("province " + Quoted(province) + " is neither two capital letters nor empty");
  }
  if (cap.size() != 5 || !(std::all_of(cap.begin(), cap.end(), IsDigit) || cap == "     ")) {
    fail("postal code " + Quoted(cap) + " is not five digits or five blanks");
  }
  if (status.size() != 1 || StatusOf(status[0]) == PlaceStatus::Unknown) {
    fail("status " + Quoted(status) + " is none of # c a b d e");
  }

  std::string stored;
  try {
    stored = StoredName(name);
  } catch (const std::invalid_argument& e) {
    fail("name " + Quoted(name) + ": " + e.what());
  }
  if (stored.empty() || !IsUpper(stored[0])) {
    fail("name " + Quoted(name) + " is stored as " + Quoted(Cp1252ToUtf8(stored)) +
         ", which does not begin with a letter A-Z");
  }
  if (stored.size() > static_cast<std::size_t>(kNameLen)) {
    fail("name " + Quoted(name) + " is stored as " + Quoted(Cp1252ToUtf8(stored)) + ", " +
         std::to_string(stored.size()) + " characters where the archive holds 50");
  }

  Place place;
  place.line = row.line;
  place.record.Code = code;
  place.record.Cap = cap;
  place.record.Prov = province.empty() ? "  " : province;
  place.record.Status = status[0];
  place.record.Name = stored;
  place.record.Name.resize(static_cast<std::size_t>(kNameLen), ' ');
  if (columns.validFrom) place.validFrom = row.fields[*columns.validFrom];
  if (columns.validTo) place.validTo = row.fields[*columns.validTo];
  // A date the archive cannot hold would silently become "unknown" and change a judgement.
  for (const auto& [column, date] :
       {std::pair{"valid_from", &place.validFrom}, std::pair{"valid_to", &place.validTo}}) {
    if (!date->empty() && !IsoDate(*date)) fail(std::string(column) + " " + Quoted(*date) +
                                                " is not a date YYYY-MM-DD");
  }
  if (!place.validFrom.empty() && !place.validTo.empty() && place.validTo < place.validFrom) {
    fail("valid_to " + place.validTo + " is before valid_from " + place.validFrom);
  }
  return place;
}

}  // namespace

std::string StoredName(std::string_view utf8Name) {
  std::string text;
  std::size_t i = 0;
  while (i < utf8Name.size()) {
    const auto lead = static_cast<unsigned char>(utf8Name[i]);
    std::size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    len = std::min(len, utf8Name.size() - i);
    const std::string_view character = utf8Name.substr(i, len);
    i += len;
    if (lead < 0x80) {
      text += character;
      continue;
    }
    std::string single = Utf8ToCp1252(character);
    if (single == "?") {
      if (const std::optional<char> base = BaseLetterOf(character)) single = std::string(1, *base);
    }
    if (single.size() != 1 || single == "?") {
      throw std::invalid_argument(
          Quoted(character) +
          " is not UTF-8, or a character with neither a Windows-1252 form nor a "
          "plain Latin letter to stand for it");
    }
    text += single;
  }
  return FoldAccents(UpperText(text));
}

std::vector<Place> ReadPlaces(std::string_view csv) {
  const std::vector<CsvRow> rows = ParseCsv(csv);
  if (rows.empty()) throw PlaceListError(1, "the list is empty, not even column names");
  const Columns columns = FindColumns(rows.front());
  std::vector<Place> places;
  places.reserve(rows.size() - 1);
  for (std::size_t k = 1; k < rows.size(); ++k) {
    if (places.size() == kMaxRecords) {
      throw PlaceListError(rows[k].line, "more places than a 16-bit letter index can address (" +
                                             std::to_string(kMaxRecords) + ")");
    }
    places.push_back(PlaceOf(rows[k], columns));
  }
  return places;
}

std::string BuildComuniArchive(std::string_view csv) {
  std::vector<Place> places = ReadPlaces(csv);
  // Stable, so that equal keys keep the order of the list and the same list gives the same file.
  std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    return std::tie(a.record.Name, a.record.Prov, a.record.Code) <
           std::tie(b.record.Name, b.record.Prov, b.record.Code);
  });
  std::string latest;
  std::vector<ComuneRecord> records;
  std::vector<Period> periods;
  records.reserve(places.size());
  periods.reserve(places.size());
  for (const Place& place : places) {
    for (const std::string* date : {&place.validFrom, &place.validTo}) {
      if (IsIsoDate(*date)) latest = std::max(latest, *date);
    }
    records.push_back(place.record);
    periods.push_back({IsoDate(place.validFrom), IsoDate(place.validTo)});
  }
  std::string reserved = "RECORDS " + std::to_string(records.size());
  if (!latest.empty()) reserved += " DATA " + latest;
  // Sorted by Name, the records are already in their letter groups, so the periods follow the
  // records' order in the file.
  return WriteArchive(records, reserved) + PeriodSection(periods);
}

}  // namespace zet
