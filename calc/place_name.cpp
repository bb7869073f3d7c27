#include "calc/place_name.h"

#include "engine/text1252.h"

namespace zet::calc {

std::string PlaceLabel(const ComuneRecord& record) {
  std::string out = WrittenName(record.Name);
  const std::string_view prov = TrimBlanks(record.Prov);
  if (!prov.empty()) out += " (" + std::string(prov) + ")";
  return out;
}

}  // namespace zet::calc
