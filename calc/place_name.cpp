/*
 * Builds the short labels front ends show for a place: its written name with a bracketed province,
 * and an abbreviation for a status other than in force or unknown.
 */
#include "calc/place_name.h"

#include "engine/text1252.h"

namespace zet::calc {

// The switch has no default, so InForce, Unknown and any value outside the listed cases all end in
// the empty view.
std::string_view StatusAbbreviation(PlaceStatus status) {
  switch (status) {
    case PlaceStatus::Suppressed: return "Soppr.";
    case PlaceStatus::EarlierName: return "Rinom.";
    case PlaceStatus::Foreign: return "Estero";
    case PlaceStatus::InForce:
    case PlaceStatus::Unknown: break;
  }
  return {};
}

std::string PlaceLabel(const ComuneRecord& record) {
  std::string out = WrittenName(record.Name);
  // A province of blanks counts as none, so a foreign state gets no brackets: "ROMA (RM)" for Prov
  // "RM", but only the name for an empty Prov.
  const std::string_view prov = TrimBlanks(record.Prov);
  if (!prov.empty()) out += " (" + std::string(prov) + ")";
  return out;
}

}  // namespace zet::calc
