/*
 * Reads, writes and judges the period section that follows an archive's records, where each record
 * has a first and a last day stored as two eight-character fields. An entry is found by record
 * number alone: entry n lies (n − kFirstRecord) × 16 bytes past the tag block, which SectionAt
 * places at the letter index's end slot. ReadPeriods works on an ArchiveImage already in memory,
 * or on the file, where it reads the header and then only the span of entries asked for. Both
 * report no section (no tag), damage (entries cut short or a number out of range) or a system
 * error.
 */
#include "archive/periods.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "archive/readonly_file.h"
#include "archive/record.h"

namespace zet {
namespace {


bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int Number(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

// Only ranges are checked, not month lengths: 20230231 is accepted.
bool Plausible(const CivilDate& d) {
  return d.year > 0 && d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31;
}

// Eight digits "YYYYMMDD"; anything else (the blanks of an unknown day) is no date.
std::optional<CivilDate> DateOf(std::string_view eight) {
  if (eight.size() != 8 || !std::all_of(eight.begin(), eight.end(), IsDigit)) return std::nullopt;
  const CivilDate d{Number(eight.substr(0, 4)), Number(eight.substr(4, 2)),
                    Number(eight.substr(6, 2))};
  if (!Plausible(d)) return std::nullopt;
  return d;
}

void PutDate(std::string& out, const std::optional<CivilDate>& date) {
  // A year above 9999 would need five digits, so it is written as blanks like an unknown day, and
  // every entry stays exactly 16 bytes.
  if (!date || !Plausible(*date) || date->year > 9999) {
    out.append(8, ' ');
    return;
  }
  char digits[9];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d", date->year, date->month, date->day);
  out.append(digits, 8);
}

Period PeriodFrom(const char* entry) {
  return {DateOf(std::string_view(entry, 8)), DateOf(std::string_view(entry + 8, 8))};
}

// Equal dates are not Before, so ExistedOn counts a period's own first and last days as inside it.
bool Before(const CivilDate& a, const CivilDate& b) {
  if (a.year != b.year) return a.year < b.year;
  if (a.month != b.month) return a.month < b.month;
  return a.day < b.day;
}

// Where the section of an archive whose letter index ends at `end` begins, and how many entries
// it holds.
long long SectionAt(const ArchiveHeader& header) {
  return detail::RecordOffset(header.LetterIndex[26]);
}
// Records kFirstRecord up to the end marker minus one each own an entry; an index ending below the
// first record gives zero, not a negative count.
int EntryCount(const ArchiveHeader& header) {
  return std::max(0, header.LetterIndex[26] - kFirstRecord);
}

// Each asked number needs its own entry, so one outside makes ReadPeriods report damage instead of
// reading past the section; empty numbers pass.
bool Covered(const std::vector<int>& numbers, int count) {
  return std::all_of(numbers.begin(), numbers.end(),
                     [count](int n) { return n >= kFirstRecord && n < kFirstRecord + count; });
}

}  // namespace

// The tag must fill the whole block, "ZET PERIODI" plus 51 blanks; a block cut short by the file's
// end is never a tag.
bool IsPeriodTag(std::string_view block) {
  if (block.size() < static_cast<std::size_t>(kRecordSize)) return false;
  std::string expected(kPeriodTag);
  expected.resize(kRecordSize, ' ');
  return block.substr(0, kRecordSize) == expected;
}

std::string PeriodSection(const std::vector<Period>& periods) {
  std::string out(kPeriodTag);
  out.resize(kRecordSize, ' ');
  out.reserve(out.size() + periods.size() * kPeriodEntrySize);
  for (const Period& p : periods) {
    PutDate(out, p.from);
    PutDate(out, p.to);
  }
  return out;
}

std::optional<CivilDate> IsoDate(std::string_view text) {
  // Only "YYYY-MM-DD" is accepted: "1924-11-14" gives 14 November 1924, while "1924-1-14" gives
  // nothing.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  std::string eight;
  eight += text.substr(0, 4);
  eight += text.substr(5, 2);
  eight += text.substr(8, 2);
  return DateOf(eight);
}

// A known bound the date falls outside gives No first. Take a period from 2000-01-01 with no last
// day. On 2010-05-01, status '#' gives Yes and 'a' gives Unknown; on 1990-01-01 both give No.
Existed ExistedOn(const Period& period, char status, const CivilDate& date) {
  if (period.from && Before(date, *period.from)) return Existed::No;
  if (period.to && Before(*period.to, date)) return Existed::No;
  if (!period.from) return Existed::Unknown;
  if (period.to || StatusOf(status) == PlaceStatus::InForce) return Existed::Yes;
  return Existed::Unknown;
}

PeriodsRead ReadPeriods(const ArchiveImage& image, const std::vector<int>& numbers) {
  PeriodsRead result;
  const long long at = SectionAt(image.header);
  const int count = EntryCount(image.header);
  const std::string_view bytes = image.bytes;
  // A section start at or past the end, or a block that is not the tag, means no periods: present
  // stays false and no error is set.
  if (at < 0 || static_cast<std::size_t>(at) >= bytes.size() ||
      !IsPeriodTag(bytes.substr(static_cast<std::size_t>(at)))) {
    return result;
  }
  const std::size_t entries = static_cast<std::size_t>(at) + kRecordSize;
  if (bytes.size() < entries + static_cast<std::size_t>(count) * kPeriodEntrySize ||
      !Covered(numbers, count)) {
    result.error = ArchiveError::Damaged();
    return result;
  }
  result.present = true;
  result.periods.reserve(numbers.size());
  for (const int n : numbers) {
    result.periods.push_back(PeriodFrom(
        bytes.data() + entries + static_cast<std::size_t>(n - kFirstRecord) * kPeriodEntrySize));
  }
  return result;
}

PeriodsRead ReadPeriods(const std::string& archivePath, const std::vector<int>& numbers) {
  PeriodsRead result;
  const detail::ReadOnlyFile file(archivePath);
  if (!file.ok()) {
    result.error = detail::ErrorOf(file.error());
    return result;
  }
  char raw[kHeaderSize];
  const ssize_t got = file.ReadAt(raw, sizeof raw, 0);
  const long long size = got < 0 ? -1 : file.Size();
  if (got < 0 || size < 0) {
    result.error = detail::ErrorOf(errno);
    return result;
  }
  const std::optional<ArchiveHeader> header =
      HeaderOf(std::string_view(raw, static_cast<std::size_t>(got)), size);
  if (!header) {
    result.error = ArchiveError::Damaged();
    return result;
  }
  const long long at = SectionAt(*header);
  const int count = EntryCount(*header);
  char tag[kRecordSize];
  const ssize_t gotTag = file.ReadAt(tag, sizeof tag, static_cast<off_t>(at));
  if (gotTag < 0) {
    result.error = detail::ErrorOf(errno);
    return result;
  }
  if (!IsPeriodTag(std::string_view(tag, static_cast<std::size_t>(gotTag)))) return result;
  // Checked only once the tag is found: too few entry bytes for the index's records, or an asked
  // number outside them, is damage.
  const long long entries = at + kRecordSize;
  if (size < entries + static_cast<long long>(count) * kPeriodEntrySize ||
      !Covered(numbers, count)) {
    result.error = ArchiveError::Damaged();
    return result;
  }
  result.present = true;
  // With nothing asked, presence is all there is to report, so no entries are read.
  if (numbers.empty()) return result;
  // Only the entries from the lowest to the highest asked number are read, in one call. Numbers
  // {9, 5} read 5 entries (80 bytes) starting at record 5's entry, and record 9 lies 64 bytes in.
  const auto [low, high] = std::minmax_element(numbers.begin(), numbers.end());
  std::string span(static_cast<std::size_t>(*high - *low + 1) * kPeriodEntrySize, '\0');
  const ssize_t gotSpan =
      file.ReadAt(span.data(), span.size(),
                  static_cast<off_t>(entries + static_cast<long long>(*low - kFirstRecord) *
                                                   kPeriodEntrySize));
  // A short span means the file shrank after its size was taken, which counts as damage, not a
  // system error.
  if (gotSpan < 0 || static_cast<std::size_t>(gotSpan) < span.size()) {
    result.error = gotSpan < 0 ? detail::ErrorOf(errno) : ArchiveError::Damaged();
    return result;
  }
  result.periods.reserve(numbers.size());
  for (const int n : numbers) {
    result.periods.push_back(
        PeriodFrom(span.data() + static_cast<std::size_t>(n - *low) * kPeriodEntrySize));
  }
  return result;
}

}  // namespace zet
