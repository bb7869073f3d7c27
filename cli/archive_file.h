// The archive the command line reads: COMUNI.ZET beside the program, or the file named.
#pragma once
#include <optional>
#include <string>

#include "archive/archive.h"

namespace zet::cli {

struct LoadedArchive {
  std::optional<ArchiveImage> image;
  std::string failure;  // UTF-8: the path and why it cannot be used
};
// path empty: COMUNI.ZET in the program folder.
LoadedArchive LoadFor(const std::string& path);

}  // namespace zet::cli
