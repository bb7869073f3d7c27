// Where the benchmarks find the real COMUNI.ZET: $ZET_PROGRAM_DIR, else ../bin beside the
// benchmark itself (the build's program folder).
#pragma once
#include <cstdlib>
#include <string>

#include "archive/archive.h"

inline std::string ProgramDir() {
  if (const char* dir = std::getenv("ZET_PROGRAM_DIR")) return dir;
  return zet::ProgramFolder() + "../bin";
}
