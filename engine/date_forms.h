// Birth dates as people and lists write them, read in one place for every front end that takes
// more than the window's gg/mm/aa (the command line, lists). The window itself keeps its field's
// one form.
//
// Forms read, blanks around the whole text ignored, letters in any case:
//   gg/mm/aa, gg/mm/aaaa   one or two digits for day and month, "/", ".", "-" or a blank
//                          between them; the window's eight characters gg?mm?aa with any
//                          character in the two separator places, as the window takes them
//   aaaa-mm-gg             also with "/" or "."; the year first fixes the order
//   21 aprile 1980         a month by its Italian name, its first three letters or "sett",
//   21-apr-80              optionally with a dot; blank, "-", "/" or "." around it
// Any of them may end in a time, which is ignored: "1980-04-21 00:00:00", "1980-04-21T00:00",
// "21/04/1980 0.00.00".
//
// A four-digit year is kept: February 29th is then checked against it (1900 and 2100 are not
// leap years, 2000 is). With two digits only, the window's rule holds.
//
// Texts are Windows-1252 (or plain ASCII, which every form is).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zet {

// Which of the first two numbers of gg/mm/aa is the day. Only the all-digit forms with the
// year last depend on it.
enum class DateOrder { DayFirst, MonthFirst };

struct BirthDate {
  int day = 0;
  int month = 0;
  int year = 0;           // as written: 80 or 1980
  bool fullYear = false;  // four digits: the century is known
};

// The numbers of one of the forms above, in the order given, not yet checked as a day of the
// calendar. nullopt: the text is none of the forms.
std::optional<BirthDate> ReadDate(std::string_view text, DateOrder order);

// A day of the calendar: month 1..12 and a day that month has in that year. The same check as
// the validation's, so what this accepts the calculation accepts.
bool RealDate(const BirthDate& date);

// What one text says about the order of its column.
enum class OrderHint {
  Both,            // a real date whichever the order, or one whose form fixes the order
  DayFirstOnly,    // 25/04/1980
  MonthFirstOnly,  // 04/25/1980
  Neither          // no real date in either order, or not a date form at all
};
OrderHint HintOf(std::string_view text);

// The date as the validation takes it, gg/mm/aa; the full year goes beside it
// (ValidateInput's fullYear) when date.fullYear.
std::string WindowForm(const BirthDate& date);

// The forms accepted, for messages: "gg/mm/aaaa, gg/mm/aa, aaaa-mm-gg, ...".
std::string_view DateForms();

}  // namespace zet
