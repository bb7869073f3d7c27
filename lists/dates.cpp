/*
 * Turns day counts and workbook date serials into day/month/year text. SerialDayText checks a
 * serial's range and shifts it to a count of days since 1970-01-01; CivilFromDays splits that
 * count into year, month and day; DayText formats them.
 */
#include "lists/dates.h"

#include <cmath>
#include <cstdio>

namespace zet::lists::parts {

// Traced for z = 0: era 4, doe 135080, yoe 369, doy 306, mp 10, giving day 1, month 1, year 1970.
void CivilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

std::string DayText(int y, int m, int d) {
  // A date cell on every row: the usual dates written digit by digit.
  if (y >= 0 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= 31) {
    const auto digit = [](int n) { return static_cast<char>('0' + n % 10); };
    return {digit(d / 10), digit(d), '/', digit(m / 10), digit(m), '/',
            digit(y / 1000), digit(y / 100), digit(y / 10), digit(y)};
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", d, m, y);
  return buffer;
}

std::string SerialDayText(double serial, bool from1904) {
  constexpr double kLast1900 = 2958465, kLast1904 = kLast1900 - 1462;
  if (!std::isfinite(serial) || serial < (from1904 ? 0 : 1) ||
      serial >= (from1904 ? kLast1904 : kLast1900) + 1 || (!from1904 && std::floor(serial) == 60)) {
    return {};
  }
  const auto days = static_cast<long long>(std::floor(serial));
  // Serial 1 gives -25567 days, 01/01/1900, and serial 61 gives -25508, 01/03/1900. In the 1904
  // system, serial 0 gives 01/01/1904.
  const long long unix = from1904 ? days - 24107 : (days < 60 ? days - 25568 : days - 25569);
  int y = 0, m = 0, d = 0;
  CivilFromDays(unix, y, m, d);
  return DayText(y, m, d);
}

}  // namespace zet::lists::parts
