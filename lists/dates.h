// Birth dates as lists hold them, and the day/month order of a whole column.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "lists/row.h"

namespace zet::lists {

struct Date {
  int day = 0, month = 0, year = 0;
  bool fullYear = false;  // four digits given: the year is known, century included
};

// 21/04/1980, 21.4.80, 21-04-1980, 1980-04-21, any of them with a time after it, 21 aprile 1980,
// 21-apr-80. order says which of the first two numbers is the day. nullopt: not a date form.
std::optional<Date> ReadDate(std::string_view text, DateOrder order);

// What one value says of its column's order.
enum class OrderHint {
  None,           // fits either order, or holds the order itself (1980-04-21, 21 aprile 1980)
  DayFirstOnly,   // 25/04/1980
  MonthFirstOnly  // 04/25/1980
};
OrderHint HintOf(std::string_view text);

// The date in the window's form gg/mm/aa for the engine's own check, or a message: a form not
// recognised (naming the forms accepted), or February 29th of a four-digit year that is not a
// leap year.
struct EngineDate {
  std::string text;   // set when accepted
  std::string fault;  // UTF-8, set when refused
  bool known = false;  // a date form whose day does not exist (not a form at all: false)
};
EngineDate ForEngine(std::string_view text, DateOrder order);

// The forms accepted, for messages.
std::string_view DateForms();

}  // namespace zet::lists
