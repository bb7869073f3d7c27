// The record layout and error wording shared by the archive's readers; not for callers outside
// archive/.
#pragma once
#include <sys/types.h>

#include "archive/archive.h"

namespace zet::detail {

inline constexpr int kFirstRecord = 3;  // records 1 and 2 are the header

inline off_t RecordOffset(int recordNumber) {
  return static_cast<off_t>(recordNumber - 1) * kRecordSize;
}

// The record whose kRecordSize bytes start at raw.
ComuneRecord RecordFrom(const char* raw);

// A refusal of the system, with its description in Windows-1252.
ArchiveError ErrorOf(int code);

}  // namespace zet::detail
