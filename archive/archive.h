// COMUNI.ZET: the header, the 62-byte records, opening, search and fetch.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zet {

inline constexpr std::string_view kArchiveName = "COMUNI.ZET";
inline constexpr std::string_view kSignature = "ZET Serafindo Lunte 98  ";
inline constexpr int kHeaderSize = 124;
inline constexpr int kRecordSize = 62;
inline constexpr int kMaxListed = 1001;  // the search stops beyond this many lines

struct ArchiveHeader {
  std::string Signature;                  // 24 bytes
  std::array<int16_t, 27> LetterIndex{};  // slot p-1: first record of letter p; slot 26: end
  std::string Reserved;                   // 46 bytes, never used
};

// Fields hold exactly their width, padding included (Windows-1252).
struct ComuneRecord {
  std::string Code;   // 4
  std::string Cap;    // 5
  std::string Prov;   // 2
  char Status = ' ';  // 1
  std::string Name;   // 50
};

struct OpenedArchive {
  std::string folder;       // the program folder, ending in "/"
  std::string ArchivePath;  // folder + "COMUNI.ZET"
  ArchiveHeader header;
};

// Why the start-up cannot use the archive. The window words it.
struct OpenFailure {
  enum class Kind {
    Missing,        // the file or its folder does not exist
    Refused,        // it exists but may not be opened or read
    Other,          // any other failure of the system: code and description
    NotRecognised,  // no COMUNI.ZET, or one whose letter index does not fit its size
  };
  Kind kind = Kind::Other;
  int code = 0;             // errno; 0 for NotRecognised
  std::string description;  // the system's description of code, Windows-1252
  std::string folder;       // as in OpenedArchive, also on failure
  std::string ArchivePath;
};

// Either the archive or why the start-up ends.
struct OpenResult {
  std::optional<OpenedArchive> archive;
  OpenFailure failure;  // meaningful only without an archive
};
OpenResult OpenArchive(std::string_view programFolder);

// The folder of the running program, where its archive lives: symbolic links resolved, ending
// in "/"; empty when the system does not tell it.
std::string ProgramFolder();

// The header of a file of fileSize bytes whose first bytes are given, when it is one of
// COMUNI.ZET: the signature, and a letter index whose groups follow each other from record 3
// on and whose records all lie inside the file.
std::optional<ArchiveHeader> HeaderOf(std::string_view bytes, long long fileSize);

// How an errno reads to the user: the file (or its folder) is missing, the system denies it, or
// anything else, told by its own description.
enum class Refusal { Missing, Denied, Other };
Refusal RefusalOf(int code);

// A failure to open or read the archive after start-up.
struct ArchiveError {
  enum class Kind {
    System,   // the system refused: code and description say why
    Damaged,  // the header or a group does not fit the file: damaged or replaced
  };
  Kind kind = Kind::System;
  int code = 0;             // errno; 0 when damaged
  std::string description;  // the system's description of code, Windows-1252

  static ArchiveError Damaged() { return {Kind::Damaged, 0, {}}; }
};

// The fitting records as read, without a list line made for each: a search that lists a
// thousand places costs little more than reading them.
struct SearchResult {
  std::vector<int> numbers;  // record numbers in record order, at most kMaxListed
  std::string records;       // their kRecordSize bytes each, in the same order

  std::size_t size() const { return numbers.size(); }
  bool empty() const { return numbers.empty(); }
  ComuneRecord Record(std::size_t i) const;
  std::string Line(std::size_t i) const;  // its CandidateLine
  std::vector<std::string> Lines() const;
};
// Whether a stored Name (its 50 characters) fits the search text, by code value: in full once
// trimmed of blanks (exactMatch), or as its beginning. Both sides are taken with their letters
// plain (PlainLetters, upper case: CHATILLON fits CHÂTILLON, WEINSTRASSE fits WEINSTRAßE), and a
// mark that the folding wrote after a vowel of a stored name may be left out, as it stands for an
// accent (FORLI fits FORLÌ, stored FORLI`). A blank and a hyphen fit each other, since official
// names hold hyphens that people type as blanks and the other way round; and so do the
// apostrophe and the backquote where the folding of one spelling gives the one and of the other
// spelling the other: before a blank or hyphen, and at the end of a beginning ("SANT`").
bool NameFits(std::string_view name, std::string_view text, bool exactMatch);

// The 66-character list line: number (5), blank, Name (50), "(", Prov, ") ", Cap.
std::string CandidateLine(int recordNumber, const ComuneRecord& record);
// The decimal number at the start of the line's first five characters, blanks skipped.
int16_t RecordNumberOf(std::string_view line);

// What a record's Status letter says: # and c in force, a and b suppressed, d an earlier name of
// a comune, e a foreign state; any other letter says nothing.
enum class PlaceStatus { InForce, Suppressed, EarlierName, Foreign, Unknown };
PlaceStatus StatusOf(char letter);

// What stands beside a place's code: its postal code (a comune in force, a state that has one)
// or, in its stead, its status. A status letter that says nothing (Unknown) changes nothing.
struct Beside {
  PlaceStatus status = PlaceStatus::Unknown;
  bool postalCode = false;  // the record's Cap
};
Beside BesideCode(const ComuneRecord& record);

// The whole archive read once: every search and fetch reads it in memory, never the file, so a
// reading already handed out stays whole whatever the file does (archive/watched_archive.h reads
// it again when the file changes).
struct ArchiveImage {
  ArchiveHeader header;
  std::string bytes;  // the file as read, header included
};
struct LoadResult {
  std::optional<ArchiveImage> image;
  std::optional<ArchiveError> error;  // the file could not be read
  bool recognised = true;             // false: read, but not an archive (HeaderOf), or cut
                                      // within the periods after its records
};
LoadResult LoadArchive(const std::string& archivePath);
// The records of the letter's group whose name fits the text (NameFits) and whose province is
// the one given, at most kMaxListed. text: folded and upper-cased comune; province: empty or two
// characters; initialLetter: 1 for A to 26 for Z, any other lists nothing.
SearchResult SearchComune(const ArchiveImage& image, std::string_view text,
                          std::string_view province, bool exactMatch, int16_t initialLetter);
// The record numbered so; nothing below the first record or past the records the image holds.
std::optional<ComuneRecord> FetchComune(const ArchiveImage& image, int recordNumber);
// Whether the record numbered so holds exactly this record, compared in place: no copy made. A
// caller that found a record in an earlier reading asks this of the current one, so that a
// replaced or cut archive is never taken for the place the user chose.
bool HoldsRecord(const ArchiveImage& image, int recordNumber, const ComuneRecord& record);

}  // namespace zet
