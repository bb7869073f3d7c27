// The layout of COMUNI.ZET: where each field of the header and of a record lies. The readers,
// the writer and the builder all take the widths from here.
#pragma once
#include <sys/types.h>

#include "archive/archive.h"

namespace zet {

// Offsets and widths of a record's fields.
inline constexpr int kCodeAt = 0, kCodeLen = 4;
inline constexpr int kCapAt = 4, kCapLen = 5;
inline constexpr int kProvAt = 9, kProvLen = 2;
inline constexpr int kStatusAt = 11;
inline constexpr int kNameAt = 12, kNameLen = 50;

// The header: the signature, the letter index (27 little-endian 16-bit slots), Reserved.
inline constexpr int kSignatureLen = 24;
inline constexpr int kIndexAt = 24, kIndexSlots = 27;
inline constexpr int kReservedAt = 78, kReservedLen = 46;

inline constexpr int kFirstRecord = 3;  // records 1 and 2 are the header

}  // namespace zet

// The readers' helpers; not for callers outside archive/.
namespace zet::detail {

inline off_t RecordOffset(int recordNumber) {
  return static_cast<off_t>(recordNumber - 1) * kRecordSize;
}

// The record whose kRecordSize bytes start at raw.
ComuneRecord RecordFrom(const char* raw);

// A refusal of the system, with its description in Windows-1252.
ArchiveError ErrorOf(int code);

}  // namespace zet::detail
