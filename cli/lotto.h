// zet-cf lotto: a list's options wired to the list core (lists/), its outcomes worded.
#pragma once
#include <string>

#include "archive/archive.h"

namespace zet::cli {

struct LottoArgs {
  std::string input, output, sheet;
  std::string archivePath;  // the archive in use, that -o must not replace
  bool verify = false;
  bool monthFirst = false;
};
int Lotto(const ArchiveImage& archive, const LottoArgs& args);

}  // namespace zet::cli
