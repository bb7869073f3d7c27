// Every record of COMUNI.ZET that bears a given place code, wherever it stands in the file.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"

namespace zet {

struct PlaceLookup {
  std::vector<ComuneRecord> records;  // in file order; empty when no record bears the code
  std::vector<int> numbers;           // the record number of each, as the search lines give it
  std::optional<ArchiveError> error;  // the file could not be opened or read; records empty
};

// Reads the file as it stands, every record from number 3 to its end (at most the highest
// record number a 16-bit letter index can reach); a cut last record is left out. `code` is
// compared with the Code field byte for byte, a shorter one padded with blanks: pass it upper
// case, digits restored ("H501"). ROMA for H501; BOLZANO and BOZEN for A952; a comune's earlier
// names beside its current one.
PlaceLookup LookupPlace(const std::string& archivePath, std::string_view code);

// What a record's Status says, in Italian: "in vigore" (# and c), "soppresso" (a and b),
// "nome precedente" (d), "stato estero" (e); empty for any other character.
std::string_view StatusWord(char status);

}  // namespace zet
