/*
 * Turns the place list and an optional merger list into the archive's bytes. ParseCsv reads
 * records along with the line each starts on. ReadPlaces takes the first record as column names,
 * maps them through FindColumns and checks each later record into a Place via PlaceOf. ReadMergers
 * reads each later record as a code, a date and blank-separated codes. BuildComuniArchive joins
 * ArchiveOf of the places with OriginSection of the mergers. Every fault is thrown as
 * PlaceListError with its line in the file.
 */
#include "tools/places.h"

#include <algorithm>
#include <optional>

#include "archive/periods.h"
#include "archive/writer.h"
#include "engine/text1252.h"
#include "lists/csv.h"

namespace zet {
namespace {


struct CsvRow {
  // The 1-based line the record starts on, so errors point into the file.
  int line = 0;
  std::vector<std::string> fields;
};

// Comma-separated, fields optionally in double quotes (a quote inside doubled), LF or CRLF,
// read by the program's one CSV reader in its strict form. Empty lines are skipped.
std::vector<CsvRow> ParseCsv(std::string_view text) {
  std::size_t at = 0;
  // The reader pulls text through this callback, which copies at most `size` bytes from where the
  // last call stopped and returns 0 at the end. For example, 10 bytes read with size 8 give 8,
  // then 2, then 0.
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
  // The header comes back as the first row; if no header is read, the result is empty.
  bool more = reader.ReadHeader(fields) == lists::HeaderRead::Read;
  while (more) {
    // The fault is checked before the record is kept, so a malformed record never becomes a row.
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
    // Empty lines make no row but still count in linesDone, so later line numbers stay right.
    if (!reader.emptyLine()) rows.push_back({line, fields});
    line = static_cast<int>(reader.linesDone()) + 1;
    more = reader.ReadRecord(fields);
  }
  return rows;
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Places refer to the columns by name, so their order in the file is free.
struct Columns {
  std::size_t count = 0;
  std::size_t code = 0, name = 0, province = 0, cap = 0, status = 0;
  // Optional columns; when they are absent, PlaceOf passes an empty view for them.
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
  // A missing column throws at the header's line; a duplicated name resolves to its first
  // occurrence.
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
  // Each row must have exactly as many fields as the header, which keeps every column index in
  // range.
  if (row.fields.size() != columns.count) {
    throw PlaceListError(row.line, std::to_string(row.fields.size()) +
                                       " fields where the list has " +
                                       std::to_string(columns.count) + " columns");
  }
  const auto field = [&](std::optional<std::size_t> at) -> std::string_view {
    return at ? std::string_view(row.fields[*at]) : std::string_view();
  };
  return CheckedPlace(row.line, {row.fields[columns.code], row.fields[columns.name],
                                 row.fields[columns.province], row.fields[columns.cap],
                                 row.fields[columns.status], field(columns.validFrom),
                                 field(columns.validTo)});
}

}  // namespace

std::vector<Place> ReadPlaces(std::string_view csv) {
  const std::vector<CsvRow> rows = ParseCsv(csv);
  if (rows.empty()) throw PlaceListError(1, "the list is empty, not even column names");
  const Columns columns = FindColumns(rows.front());
  std::vector<Place> places;
  places.reserve(rows.size() - 1);
  for (std::size_t k = 1; k < rows.size(); ++k) {
    // Checked before adding, so exactly kMaxRecords places are accepted and the next row fails at
    // its own line.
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
  // The first row is skipped unread as a header; an empty text gives no mergers.
  for (std::size_t k = 1; k < rows.size(); ++k) {
    const std::vector<std::string>& f = rows[k].fields;
    const std::optional<CivilDate> from = f.size() == 3 ? IsoDate(f[1]) : std::nullopt;
    // A merger needs exactly three fields, a date that IsoDate accepts and a code of four
    // characters.
    if (!from || f[0].size() != 4) {
      throw PlaceListError(rows[k].line, "a merger is: code,valid_from,codes formed from");
    }
    Origin o{f[0], *from, {}};
    // Each pass trims the rest, takes up to the next space or the end, and drops that code. For
    // example, "A001 B002" gives "A001", then "B002", then stops.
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
  std::string archive = ArchiveOf(ReadPlaces(csv));
  // Only text that is empty skips the section; a merger file holding just a header still appends
  // OriginSection of an empty list.
  if (!mergersCsv.empty()) archive += OriginSection(ReadMergers(mergersCsv));
  return archive;
}

}  // namespace zet
