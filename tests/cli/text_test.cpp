// Dates as lists and people write them, engine messages on one line, text from lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/text.h"

namespace {

TEST(WindowDate, FormsOfListsBecomeTheWindowsForm) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"21/04/80", "21/04/80"},  // the window's form stays as it is
      {"21.04-80", "21.04-80"},  // any separators, as the window takes them
      {"21/04/1980", "21/04/80"},
      {"21.04.1980", "21/04/80"},
      {"1980-04-21", "21/04/80"},
      {"1/4/1980", "01/04/80"},
      {"1/4/80", "01/04/80"},
      {"21/4/80", "21/04/80"},
      {"2000-2-29", "29/02/00"},
      {" 21/04/1980 ", "21/04/80"},
      // Anything else is left for the window's check and its message.
      {"21041980", "21041980"},
      {"21/04/198", "21/04/198"},
      {"1980/04/21", "1980/04/21"},
      {"21/04/19800", "21/04/19800"},
      {"", ""},
      {"aa/bb/cc", "aa/bb/cc"},
      {"121/4/80", "121/4/80"},
  };
  for (const auto& [typed, expected] : cases) {
    EXPECT_EQ(zet::cli::WindowDate(typed), expected) << typed;
  }
}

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
  // A list saved as Windows-1252 is not valid UTF-8: its bytes are taken as they are.
  EXPECT_EQ(zet::cli::ToCp1252("Nicol\xF2"), "Nicol\xF2");
  EXPECT_EQ(zet::cli::ToCp1252("Cant\xC3"), "Cant\xC3");
}

}  // namespace
