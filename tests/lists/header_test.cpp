// Header lines as offices write them: each column known by the words of its name, never by a
// closed list of spellings; a name that could be two things, or two names for one, refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/header.h"

namespace {

using zet::lists::Column;
using zet::lists::HeaderMatch;
using zet::lists::MatchHeader;

constexpr int kNone = -1;

// The role read for one name put beside the needed columns (or kNone).
int RoleOf(const std::string& name) {
  std::vector<std::string> names = {"x1", "x2", "x3", "x4", "x5", name};
  const HeaderMatch m = MatchHeader(names);
  for (int c = 0; c < zet::lists::kColumnCount; ++c) {
    if (m.at[static_cast<std::size_t>(c)] == 5) return c;
  }
  return kNone;
}

TEST(Header, EachSpellingIsItsRole) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"COGNOME", zet::lists::kSurname},
      {"Cognome alunno", zet::lists::kSurname},
      {"Nome", zet::lists::kFirstName},
      {"Data di nascita (gg/mm/aaaa)", zet::lists::kBirthDate},
      {"Data nasc.", zet::lists::kBirthDate},
      {"Dt. nascita", zet::lists::kBirthDate},
      {"DATA_NASCITA", zet::lists::kBirthDate},
      {"DataNascita", zet::lists::kBirthDate},
      {"Nato/a il", zet::lists::kBirthDate},
      {"natoail", zet::lists::kBirthDate},
      {"Data", zet::lists::kBirthDate},
      {"Sesso (M/F)", zet::lists::kSex},
      {"M/F", zet::lists::kSex},
      {"Genere", zet::lists::kSex},
      {"Luogo nascita", zet::lists::kComune},
      {"Luogo di nascita", zet::lists::kComune},
      {"Comune (o Stato estero) di nascita", zet::lists::kComune},
      {"Comune/Stato estero", zet::lists::kComune},
      {"Citt\xC3\xA0 di nascita", zet::lists::kComune},
      {"comune_nascita", zet::lists::kComune},
      {"Nato a", zet::lists::kComune},
      {"Nato/a a", zet::lists::kComune},
      {"natoaa", zet::lists::kComune},
      {"PR", zet::lists::kProvince},
      {"Pr.", zet::lists::kProvince},
      {"Sigla", zet::lists::kProvince},
      {"Sigla prov.", zet::lists::kProvince},
      {"Prov. nascita", zet::lists::kProvince},
      {"Provincia nascita", zet::lists::kProvince},
      {"Stato estero", zet::lists::kState},
      {"Stato di nascita", zet::lists::kState},
      {"Nazione di nascita", zet::lists::kState},
      {"Cod. fiscale", zet::lists::kCode},
      {"Cod.Fisc.", zet::lists::kCode},
      {"C.Fiscale", zet::lists::kCode},
      {"C.F.", zet::lists::kCode},
      {"CF", zet::lists::kCode},
      {"codice_fiscale", zet::lists::kCode},
      {"Codice catastale", zet::lists::kPlaceCode},
      {"Codice luogo", zet::lists::kPlaceCode},
      // Never the place of birth, nor any other role.
      {"Cittadinanza", kNone},
      {"Nazionalit\xC3\xA0", kNone},
      {"Comune di residenza", kNone},
      {"Data assunzione", kNone},
      {"Stato civile", kNone},
      {"Provenienza", kNone},
      {"Matricola", kNone},
  };
  for (const auto& [name, role] : cases) EXPECT_EQ(RoleOf(name), role) << name;
}

TEST(Header, TwoRolesOrTwoColumnsAreRefusedNamingThem) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      // A later synonym never replaces the first.
      {{"cognome", "nome", "data di nascita", "sesso", "comune", "data"},
       "le colonne data di nascita e data sono entrambe data di nascita"},
      {{"Nome e cognome", "nome", "data", "sesso", "comune"},
       "la colonna Nome e cognome pu\xC3\xB2 essere cognome o nome"},
      {{"cognome", "nome", "data", "sesso", "Comune e provincia"},
       "la colonna Comune e provincia pu\xC3\xB2 essere comune o provincia"},
      {{"cognome", "nome", "data", "sesso", "comune", "PR", "Sigla prov."},
       "le colonne PR e Sigla prov. sono entrambe provincia"},
  };
  for (const auto& [names, conflict] : cases) {
    const HeaderMatch m = MatchHeader(names);
    EXPECT_TRUE(m.Header()) << conflict;
    EXPECT_TRUE(m.conflict.starts_with(conflict)) << m.conflict;
  }
}

TEST(Header, TheUsersWordComesFirst) {
  const std::vector<std::string> names = {"cognome", "nome", "data di nascita", "sesso",
                                          "comune", "data", "Sigla", "Matricola"};
  // The one date chosen, the other column left unused; the province not read at all.
  const HeaderMatch m = MatchHeader(
      names, {{zet::lists::kBirthDate, "Data di Nascita"}, {zet::lists::kProvince, ""}});
  EXPECT_EQ(m.conflict, "");
  EXPECT_EQ(m.at[zet::lists::kBirthDate], 2);
  EXPECT_EQ(m.at[zet::lists::kProvince], -1);
  EXPECT_EQ(m.unused, (std::vector<std::size_t>{5, 6, 7}));
  // A column named by its header whatever its words say.
  const HeaderMatch odd = MatchHeader({"Famiglia", "nome", "data", "sesso", "comune"},
                                      {{zet::lists::kSurname, "famiglia"}});
  EXPECT_TRUE(odd.Header());
  EXPECT_EQ(odd.at[zet::lists::kSurname], 0);
  // A title naming every column in one cell is no header.
  EXPECT_FALSE(MatchHeader({"Elenco: cognome, nome, data di nascita, sesso e comune"}).Header());
  const HeaderMatch missing = MatchHeader(names, {{zet::lists::kState, "Paese"}});
  EXPECT_FALSE(missing.Header());
  EXPECT_EQ(zet::lists::MissingLine(missing), "non c'\xC3\xA8 la colonna Paese");
  // A needed role named by a header the row lacks is said once, by that header.
  const HeaderMatch named = MatchHeader({"Famiglia", "nome", "data", "sesso", "comune"},
                                        {{zet::lists::kSurname, "Cognome alunno"}});
  EXPECT_EQ(zet::lists::MissingLine(named), "non c'\xC3\xA8 la colonna Cognome alunno");
  // A column with no name is not one left unread.
  EXPECT_EQ(MatchHeader({"cognome", "", "nome", "data", "sesso", "comune", "Note"}).unused,
            (std::vector<std::size_t>{6}));
}

}  // namespace
