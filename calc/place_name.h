// A place's name as people write it, from the archive's stored form: the one way every front end
// names a place ("FORLÌ (FC)", "SANT'AGATA DE' GOTI (BN)", "PERÙ"). Windows-1252.
#pragma once
#include <string>
#include <string_view>

#include "archive/archive.h"
#include "archive/written_name.h"

namespace zet::calc {

using ::zet::WrittenName;

// "FORLÌ (FC)"; a state has no province to show.
std::string PlaceLabel(const ComuneRecord& record);

// The status that stands beside a place's code where no postal code does (BesideCode):
// "Soppr.", "Rinom.", "Estero"; empty for a place in force or an unknown status.
std::string_view StatusAbbreviation(PlaceStatus status);

}  // namespace zet::calc
