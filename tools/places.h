// The list of places (data/places.csv) turned into the records of COMUNI.ZET.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"

namespace zet {

// A fault of the list, with the line of the file it lies on (1 is the line of column names).
class PlaceListError : public std::runtime_error {
 public:
  PlaceListError(int line, const std::string& what) : std::runtime_error(what), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

struct Place {
  int line = 0;
  std::string name;       // as the list writes it (UTF-8)
  ComuneRecord record;    // fields at their widths, Name as stored
  std::string validFrom;  // ISO date or empty
  std::string validTo;
};

// The name as the archive stores it: Windows-1252 (a Latin letter without a Windows-1252 form
// becomes its plain letter, as typed text does), upper case, folded. Throws std::invalid_argument
// for a character that has neither form.
std::string StoredName(std::string_view utf8Name);

// Every row of the UTF-8 list, checked, in the order of the file. Throws PlaceListError.
std::vector<Place> ReadPlaces(std::string_view csv);

// The archive's bytes: the places sorted by stored Name, Prov and Code, the number of places and
// the latest date of the list in Reserved; with the list of mergers (data/formed_from.csv), the
// comuni each was formed from after the periods. Throws PlaceListError.
std::string BuildComuniArchive(std::string_view csv, std::string_view mergersCsv = {});

}  // namespace zet
