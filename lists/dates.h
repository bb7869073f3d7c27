// The days a workbook's cells name: a date cell's day, a date serial of either date system.
#pragma once
#include <string>

namespace zet::lists::parts {

// A day from a count of days since 1970-01-01 (the civil calendar, proleptic Gregorian).
void CivilFromDays(long long z, int& y, int& m, int& d);
// gg/mm/aaaa
std::string DayText(int y, int m, int d);
// A date serial of a workbook as gg/mm/aaaa, in its 1900 or 1904 system; empty when it names no
// day a cell can show: not finite, past 31/12/9999, or the 0th of January and the 29th of
// February 1900 that the 1900 system counts and the calendar never had.
std::string SerialDayText(double serial, bool from1904);

}  // namespace zet::lists::parts
