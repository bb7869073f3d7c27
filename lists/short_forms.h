// The short forms people write for places, as data: a whole name (upper case, Windows-1252)
// and the archive's name it stands for, and the abbreviated first words of a name.
#pragma once
#include <array>
#include <string_view>

namespace zet::lists {

struct ShortForm {
  std::string_view written;
  std::string_view stored;
};

inline constexpr auto kShortNames = std::to_array<ShortForm>({
    {"REGGIO EMILIA", "REGGIO NELL'EMILIA"},
    {"REGGIO E.", "REGGIO NELL'EMILIA"},
    {"REGGIO CALABRIA", "REGGIO DI CALABRIA"},
    {"REGGIO C.", "REGGIO DI CALABRIA"},
    {"USA", "STATI UNITI D'AMERICA"},
    {"U.S.A.", "STATI UNITI D'AMERICA"},
    {"STATI UNITI", "STATI UNITI D'AMERICA"},
    {"STATI UNITI D AMERICA", "STATI UNITI D'AMERICA"},
    {"AMERICA", "STATI UNITI D'AMERICA"},
    {"UK", "REGNO UNITO"},
    {"GRAN BRETAGNA", "REGNO UNITO"},
    {"INGHILTERRA", "REGNO UNITO"},
    {"OLANDA", "PAESI BASSI"},
    {"RUSSIA", "FEDERAZIONE RUSSA"},
});

// "S. DONÀ" may be SAN DONÀ, SANTO, SANTA or SANT'...
inline constexpr auto kShortWords = std::to_array<ShortForm>({
    {"S.", "SAN"},
    {"S.", "SANTO"},
    {"S.", "SANTA"},
    {"S.", "SANT'"},
    {"SS.", "SANTI"},
    {"SS.", "SANTISSIMO"},
    {"SS.", "SANTISSIMA"},
    {"STA", "SANTA"},
    {"STO", "SANTO"},
});

}  // namespace zet::lists
