/*
 * Turns the fields of a place list into checked archive records, writes a set of places as archive
 * bytes, and reads places back out of an archive image. CheckedPlace checks each field's format,
 * stores the name through StoredName and keeps the record at fixed widths. ArchiveOf sorts such
 * places, writes their records and periods, and stamps Reserved with the count and the latest
 * date. PlacesOf reads every record the letter index covers, and StampOf parses what ArchiveOf
 * puts in Reserved.
 */
#include "archive/places.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <tuple>

#include "archive/periods.h"
#include "archive/record.h"
#include "archive/writer.h"
#include "archive/written_name.h"
#include "engine/fiscal_code.h"
#include "engine/text1252.h"

namespace zet {
namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Empty for no date; otherwise zero-padded, so year 987, month 3, day 5 gives 0987-03-05.
std::string IsoOf(const std::optional<CivilDate>& date) {
  if (!date) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date->year, date->month, date->day);
  return text;
}

}  // namespace

std::string StoredName(std::string_view utf8Name) {
  bool unmapped = false;
  const std::string text = TypedToCp1252(utf8Name, &unmapped);
  // The conversion reports a character it cannot map rather than throwing; this throw turns that
  // report into the error CheckedPlace catches for the name.
  if (unmapped) {
    throw std::invalid_argument(
        "it is not UTF-8, or holds a character with neither a Windows-1252 form nor a plain Latin "
        "letter to stand for it");
  }
  return FoldAccents(UpperText(text));
}

// Each check throws through fail, so later steps run only on fields that passed. The name is
// checked in its stored form, since that is what the record and the sort key hold.
Place CheckedPlace(int line, const PlaceFields& f) {
  const auto fail = [&](const std::string& what) { throw PlaceListError(line, what); };
  const std::string_view code = f.code, province = f.province, cap = f.cap, status = f.status;
  if (code.size() != 4 || !IsUpper(code[0]) || !IsDigit(code[1]) || !IsDigit(code[2]) ||
      !IsDigit(code[3])) {
    fail("place code " + Quoted(code) + " is not a capital letter and three digits");
  }
  if (!province.empty() &&
      (province.size() != 2 || !IsUpper(province[0]) || !IsUpper(province[1]))) {
    fail("province " + Quoted(province) + " is neither two capital letters nor empty");
  }
  // Five digits such as 10011 pass, and so do exactly five blanks; four digits, or four digits and
  // a blank, fail.
  if (cap.size() != 5 || !(std::all_of(cap.begin(), cap.end(), IsDigit) || cap == "     ")) {
    fail("postal code " + Quoted(cap) + " is not five digits or five blanks");
  }
  if (status.size() != 1 || StatusOf(status[0]) == PlaceStatus::Unknown) {
    fail("status " + Quoted(status) + " is none of # c a b d e");
  }

  std::string stored;
  try {
    stored = StoredName(f.name);
  } catch (const std::invalid_argument& e) {
    fail("name " + Quoted(f.name) + ": " + e.what());
  }
  // A name that folds to nothing, or starts with a non-letter, would have no letter group in
  // WriteArchive.
  if (stored.empty() || !IsUpper(stored[0])) {
    fail("name " + Quoted(f.name) + " is stored as " + Quoted(Cp1252ToUtf8(stored)) +
         ", which does not begin with a letter A-Z");
  }
  // Measured after conversion, so the limit counts stored Windows-1252 bytes, not the UTF-8 bytes
  // of the typed name.
  if (stored.size() > static_cast<std::size_t>(kNameLen)) {
    fail("name " + Quoted(f.name) + " is stored as " + Quoted(Cp1252ToUtf8(stored)) + ", " +
         std::to_string(stored.size()) + " characters where the archive holds 50");
  }

  Place place;
  place.line = line;
  place.name = std::string(f.name);
  place.record.Code = std::string(code);
  place.record.Cap = std::string(cap);
  // An empty province, as for a foreign state, is kept as two blanks, the field's full width.
  place.record.Prov = province.empty() ? "  " : std::string(province);
  place.record.Status = status[0];
  place.record.Name = stored;
  // Blank-padded to kNameLen, so Name sorts in ArchiveOf exactly as the file holds it.
  place.record.Name.resize(static_cast<std::size_t>(kNameLen), ' ');
  place.validFrom = std::string(f.validFrom);
  place.validTo = std::string(f.validTo);
  // A date the archive cannot hold would silently become "unknown" and change a judgement.
  for (const auto& [column, date] :
       {std::pair{"valid_from", &place.validFrom}, std::pair{"valid_to", &place.validTo}}) {
    if (!date->empty() && !IsoDate(*date)) {
      fail(std::string(column) + " " + Quoted(*date) + " is not a date YYYY-MM-DD");
    }
  }
  // ISO dates compare as strings in date order, e.g. 2020-01-01 < 2020-12-31; an open end on
  // either side skips the check.
  if (!place.validFrom.empty() && !place.validTo.empty() && place.validTo < place.validFrom) {
    fail("valid_to " + place.validTo + " is before valid_from " + place.validFrom);
  }
  return place;
}

std::string ArchiveOf(std::vector<Place> places) {
  // kMaxRecords is INT16_MAX - 3 = 32764. Records 3 to 32766 leave the end marker at 32767, the
  // last value a signed slot holds. The place reported is the first one past that limit.
  if (places.size() > kMaxRecords) {
    throw PlaceListError(places[kMaxRecords].line,
                         "more places than a 16-bit letter index can address (" +
                             std::to_string(kMaxRecords) + ")");
  }
  // Stable, so that equal keys keep the order of the list and the same list gives the same file.
  std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    return std::tie(a.record.Name, a.record.Prov, a.record.Code) <
           std::tie(b.record.Name, b.record.Prov, b.record.Code);
  });
  // latest takes the largest date in string order, which is date order for ISO dates. It stays
  // empty, and Reserved then has no DATA part, when no place has a readable date.
  std::string latest;
  std::vector<ComuneRecord> records;
  std::vector<Period> periods;
  records.reserve(places.size());
  periods.reserve(places.size());
  for (const Place& place : places) {
    for (const std::string* date : {&place.validFrom, &place.validTo}) {
      if (IsoDate(*date)) latest = std::max(latest, *date);
    }
    records.push_back(place.record);
    // One period per record, in the same sorted order.
    periods.push_back({IsoDate(place.validFrom), IsoDate(place.validTo)});
  }
  std::string reserved = "RECORDS " + std::to_string(records.size());
  if (!latest.empty()) reserved += " DATA " + latest;
  // Sorted by Name, the records are already in their letter groups, so the periods follow the
  // records' order in the file.
  return WriteArchive(records, reserved) + PeriodSection(periods);
}

std::optional<std::vector<Place>> PlacesOf(const ArchiveImage& image) {
  const int first = kFirstRecord;
  // Record numbers run from kFirstRecord up to the end marker in slot 26, excluded. A place's line
  // holds its record number here, not a line of a list.
  const int end = image.header.LetterIndex[26];
  std::vector<int> numbers;
  for (int n = first; n < end; ++n) numbers.push_back(n);
  const PeriodsRead periods = ReadPeriods(image, numbers);
  // A failed periods read or a record that cannot be fetched makes the whole result nullopt; no
  // partial list is returned.
  if (periods.error) return std::nullopt;
  std::vector<Place> places;
  places.reserve(numbers.size());
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    const std::optional<ComuneRecord> record = FetchComune(image, numbers[k]);
    if (!record) return std::nullopt;
    Place place;
    place.line = numbers[k];
    place.record = *record;
    place.name = Cp1252ToUtf8(WrittenName(record->Name));
    // Without a periods section, both dates stay empty.
    if (periods.present) {
      place.validFrom = IsoOf(periods.periods[k].from);
      place.validTo = IsoOf(periods.periods[k].to);
    }
    places.push_back(std::move(place));
  }
  return places;
}

// "RECORDS 7904" gives count 7904. Digits stop at the first non-digit, and a missing or malformed
// part keeps its default.
ArchiveStamp StampOf(const ArchiveHeader& header) {
  ArchiveStamp stamp;
  const std::string& reserved = header.Reserved;
  if (reserved.rfind("RECORDS ", 0) == 0) {
    std::size_t at = 8;
    while (at < reserved.size() && IsDigit(reserved[at])) {
      stamp.count = stamp.count * 10 + static_cast<std::size_t>(reserved[at++] - '0');
    }
  }
  // The date is the ten characters after " DATA ", taken only when they read as an ISO date.
  const std::size_t data = reserved.find(" DATA ");
  if (data != std::string::npos && IsoDate(std::string_view(reserved).substr(data + 6, 10))) {
    stamp.date = reserved.substr(data + 6, 10);
  }
  return stamp;
}

}  // namespace zet
