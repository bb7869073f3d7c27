// The list of places (data/places.csv) turned into the records of COMUNI.ZET.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "archive/places.h"

namespace zet {

// Every row of the UTF-8 list, checked, in the order of the file. Throws PlaceListError.
std::vector<Place> ReadPlaces(std::string_view csv);

// The archive's bytes: the places sorted by stored Name, Prov and Code, the number of places and
// the latest date of the list in Reserved. Throws PlaceListError.
std::string BuildComuniArchive(std::string_view csv);

}  // namespace zet
