/*
 * Picks and reads the archive the command line uses: the path given, or else the one ChooseArchive
 * settles on from the program folder's copy and the user's. LoadFor reads it once and returns
 * either the index or a UTF-8 line saying why it cannot be used.
 */
#include "cli/archive_file.h"

#include <cstring>

#include "archive/watched_archive.h"

namespace zet::cli {

ArchiveChoice ChosenArchive() { return ChooseArchive(ProgramFolder() + std::string(kArchiveName)); }

LoadedArchive LoadFor(const std::string& path) {
  LoadedArchive result;
  // A named path is used as given: user stays false and no notice is set.
  std::string file = path;
  if (file.empty()) {
    const ArchiveChoice choice = ChosenArchive();
    file = choice.path;
    result.user = choice.user;
    // A notice is set only when a damaged user archive was passed over for the installed one.
    if (!choice.damagedPath.empty()) {
      result.notice = "archivio aggiornato " + choice.damagedPath +
                      " danneggiato o illeggibile: uso quello installato";
    }
  }
  result.path = file;
  // The same reading of the file as the window's; one run reads it once.
  WatchedArchive::Got got = WatchedArchive(file).Current();
  if (got.archive) {
    result.archive = std::move(got.archive);
    return result;
  }
  std::string why;
  // A damaged file gets its own wording. Other failures are sorted by system error code, and any
  // unlisted code shows its number and strerror text.
  if (got.error->kind == ArchiveError::Kind::Damaged) {
    why = "non \xC3\xA8 un archivio dei comuni valido, oppure \xC3\xA8 danneggiato";
  } else {
    switch (RefusalOf(got.error->code)) {
      case Refusal::Missing: why = "il file non esiste"; break;
      case Refusal::Denied: why = "accesso negato"; break;
      case Refusal::Other:
        why = std::string("errore ") + std::to_string(got.error->code) + ": " +
              std::strerror(got.error->code);
        break;
    }
  }
  result.failure = "archivio " + file + ": " + why;
  return result;
}

}  // namespace zet::cli
