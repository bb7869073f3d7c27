#include "cli/archive_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/fiscal_code.h"

namespace zet::cli {

std::string ProgramFolder() {
  std::error_code ignored;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ignored);
  std::string folder = exe.parent_path().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

LoadedArchive LoadFor(const std::string& path) {
  const std::string file = path.empty() ? ProgramFolder() + std::string(kArchiveName) : path;
  LoadResult loaded = LoadArchive(file);
  LoadedArchive result;
  if (loaded.image) {
    FillCheckTable();
    result.image = std::move(loaded.image);
    return result;
  }
  std::string why;
  if (!loaded.recognised) {
    why = "non \xC3\xA8 un archivio dei comuni valido, oppure \xC3\xA8 danneggiato";
  } else if (loaded.error->code == ENOENT || loaded.error->code == ENOTDIR) {
    why = "il file non esiste";
  } else if (loaded.error->code == EACCES || loaded.error->code == EPERM) {
    why = "accesso negato";
  } else {
    why = std::string("errore ") + std::to_string(loaded.error->code) + ": " +
          std::strerror(loaded.error->code);
  }
  result.failure = "archivio " + file + ": " + why;
  return result;
}

}  // namespace zet::cli
