// Each record's period: the dates between which the place bore its record's name. They live in a
// section after the last record, where the letter index never leads, so a reader that knows only
// the records reads the file as before; an archive without the section simply has no periods.
//
// The section starts right after the record numbered LetterIndex[26] - 1:
//   62 bytes  the tag "ZET PERIODI", blank-padded (one block, so the file stays whole blocks up
//             to the entries)
//   16 bytes  per record, from number 3 to LetterIndex[26] - 1, in record order: the first day
//             and the last day, each "YYYYMMDD" or eight blanks when unknown.
// A file with the tag but fewer entry bytes than records was cut short: it is damaged.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"
#include "engine/code_check.h"

namespace zet {

inline constexpr std::string_view kPeriodTag = "ZET PERIODI";
inline constexpr int kPeriodEntrySize = 16;

struct Period {
  std::optional<CivilDate> from;  // the first day; empty when unknown
  std::optional<CivilDate> to;    // the last day; empty while in force or when unknown
};

// Whether the block (a record's 62 bytes) is the one that opens the section.
bool IsPeriodTag(std::string_view block);

// The section for periods[k] of record k + 3, for the builder and test fixtures.
std::string PeriodSection(const std::vector<Period>& periods);

// "1924-11-14" to a date; nullopt for an empty or malformed text.
std::optional<CivilDate> IsoDate(std::string_view text);

// Whether a record existed on a date, as far as its period tells. A missing first day is
// unknown; a missing last day means "still in force" for a current comune (# and c), unknown
// for any other status.
enum class Existed { Yes, No, Unknown };
Existed ExistedOn(const Period& period, char status, const CivilDate& date);

// What an archive's file says of its periods.
struct PeriodsRead {
  bool present = false;                // the file has the section
  std::vector<Period> periods;         // one per asked number, when present
  std::optional<ArchiveError> error;   // Damaged: the section was cut short
};

// The periods of the given records (each a number of a record of the file) from the archive in
// memory.
PeriodsRead ReadPeriods(const ArchiveImage& image, const std::vector<int>& numbers);
// The same from the file, read as it stands now (its own header).
PeriodsRead ReadPeriods(const std::string& archivePath, const std::vector<int>& numbers);

}  // namespace zet
