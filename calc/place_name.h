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

}  // namespace zet::calc
