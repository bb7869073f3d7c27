// Places as the archive holds them, whatever they were read from: data/places.csv for the
// shipped archive, the archive in use and ANPR's file for an update. One check of a place and one
// way to the archive's bytes for both.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"

namespace zet {

// A fault of a place, with the line of its file (1 is the line of column names).
class PlaceListError : public std::runtime_error {
 public:
  PlaceListError(int line, const std::string& what) : std::runtime_error(what), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

struct Place {
  int line = 0;
  std::string name;       // as written (UTF-8)
  ComuneRecord record;    // fields at their widths, Name as stored
  std::string validFrom;  // ISO date or empty
  std::string validTo;
};

// The name as the archive stores it: Windows-1252 (a Latin letter without a Windows-1252 form
// becomes its plain letter, as typed text does), upper case, folded. Throws std::invalid_argument
// for a character that has neither form.
std::string StoredName(std::string_view utf8Name);

// The fields of one place as a list writes them (UTF-8 name, province empty for a foreign state,
// ISO dates or empty), checked. Throws PlaceListError naming the fault, at `line`.
struct PlaceFields {
  std::string_view code, name, province, cap, status, validFrom, validTo;
};
Place CheckedPlace(int line, const PlaceFields& fields);

// The archive's bytes: the places sorted by stored Name, Prov and Code (equal keys keep their
// order), their periods after the records, the number of places and the latest date in Reserved.
// Throws PlaceListError past the records a 16-bit letter index can address.
std::string ArchiveOf(std::vector<Place> places);

// Every record of an archive in memory, with its period, in record order (names in UTF-8, as
// written: AGLIÈ, not the stored AGLIE`).
// nullopt when the periods section was cut.
std::optional<std::vector<Place>> PlacesOf(const ArchiveImage& image);

// What Reserved says: the number of places and the latest date the archive knows ("RECORDS n
// DATA YYYY-MM-DD"); date empty and count 0 when it does not say.
struct ArchiveStamp {
  std::size_t count = 0;
  std::string date;  // ISO
};
ArchiveStamp StampOf(const ArchiveHeader& header);

}  // namespace zet
