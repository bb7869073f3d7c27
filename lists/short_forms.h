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

// Provinces by a name that is not the name of their chief town, as letters only (accents,
// blanks, hyphens and apostrophes dropped): what an office writes in a province column.
inline constexpr auto kProvinceNames = std::to_array<ShortForm>({
    {"VALLEDAOSTA", "AO"},
    {"ALTOADIGE", "BZ"},
    {"SUDTIROL", "BZ"},
    {"MONZAEDELLABRIANZA", "MB"},
    {"MONZAEBRIANZA", "MB"},
    {"MONZABRIANZA", "MB"},
    {"BARLETTAANDRIATRANI", "BT"},
    {"PESAROEURBINO", "PU"},
    {"PESAROURBINO", "PU"},
    {"MASSACARRARA", "MS"},
    {"FORLICESENA", "FC"},
    {"VERBANOCUSIOOSSOLA", "VB"},
    {"SUDSARDEGNA", "SU"},
    {"CARBONIAIGLESIAS", "SU"},
    {"MEDIOCAMPIDANO", "SU"},
    {"OGLIASTRA", "NU"},
    {"OLBIATEMPIO", "SS"},
    {"REGGIOEMILIA", "RE"},
    {"REGGIOCALABRIA", "RC"},
});

// Abbreviations of provinces since renamed or merged, and the one their comuni bear now.
inline constexpr auto kFormerProvinces = std::to_array<ShortForm>({
    {"FO", "FC"},
    {"PS", "PU"},
    {"CI", "SU"},
    {"VS", "SU"},
    {"OG", "NU"},
    {"OT", "SS"},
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
