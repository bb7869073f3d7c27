// The archive of comuni that the Ministero dell'Interno publishes for ANPR, read strictly and
// merged into an archive: what the file says of the comuni replaces what the archive says of
// them, and everything the file does not cover (foreign states, comuni suppressed before its
// records begin, postal codes) is kept. Texts are UTF-8, for the user.
#pragma once
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"
#include "archive/places.h"

namespace zet {

// Why the file is refused; line 0: the file as a whole, 1: its header.
class AnprError : public std::runtime_error {
 public:
  AnprError(int line, const std::string& what) : std::runtime_error(what), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// One row of the file, checked.
struct AnprRow {
  int line = 0;
  std::string from, to;  // ISO; "9999-12-31" while in force
  std::string code;      // CODCATASTALE
  std::string name, otherName, province;
  char state = 'A';  // A in force, C ceased, D to be instituted
};

struct AnprFile {
  std::vector<AnprRow> rows;  // those with a place code
  std::size_t withoutCode = 0;  // rows whose place code is "ND": nothing to find them by
  std::string latest;           // the latest date of its rows, ISO
};

// The whole file, with or without a byte order mark. Throws AnprError.
AnprFile ReadAnpr(std::string_view bytes);

// The comuni of the file as places, one for each name a code bore (its periods joined, the last
// province), a second-language name beside the name in force; postal codes blank.
struct AnprComuni {
  std::vector<Place> places;
  std::map<std::string, std::string> provinceSince;  // code in force → day its province began
};
AnprComuni ComuniOf(const AnprFile& file);

// One change as the user reads it.
struct PlaceChange {
  std::string code;
  std::string name, oldName;          // in force now / before (UTF-8)
  std::string province, oldProvince;
  std::string date;                   // ISO: the day it begins, or the last day of a ceased one
};

struct UpdateReport {
  std::vector<PlaceChange> added, renamed, ceased, moved;
  std::vector<PlaceChange> otherHistory;  // comuni whose earlier records alone changed
  std::vector<PlaceChange> notInFile;     // in force in the archive, kept as they are
  std::string fileDate, archiveDate;      // ISO
  bool older = false;                     // the file ends before the archive does
  std::size_t withoutCode = 0;

  bool NeedsConfirmation() const { return older || !notInFile.empty(); }
  bool Empty() const {
    return added.empty() && renamed.empty() && ceased.empty() && moved.empty() &&
           otherHistory.empty();
  }
};

struct MergedArchive {
  std::string bytes;  // the new archive
  std::vector<Place> places;
  UpdateReport report;
};

// The archive in use and the file. Throws AnprError (line 0) when the archive's records cannot
// be read back.
MergedArchive MergeAnpr(const ArchiveImage& current, const AnprFile& file);

// The report in lines, counts first.
std::string ReportText(const UpdateReport& report);

// "2024-01-22" as "22/01/2024".
std::string ItalianDate(std::string_view iso);

}  // namespace zet
