// Writes an archive in the COMUNI.ZET format: used by the builder and by test fixtures.
#pragma once
#include <string>
#include <vector>

#include "archive/archive.h"

namespace zet {

// Records must already be in file order (grouped by the first letter of Name). Fields are cut or
// blank-padded to their widths. Throws std::runtime_error when a record's Name does not start
// with A-Z or the records do not fit a 16-bit letter index.
std::string WriteArchive(const std::vector<ComuneRecord>& records, const std::string& reserved = {});

}  // namespace zet
