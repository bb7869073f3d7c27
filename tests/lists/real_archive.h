// The real COMUNI.ZET held in memory, read once for all the list tests of a run.
#pragma once
#include <stdexcept>
#include <string>
#include <utility>

#include "archive/archive.h"
#include "engine/fiscal_code.h"

namespace zet::testing {

inline const ArchiveImage& Image() {
  static const ArchiveImage image = [] {
    LoadResult loaded = LoadArchive(std::string(ZET_PROGRAM_DIR) + "/COMUNI.ZET");
    if (!loaded.image) throw std::runtime_error("no archive");
    return std::move(*loaded.image);
  }();
  return image;
}

}  // namespace zet::testing
