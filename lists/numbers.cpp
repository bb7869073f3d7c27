/*
 * Turns a number cell's raw text into the number as typed, returning unparsable or non-finite text
 * unchanged.
 */
#include "lists/numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zet::lists::parts {

std::string NumberText(std::string_view raw) {
  char* end = nullptr;
  const std::string s(raw);
  const double v = std::strtod(s.c_str(), &end);
  if (end == s.c_str() || !std::isfinite(v)) return s;
  // Whole values below 1e15 print without decimals, so 42.0 gives 42; others use 15 significant
  // digits, so 3.5 stays 3.5.
  if (v == std::floor(v) && std::fabs(v) < 1e15) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", v);
    return buffer;
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.15g", v);
  return buffer;
}

}  // namespace zet::lists::parts
