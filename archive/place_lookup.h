// Every record of COMUNI.ZET that bears a given place code, wherever it stands in the file.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"
#include "archive/periods.h"

namespace zet {

struct PlaceLookup {
  std::vector<ComuneRecord> records;  // in file order; empty when no record bears the code
  std::vector<int> numbers;           // the record number of each, as the search lines give it
  std::optional<ArchiveError> error;  // the archive could not be read; records empty
};

// Every record of the archive in memory that bears the code, from number 3 to the records' end
// its letter index gives. A caller that looks up many codes builds a PlaceIndex instead. `code`
// is compared with the Code field byte for byte, a shorter one padded with blanks: pass it upper
// case, digits restored ("H501"). ROMA for H501; BOLZANO and BOZEN for A952; a comune's earlier
// names beside its current one.
PlaceLookup LookupPlace(const ArchiveImage& archive, std::string_view code);

// The records of an archive in memory by place code, built once: a look-up is a table read, not
// a scan. Only codes of a capital letter and three digits are indexed, as every valid fiscal
// code's place is. The image must outlive the index.
class PlaceIndex {
 public:
  explicit PlaceIndex(const ArchiveImage& archive);

  // The numbers of the records bearing the code ("H501"), in file order.
  std::span<const int32_t> NumbersOf(std::string_view code) const;
  // The same records as LookupPlace gives them.
  PlaceLookup Lookup(std::string_view code) const;
  // Whether the place bearing the code existed on the date: Yes when one of its records did, No
  // when every one of them is known not to have, Unknown otherwise (no periods, no record).
  Existed PlaceExistedOn(std::string_view code, const CivilDate& date) const;
  // The period of a record; null without periods or for a number that is no record.
  const Period* PeriodOf(int number) const;
  // The records whose period ended on the date, in file order: what a place born the next day
  // may have been formed from.
  std::span<const int32_t> EndedOn(const CivilDate& date) const;

  // The merger that made the place bearing the code begin on that day, where the archive
  // records it; null otherwise.
  const Origin* OriginOf(std::string_view code, const CivilDate& from) const;

  const ArchiveImage& image() const { return *image_; }
  bool hasPeriods() const { return !periods_.empty(); }

 private:
  const ArchiveImage* image_;
  std::vector<int32_t> first_;    // 26000 + 1 slots: where each code's numbers begin
  std::vector<int32_t> numbers_;  // record numbers grouped by code
  std::vector<Period> periods_;   // by record number - 3; empty without periods
  std::vector<int32_t> endDays_;  // YYYYMMDD of each ended period, ascending
  std::vector<int32_t> ended_;    // the record of each, in file order within a day
  std::vector<Origin> origins_;
};

// What a record's Status says, in Italian: "in vigore" (# and c), "soppresso" (a and b),
// "nome precedente" (d), "stato estero" (e); empty for any other character.
std::string_view StatusWord(char status);

}  // namespace zet
