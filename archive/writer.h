// Writes an archive in the COMUNI.ZET format: used by the builder and by test fixtures.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive.h"

namespace zet {

// The most records an archive holds: the end marker is a signed 16-bit slot and the first record
// is number 3.
inline constexpr std::size_t kMaxRecords = INT16_MAX - 3;

// Records must already be in file order (grouped by the first letter of Name); should they not
// be, each letter's records are gathered into its group, keeping their order. Fields are cut or
// blank-padded to their widths. Throws std::runtime_error when a record's Name does not start
// with A-Z or the records do not fit a 16-bit letter index.
std::string WriteArchive(const std::vector<ComuneRecord>& records,
                         const std::string& reserved = {});

// groups[0] is written as the group of A, groups[25] as that of Z, whatever their Names hold:
// for fixtures with records a well-formed archive never has (a leading blank, lower case, a name
// outside its group). Throws std::runtime_error when the records do not fit a 16-bit index.
std::string WriteArchiveGroups(const std::array<std::vector<ComuneRecord>, 26>& groups,
                               const std::string& reserved = {});

}  // namespace zet
