#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/command.h"

namespace zet::cli {

// A list of a hundred thousand rows is hundreds of megabytes of small blocks, and on a virtual
// machine each fresh 4 KB page costs more than what is written into it. glibc backs its blocks
// with huge pages only when its tunable says so at start: lotto starts itself again once, so
// told. Anything that fails leaves it running as it is.
void StartWithHugePages(int argc, char** argv) {
  constexpr std::string_view kName = "GLIBC_TUNABLES", kTunable = "glibc.malloc.hugetlb";
  const char* set = std::getenv(kName.data());
  const std::string before = set ? set : "";
  if (before.find(kTunable) != std::string::npos) return;
  const auto lotto = [](const char* arg) { return std::string_view(arg) == "lotto"; };
  if (std::none_of(argv + 1, argv + argc, lotto)) return;
  const std::string tunables = (before.empty() ? "" : before + ":") + std::string(kTunable) + "=1";
  if (::setenv(kName.data(), tunables.c_str(), 1) != 0) return;
  ::execv("/proc/self/exe", argv);
  if (set) {
    ::setenv(kName.data(), before.c_str(), 1);
  } else {
    ::unsetenv(kName.data());
  }
}

}  // namespace zet::cli
