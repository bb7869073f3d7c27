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
#include "lists/csv.h"

namespace zet {
namespace {


struct CsvRow {
  int line = 0;
  std::vector<std::string> fields;
};

// Comma-separated, fields optionally in double quotes (a quote inside doubled), LF or CRLF,
// read by the program's one CSV reader in its strict form. Empty lines are skipped.
std::vector<CsvRow> ParseCsv(std::string_view text) {
  std::size_t at = 0;
  lists::CsvReader reader(
      [&](char* buffer, std::size_t size) {
        const std::size_t n = std::min(size, text.size() - at);
        text.copy(buffer, n, at);
        at += n;
        return n;
      },
      ',');
  std::vector<CsvRow> rows;
  std::vector<std::string> fields;
  int line = 1;
  bool more = reader.ReadHeader(fields);
  while (more) {
    switch (reader.fault()) {
      case lists::CsvFault::None: break;
      case lists::CsvFault::UnclosedQuote:
        throw PlaceListError(line, "a quoted field is never closed");
      case lists::CsvFault::TextAfterQuote:
        throw PlaceListError(line, "text follows a closing quote");
      case lists::CsvFault::QuoteInField:
        throw PlaceListError(line, "a quote inside an unquoted field");
      case lists::CsvFault::BareCarriageReturn:
        throw PlaceListError(line, "a carriage return without a line feed");
    }
    if (!reader.emptyLine()) rows.push_back({line, fields});
    line = static_cast<int>(reader.linesDone()) + 1;
    more = reader.ReadRecord(fields);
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
  place.name = name;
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
  bool unmapped = false;
  const std::string text = TypedToCp1252(utf8Name, &unmapped);
  if (unmapped) {
    throw std::invalid_argument(
        "it is not UTF-8, or holds a character with neither a Windows-1252 form nor a plain Latin "
        "letter to stand for it");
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

std::vector<Origin> ReadMergers(std::string_view csv) {
  const std::vector<CsvRow> rows = ParseCsv(csv);
  std::vector<Origin> mergers;
  for (std::size_t k = 1; k < rows.size(); ++k) {
    const std::vector<std::string>& f = rows[k].fields;
    const std::optional<CivilDate> from = f.size() == 3 ? IsoDate(f[1]) : std::nullopt;
    if (!from || f[0].size() != 4) {
      throw PlaceListError(rows[k].line, "a merger is: code,valid_from,codes formed from");
    }
    Origin o{f[0], *from, {}};
    for (std::string_view rest = f[2]; !(rest = TrimBlanks(rest)).empty();) {
      const std::size_t end = std::min(rest.find(' '), rest.size());
      o.formedFrom.emplace_back(rest.substr(0, end));
      rest.remove_prefix(end);
    }
    mergers.push_back(std::move(o));
  }
  return mergers;
}

std::string BuildComuniArchive(std::string_view csv, std::string_view mergersCsv) {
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
  std::string archive = WriteArchive(records, reserved) + PeriodSection(periods);
  if (!mergersCsv.empty()) archive += OriginSection(ReadMergers(mergersCsv));
  return archive;
}

}  // namespace zet
