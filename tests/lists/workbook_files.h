// Workbooks written by a test: a real reader to read them back (a folder for them is
// archive/fixture.h's TempDir).
#pragma once
#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "archive/fixture.h"

namespace zet::testing {

// The workbook as openpyxl or odfpy reads it, within two minutes; the rows of the first sheet,
// or of the one named.
inline nlohmann::json ReadBack(const std::string& path, const std::string& sheet = "") {
  const std::string command = "timeout 120 /usr/bin/python3 " ZET_LISTS_TESTS "/read_back.py '" +
                              path + "' '" + sheet + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("popen");
  std::string out;
  std::array<char, 65536> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  if (status != 0) throw std::runtime_error("the reader failed: " + out);
  return nlohmann::json::parse(out);
}

}  // namespace zet::testing
