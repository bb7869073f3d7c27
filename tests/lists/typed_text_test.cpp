// Rows as offices' lists hold them: blanks, apostrophes and hyphens of every kind, letters with
// marks that no Italian keyboard types, birth dates missing or still to come.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/real_archive.h"
#include "lists/row.h"

namespace {

using zet::lists::Outcome;
using zet::testing::Image;

zet::lists::RowResult Computed(const std::vector<std::string>& fields) {
  static zet::lists::RowCore core(Image(), {});
  zet::lists::Row row;
  for (std::size_t i = 0; i < fields.size(); ++i) row.fields[i] = fields[i];
  return core.Compute(row);
}

// Each row as it came has the code of the same row typed plainly.
TEST(TypedText, CharactersAsAPersonReadsThem) {
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
      // No-break spaces pasted from a web form, in the name, the comune and the province.
      {{"Rossi\xC2\xA0"
        "Bianchi",
        "Mario", "01/01/1980", "M",
        "San\xC2\xA0"
        "Don\xC3\xA0 di Piave",
        "VE\xC2\xA0"},
       {"Rossi Bianchi", "Mario", "01/01/1980", "M", "San Don\xC3\xA0 di Piave", "VE"}},
      {{"ROSSI-BIANCHI", "JEAN-LUC", "01/01/1980", "M", "ROMA", "RM"},
       {"ROSSI BIANCHI", "JEAN LUC", "01/01/1980", "M", "ROMA", "RM"}},
      // ´ and ʼ written for the apostrophe.
      {{"D\xC2\xB4"
        "ANGELO",
        "Mario", "01/01/1980", "M",
        "Sant\xCA\xBC"
        "Agata de\xC2\xB4 Goti",
        ""},
       {"D'ANGELO", "Mario", "01/01/1980", "M", "Sant'Agata de' Goti", ""}},
      // Vietnamese names, whole and as letters followed by their marks.
      {{"NGUY\xE1\xBB\x84N", "TR\xE1\xBA\xA6N", "01/01/1980", "F", "ROMA", "RM"},
       {"NGUYEN", "TRAN", "01/01/1980", "F", "ROMA", "RM"}},
      {{"NGUYE\xCC\x82\xCC\x83N", "TRA\xCC\x82\xCC\x80N", "01/01/1980", "F", "ROMA", "RM"},
       {"NGUYEN", "TRAN", "01/01/1980", "F", "ROMA", "RM"}},
  };
  for (const auto& [came, typed] : cases) {
    const zet::lists::RowResult r = Computed(came);
    const zet::lists::RowResult plain = Computed(typed);
    EXPECT_EQ(r.outcome, Outcome::Ok) << came[0] << ": " << r.message;
    EXPECT_EQ(plain.outcome, Outcome::Ok) << typed[0] << ": " << plain.message;
    EXPECT_EQ(r.code, plain.code) << came[0];
  }
  EXPECT_EQ(Computed({"ROSSI-BIANCHI", "JEAN-LUC", "01/01/1980", "M", "ROMA", "RM"}).code,
            "RSSJLC80A01H501P");
}

TEST(TypedText, BirthDateMissingOrAfterToday) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "data di nascita: Manca la data di nascita."},
      {"   ", "data di nascita: Manca la data di nascita."},
      {"01/01/2999", "data di nascita: il 01/01/2999 \xC3\xA8 dopo oggi"},
      {"2999-01-01", "data di nascita: il 01/01/2999 \xC3\xA8 dopo oggi"},
  };
  for (const auto& [date, message] : cases) {
    const zet::lists::RowResult r = Computed({"Rossi", "Mario", date, "M", "Roma", "RM"});
    EXPECT_EQ(r.outcome, Outcome::Errore) << date;
    EXPECT_EQ(r.message, message) << date;
  }
  // Two digits always mean a year gone by.
  EXPECT_EQ(Computed({"Rossi", "Mario", "01/01/99", "M", "Roma", "RM"}).outcome, Outcome::Ok);
}

}  // namespace
