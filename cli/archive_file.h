// The archive the command line reads: the file named, or the user's updated archive when it is
// whole and no older than COMUNI.ZET beside the program, or that one.
#pragma once
#include <memory>
#include <string>

#include "archive/place_lookup.h"
#include "archive/user_archive.h"

namespace zet::cli {

struct LoadedArchive {
  std::shared_ptr<const PlaceIndex> archive;  // null on failure
  std::string failure;                        // UTF-8: the path and why it cannot be used
  std::string path;                           // the file read
  bool user = false;                          // the user's updated archive
  std::string notice;  // UTF-8: the user's archive cannot be used, the installed one is
};
// The archive in use when no file is named (ChooseArchive on the program folder's).
ArchiveChoice ChosenArchive();
// path empty: the archive in use.
LoadedArchive LoadFor(const std::string& path);

}  // namespace zet::cli
