/*
 * Finds an archive's records by place code, in two ways. LookupPlace scans one ArchiveImage's
 * records on each call, comparing the Code field byte for byte. PlaceIndex instead uses a counting
 * sort, done once, to sort every record number whose code is a capital letter and three digits
 * into 26000 slots. It also keeps every record's period and a sorted list of period end days, so
 * each later query is a slice of these tables. The index reads record bytes through the image
 * pointer it keeps.
 */
#include "archive/place_lookup.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <numeric>

#include "archive/record.h"
#include "engine/text1252.h"

namespace zet {
namespace {

// The letter index holds int16_t values, so its end marker is at most INT16_MAX and the last
// record it reaches is one below.
constexpr int kLastRecord = INT16_MAX - 1;  // one below the largest end marker

using Code = std::array<char, kCodeLen>;

// The code compared with the Code field: padded with blanks; false when it cannot fit.
bool Wanted(std::string_view code, Code& wanted) {
  // A code longer than the field lists nothing; "H50" becomes "H50 " to match a blank-padded
  // field.
  if (code.size() > wanted.size()) return false;
  wanted.fill(' ');
  std::memcpy(wanted.data(), code.data(), code.size());
  return true;
}

// Adds the records among `whole` records (the first of them number `first`) that bear the code;
// false when the periods begin among them, where the records end.
bool Collect(const char* records, int first, int whole, const Code& wanted, PlaceLookup& result) {
  for (int k = 0; k < whole; ++k) {
    const char* raw = records + static_cast<std::size_t>(k) * kRecordSize;
    if (raw[0] == kPeriodTag[0] && IsPeriodTag(std::string_view(raw, kRecordSize))) return false;
    if (std::memcmp(raw + kCodeAt, wanted.data(), wanted.size()) != 0) continue;
    result.numbers.push_back(first + k);
    result.records.push_back(detail::RecordFrom(raw));
  }
  return true;
}

}  // namespace

PlaceLookup LookupPlace(const ArchiveImage& archive, std::string_view code) {
  PlaceLookup result;
  Code wanted{};
  if (!Wanted(code, wanted)) return result;
  // Counting 62-byte blocks of the whole file, header included, gives the highest record number
  // present in full, since record n starts at block n.
  const int stored = static_cast<int>(archive.bytes.size() / kRecordSize);
  // The smallest of what is stored, what int16_t can reach and the index's end, so a cut file or
  // the period section is never read as records.
  const int last = std::min({stored, kLastRecord, archive.header.LetterIndex[26] - 1});
  if (last < kFirstRecord) return result;
  Collect(archive.bytes.data() + static_cast<std::size_t>(kFirstRecord - 1) * kRecordSize,
          kFirstRecord, last - kFirstRecord + 1, wanted, result);
  return result;
}

namespace {

constexpr int kCodeSlots = 26 * 1000;

// The slot of a code of a capital letter and three digits; -1 for any other.
int SlotOf(std::string_view code) {
  // "H501" gives 7 × 1000 + 501 = 7501; lower case or a short blank-padded code gives −1 and stays
  // out of the index.
  if (code.size() != 4 || code[0] < 'A' || code[0] > 'Z') return -1;
  int slot = code[0] - 'A';
  for (std::size_t k = 1; k < 4; ++k) {
    if (code[k] < '0' || code[k] > '9') return -1;
    slot = slot * 10 + (code[k] - '0');
  }
  return slot;
}

// Month and day fit two digits each, so keys order like dates: 1924-11-14 gives 19241114.
int32_t DayKey(const CivilDate& d) { return d.year * 10000 + d.month * 100 + d.day; }

}  // namespace

PlaceIndex::PlaceIndex(const ArchiveImage& archive)
    : image_(&archive), first_(kCodeSlots + 1, 0) {
  // Records as far as the letter index reaches: what lies beyond is no record.
  const int stored = static_cast<int>(archive.bytes.size() / kRecordSize);
  const int end = std::min(static_cast<int>(archive.header.LetterIndex[26]), stored + 1);
  std::vector<int> slots;
  for (int n = kFirstRecord; n < end; ++n) {
    const char* raw = archive.bytes.data() + detail::RecordOffset(n);
    const int slot = SlotOf(std::string_view(raw + kCodeAt, kCodeLen));
    slots.push_back(slot);
    // Counting one slot ahead makes the partial sum turn first_[s] into slot s's start and
    // first_[s+1] into its end.
    if (slot >= 0) ++first_[static_cast<std::size_t>(slot) + 1];
  }
  std::partial_sum(first_.begin(), first_.end(), first_.begin());
  numbers_.resize(static_cast<std::size_t>(first_.back()));
  // Each slot's cursor starts at its start; placing records in order keeps every slot's numbers in
  // file order.
  std::vector<int32_t> next(first_.begin(), first_.end() - 1);
  for (std::size_t k = 0; k < slots.size(); ++k) {
    if (slots[k] < 0) continue;
    numbers_[static_cast<std::size_t>(next[static_cast<std::size_t>(slots[k])]++)] =
        kFirstRecord + static_cast<int>(k);
  }
  std::vector<int> all(slots.size());
  std::iota(all.begin(), all.end(), kFirstRecord);
  // When the section is absent or damaged, present is false and the index keeps no periods,
  // origins or end days.
  PeriodsRead read = ReadPeriods(archive, all);
  if (!read.present) return;
  origins_ = ReadOrigins(archive);
  periods_ = std::move(read.periods);
  std::vector<std::pair<int32_t, int32_t>> ends;
  for (std::size_t k = 0; k < periods_.size(); ++k) {
    if (periods_[k].to) ends.emplace_back(DayKey(*periods_[k].to), kFirstRecord + static_cast<int>(k));
  }
  // Sorting by day, then by number, gives ascending days and file order within a day.
  std::sort(ends.begin(), ends.end());
  for (const auto& [day, number] : ends) {
    endDays_.push_back(day);
    ended_.push_back(number);
  }
}

const Period* PlaceIndex::PeriodOf(int number) const {
  const long long k = static_cast<long long>(number) - kFirstRecord;
  if (k < 0 || k >= static_cast<long long>(periods_.size())) return nullptr;
  return &periods_[static_cast<std::size_t>(k)];
}

std::span<const int32_t> PlaceIndex::EndedOn(const CivilDate& date) const {
  // ended_ runs parallel to endDays_, so the run found for exactly that day slices both; a day on
  // which nothing ended gives an empty span.
  const auto [low, high] = std::equal_range(endDays_.begin(), endDays_.end(), DayKey(date));
  return std::span<const int32_t>(ended_).subspan(
      static_cast<std::size_t>(low - endDays_.begin()), static_cast<std::size_t>(high - low));
}

const Origin* PlaceIndex::OriginOf(std::string_view code, const CivilDate& from) const {
  for (const Origin& o : origins_) {
    if (TrimBlanks(o.code) == TrimBlanks(code) && DayKey(o.from) == DayKey(from)) return &o;
  }
  return nullptr;
}

std::span<const int32_t> PlaceIndex::NumbersOf(std::string_view code) const {
  const int slot = SlotOf(code);
  if (slot < 0) return {};
  const auto begin = static_cast<std::size_t>(first_[static_cast<std::size_t>(slot)]);
  const auto end = static_cast<std::size_t>(first_[static_cast<std::size_t>(slot) + 1]);
  return std::span<const int32_t>(numbers_).subspan(begin, end - begin);
}

PlaceLookup PlaceIndex::Lookup(std::string_view code) const {
  PlaceLookup result;
  for (const int32_t n : NumbersOf(code)) {
    result.numbers.push_back(n);
    result.records.push_back(detail::RecordFrom(image_->bytes.data() + detail::RecordOffset(n)));
  }
  return result;
}

Existed PlaceIndex::PlaceExistedOn(std::string_view code, const CivilDate& date) const {
  if (periods_.empty()) return Existed::Unknown;
  bool anyUnknown = false, any = false;
  // One record known to exist decides Yes at once; No needs every record known not to, and a code
  // without records stays Unknown.
  for (const int32_t n : NumbersOf(code)) {
    any = true;
    const char status = image_->bytes[static_cast<std::size_t>(detail::RecordOffset(n) + kStatusAt)];
    // numbers_ holds only records below the index's end, and periods_ has one entry for each of
    // them, so the subscript stays in range.
    switch (ExistedOn(periods_[static_cast<std::size_t>(n - kFirstRecord)], status, date)) {
      case Existed::Yes: return Existed::Yes;
      case Existed::Unknown: anyUnknown = true; break;
      case Existed::No: break;
    }
  }
  return any && !anyUnknown ? Existed::No : Existed::Unknown;
}

std::string_view StatusWord(char status) {
  switch (StatusOf(status)) {
    case PlaceStatus::InForce: return "in vigore";
    case PlaceStatus::Suppressed: return "soppresso";
    case PlaceStatus::EarlierName: return "nome precedente";
    case PlaceStatus::Foreign: return "stato estero";
    case PlaceStatus::Unknown: break;
  }
  return {};
}

}  // namespace zet
