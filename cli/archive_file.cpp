#include "cli/archive_file.h"

#include <cstring>

namespace zet::cli {

LoadedArchive LoadFor(const std::string& path) {
  const std::string file = path.empty() ? ProgramFolder() + std::string(kArchiveName) : path;
  LoadResult loaded = LoadArchive(file);
  LoadedArchive result;
  if (loaded.image) {
    result.image = std::move(loaded.image);
    return result;
  }
  std::string why;
  if (!loaded.recognised) {
    why = "non \xC3\xA8 un archivio dei comuni valido, oppure \xC3\xA8 danneggiato";
  } else {
    switch (RefusalOf(loaded.error->code)) {
      case Refusal::Missing: why = "il file non esiste"; break;
      case Refusal::Denied: why = "accesso negato"; break;
      case Refusal::Other:
        why = std::string("errore ") + std::to_string(loaded.error->code) + ": " +
              std::strerror(loaded.error->code);
        break;
    }
  }
  result.failure = "archivio " + file + ": " + why;
  return result;
}

}  // namespace zet::cli
