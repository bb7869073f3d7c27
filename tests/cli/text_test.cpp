// Engine messages on one line, text from lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/text.h"

namespace {

TEST(MessageLine, JoinsTheLinesOfAMessage) {
  EXPECT_EQ(zet::cli::MessageLine("  Formato Data non ammesso.\r(formato ammesso: gg/mm/aa)"),
            "Formato Data non ammesso. (formato ammesso: gg/mm/aa)");
  EXPECT_EQ(zet::cli::MessageLine("    Data non valida\r formato data gg/mm/aa"),
            "Data non valida, formato data gg/mm/aa");
  EXPECT_EQ(zet::cli::MessageLine("  Il Sesso non \xE8 M o F"), "Il Sesso non \xC3\xA8 M o F");
}

TEST(ToCp1252, Utf8OrAlreadyWindows1252) {
  EXPECT_EQ(zet::cli::ToCp1252("Rossi"), "Rossi");
  EXPECT_EQ(zet::cli::ToCp1252("Nicol\xC3\xB2"), "Nicol\xF2");
  EXPECT_EQ(zet::cli::ToCp1252("D\xE2\x80\x99"
                               "Angelo"),
            "D\x92"
            "Angelo");
  // A list saved as Windows-1252 is not valid UTF-8: its bytes are taken as they are, a
  // no-break space and an acute accent read as in UTF-8.
  EXPECT_EQ(zet::cli::ToCp1252("Nicol\xF2"), "Nicol\xF2");
  EXPECT_EQ(zet::cli::ToCp1252("Cant\xC3"), "Cant\xC3");
  EXPECT_EQ(zet::cli::ToCp1252("D\xB4" "ANGELO\xA0\xE8"), "D'ANGELO \xE8");
  EXPECT_EQ(zet::cli::ToCp1252("D\xC2\xB4" "ANGELO\xC2\xA0\xC3\xA8"), "D'ANGELO \xE8");
}

}  // namespace

namespace {

TEST(Shown, NothingFromOutsideReachesATerminalRaw) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ROSSI \xC3\xA8 Cant\xC3\xB9", "ROSSI \xC3\xA8 Cant\xC3\xB9"},  // letters stay
      {"\x1B]0;titolo\x07", "\\x1B]0;titolo\\x07"},
      {"a\tb\r\nc\x7F", "a\\x09b\\x0D\\x0Ac\\x7F"},
      {"\xC2\x9B" "2J", "\\x9B2J"},     // the one-character CSI of C1
      {"\xFF\xC3", "\\xFF\\xC3"},        // bytes that are no UTF-8
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},  // the euro sign, three bytes
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(zet::cli::Shown(text), shown) << shown;
}

}  // namespace
