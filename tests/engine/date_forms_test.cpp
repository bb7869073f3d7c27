/*
 * Tests reading birth dates from free text, checking that they exist, and guessing a column's
 * day/month order. ReadDate gives a BirthDate that keeps the year as written, with fullYear true
 * only for four digits, and it does not check whether the day exists; RealDate decides that.
 * ValidateInput receives WindowForm's text plus the full year, or 0 when only two digits were
 * written, so leap days are judged by the century when it is known.
 */
#include "engine/date_forms.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/fiscal_code.h"

namespace {

using zet::BirthDate;
using zet::DateOrder;
using zet::OrderHint;

struct FormCase {
  std::string text;
  DateOrder order;
  std::optional<BirthDate> read;  // nullopt: not a date form
};

// DateOrder matters only for all-numeric forms where the day and month could swap. A year-first
// form reads as year, month, day under either order, and a month name fixes the month. Trailing
// times are accepted only when whole, so "13:5", "ore 12" and a lone "25" after the date are
// refused.
TEST(ReadDate, FormsPeopleAndSpreadsheetsWrite) {
  const BirthDate april80{21, 4, 1980, true};
  // Two digits stay as written, 80 and not 1980, and fullYear records that no century was given.
  const BirthDate april80short{21, 4, 80, false};
  const std::vector<FormCase> cases = {
      {"21/04/1980", DateOrder::DayFirst, april80},
      {"21.4.80", DateOrder::DayFirst, april80short},
      {"21-04-1980", DateOrder::DayFirst, april80},
      {"21 04 80", DateOrder::DayFirst, april80short},
      {" 21 / 04 / 1980 ", DateOrder::DayFirst, april80},
      // The window's eight characters, whatever stands between the numbers.
      {"21x04x80", DateOrder::DayFirst, april80short},
      {"1980-04-21", DateOrder::DayFirst, april80},
      {"1980/4/21", DateOrder::MonthFirst, april80},
      // Date cells saved with their time.
      {"1980-04-21 00:00:00", DateOrder::DayFirst, april80},
      {"1980-04-21T00:00", DateOrder::DayFirst, april80},
      {"21/04/1980 13:45:00.000", DateOrder::DayFirst, april80},
      {"21 aprile 1980", DateOrder::DayFirst, april80},
      {"21 APRILE 1980", DateOrder::MonthFirst, april80},
      {"21-apr-80", DateOrder::DayFirst, april80short},
      {"21 apr. 1980", DateOrder::DayFirst, april80},
      {"1 sett 1980", DateOrder::DayFirst, BirthDate{1, 9, 1980, true}},
      {"04/21/1980", DateOrder::MonthFirst, april80},
      {"4/21/80", DateOrder::MonthFirst, april80short},
      {"04/21/80", DateOrder::MonthFirst, april80short},
      {"21 apr.1980", DateOrder::DayFirst, april80},
      // Read as written: whether the day exists is RealDate's question.
      {"31/04/1980", DateOrder::DayFirst, BirthDate{31, 4, 1980, true}},
      {"", DateOrder::DayFirst, std::nullopt},
      {"21/04", DateOrder::DayFirst, std::nullopt},
      {"21/04/198", DateOrder::DayFirst, std::nullopt},
      {"21/04/19800", DateOrder::DayFirst, std::nullopt},
      {"121/04/1980", DateOrder::DayFirst, std::nullopt},
      {"21/04/80/1", DateOrder::DayFirst, std::nullopt},
      {"21/04/1980 ore 12", DateOrder::DayFirst, std::nullopt},
      {"21/04/1980 25", DateOrder::DayFirst, std::nullopt},
      {"21/04/1980 13:5", DateOrder::DayFirst, std::nullopt},
      {"21 aprilee 1980", DateOrder::DayFirst, std::nullopt},
      {"21-april-80", DateOrder::DayFirst, std::nullopt},
      // Parts run together are no date.
      {"21apr1980", DateOrder::DayFirst, std::nullopt},
      {"21 apr1980", DateOrder::DayFirst, std::nullopt},
      {"aprile 21 1980", DateOrder::DayFirst, std::nullopt},
      {"ieri", DateOrder::DayFirst, std::nullopt},
  };
  for (const FormCase& c : cases) {
    const std::optional<BirthDate> read = zet::ReadDate(c.text, c.order);
    // ASSERT stops at the first mismatch in presence, so the fields below are read only when both
    // sides hold a date.
    ASSERT_EQ(read.has_value(), c.read.has_value()) << c.text;
    if (!read) continue;
    EXPECT_EQ(read->day, c.read->day) << c.text;
    EXPECT_EQ(read->month, c.read->month) << c.text;
    EXPECT_EQ(read->year, c.read->year) << c.text;
    EXPECT_EQ(read->fullYear, c.read->fullYear) << c.text;
  }
}

// February 29th by the full year when it is known, by the window's rule when only two digits are.
TEST(ReadDate, LeapDaysByTheFullYear) {
  // 1900 and 2100 are not leap years but 2000 is. With two digits, "00" counts as leap and "81"
  // does not. Day 0 and 31 April are read, then refused by RealDate.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"29/02/1900", false}, {"29/02/2100", false}, {"29/02/1981", false},
      {"29/02/2000", true},  {"29/02/1980", true},  {"2000-02-29", true},
      {"29 febbraio 1900", false}, {"29/02/00", true},   {"29/02/81", false},
      {"31/04/1980", false}, {"30/04/1980", true},  {"00/04/1980", false},
  };
  for (const auto& [text, real] : cases) {
    const std::optional<BirthDate> read = zet::ReadDate(text, DateOrder::DayFirst);
    ASSERT_TRUE(read) << text;
    EXPECT_EQ(zet::RealDate(*read), real) << text;
  }
}

// ValidateInput returns the number of the field it refused, and 3 is the birth date. February 29
// of 1900 and 2100 fails only because the full year travels as the last argument; "29/02/00"
// carries 0 there and is accepted.
TEST(ReadDate, TheValidationChecksTheLeapDayOfAFullYear) {
  const auto field = [](std::string_view text) {
    const BirthDate date = *zet::ReadDate(text, DateOrder::DayFirst);
    zet::InputState state;
    return zet::ValidateInput("ROSSI", "MARIO", zet::WindowForm(date), "M", "ROMA", "", state,
                              date.fullYear ? date.year : 0);
  };
  EXPECT_EQ(field("29/02/1900"), 3);
  EXPECT_EQ(field("29/02/2100"), 3);
  EXPECT_EQ(field("29/02/2000"), 0);
  EXPECT_EQ(field("29/02/00"), 0);
}

// HintOf reads one value both ways. DayFirstOnly or MonthFirstOnly means only that reading gives a
// real date, as with 25 in the first or second place. Both covers values where either reading
// works and forms with no ambiguity, such as year-first or month names. Neither covers text that
// is no date at all. "02/29/1980" is MonthFirstOnly because 1980 has a 29 February, while a month
// 29 does not exist.
TEST(HintOf, WhatOneValueSaysOfItsColumnsOrder) {
  const std::vector<std::pair<std::string, OrderHint>> cases = {
      {"25/04/1980", OrderHint::DayFirstOnly},
      {"04/25/1980", OrderHint::MonthFirstOnly},
      {"4/25/80", OrderHint::MonthFirstOnly},
      {"05/04/1980", OrderHint::Both},
      {"1980-04-25", OrderHint::Both},
      {"25 aprile 1980", OrderHint::Both},
      // No month 29, and no 29 February in 1981.
      {"02/29/1981", OrderHint::Neither},
      {"02/29/1980", OrderHint::MonthFirstOnly},
      {"31/04/1980", OrderHint::Neither},
      {"13/13/80", OrderHint::Neither},
      {"ieri", OrderHint::Neither},
  };
  for (const auto& [text, hint] : cases) EXPECT_EQ(zet::HintOf(text), hint) << text;
}

}  // namespace
