// Places a row may have meant when its comune is not found: the short forms people write
// (lists/short_forms.h), then the archive's names nearest to it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"

namespace zet::lists {

// A place the core proposes for a comune not found, as values: the window fills the comune and
// the province from them, never from the label. UTF-8.
struct Suggestion {
  std::string name;      // as written: "REGGIO NELL'EMILIA", "SAN DONÀ DI PIAVE"
  std::string province;  // "RE"; empty for a state
  std::string code;      // the place code: "H223"
  std::string label;     // "REGGIO NELL'EMILIA (RE)", as every front end names a place
  bool operator==(const Suggestion&) const = default;
};

// Up to three places, nearest first. comune is Windows-1252 as typed; a given province puts its
// places first; foreign: states only.
std::vector<Suggestion> Suggest(const ArchiveImage& archive, std::string_view comune,
                                 std::string_view province, bool foreign);

// A province as offices write it, as its two letters: "(CA)" and "C.A." as CA, a province's
// name ("Milano", "Monza e della Brianza") as its abbreviation. Windows-1252 in and out; a text
// read no way comes back as it was, for the validation to refuse.
std::string ReadProvince(const ArchiveImage& archive, std::string_view province);

// The abbreviation the comuni of a former province bear now (FO: FC); empty for any other.
std::string_view CurrentProvince(std::string_view province);

// The names a known short form stands for (REGGIO EMILIA: REGGIO NELL'EMILIA; S. DONÀ DI
// PIAVE: SAN DONÀ DI PIAVE, SANTO ...), Windows-1252 upper case; empty when it is none.
std::vector<std::string> ShortFormReadings(std::string_view comune);

}  // namespace zet::lists
