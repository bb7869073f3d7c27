#include "cli/archive_file.h"

#include <cstring>

namespace zet::cli {

ArchiveChoice ChosenArchive() { return ChooseArchive(ProgramFolder() + std::string(kArchiveName)); }

LoadedArchive LoadFor(const std::string& path) {
  LoadedArchive result;
  std::string file = path;
  if (file.empty()) {
    const ArchiveChoice choice = ChosenArchive();
    file = choice.path;
    result.user = choice.user;
    if (!choice.damagedPath.empty()) {
      result.notice = "archivio aggiornato " + choice.damagedPath +
                      " danneggiato o illeggibile: uso quello installato";
    }
  }
  result.path = file;
  LoadResult loaded = LoadArchive(file);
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
