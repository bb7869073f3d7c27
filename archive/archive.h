// COMUNI.ZET: the header, the 62-byte records, opening, search and fetch.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/message.h"

namespace zet {

inline constexpr std::string_view kArchiveName = "COMUNI.ZET";
inline constexpr std::string_view kSignature = "ZET Serafindo Lunte 98  ";
inline constexpr int kHeaderSize = 124;
inline constexpr int kRecordSize = 62;
inline constexpr int kMaxListed = 1001;  // the search stops beyond this many lines

struct ArchiveHeader {
  std::string Signature;                 // 24 bytes
  std::array<int16_t, 27> LetterIndex{};  // slot p-1: first record of letter p; slot 26: end
  std::string Reserved;                  // 46 bytes, never used
};

// Fields hold exactly their width, padding included (Windows-1252).
struct ComuneRecord {
  std::string Code;    // 4
  std::string Cap;     // 5
  std::string Prov;    // 2
  char Status = ' ';   // 1
  std::string Name;    // 50
};

struct OpenedArchive {
  std::string folder;       // the program folder, ending in "/"
  std::string ArchivePath;  // folder + "COMUNI.ZET"
  ArchiveHeader header;
};

// Either the archive or the box that ends the start-up.
struct OpenResult {
  std::optional<OpenedArchive> archive;
  MessageBoxData failure;
};
OpenResult OpenArchive(std::string_view programFolder);

// A failure to open or read the archive after start-up.
struct ArchiveError {
  int code = 0;             // errno, or 0 for a short read
  std::string description;  // Windows-1252, for the message box
};

struct SearchResult {
  std::vector<std::string> lines;  // CandidateLines in record order, at most kMaxListed
  std::optional<ArchiveError> error;
};
// text: folded and upper-cased comune; province: empty or two characters.
SearchResult SearchComune(const std::string& archivePath, const ArchiveHeader& header,
                          std::string_view text, std::string_view province, bool exactMatch,
                          int16_t initialLetter);

struct FetchResult {
  std::optional<ComuneRecord> record;  // empty when the number fits no record
  std::optional<ArchiveError> error;
};
FetchResult FetchComune(const std::string& archivePath, int recordNumber);

// The 66-character list line: number (5), blank, Name (50), "(", Prov, ") ", Cap.
std::string CandidateLine(int recordNumber, const ComuneRecord& record);
// The decimal number at the start of the line's first five characters, blanks skipped.
int16_t RecordNumberOf(std::string_view line);

struct StatusView {
  bool changes = false;  // false: leave caption and label as they are
  std::string caption;   // over the box beside the code: "CAP" or empty
  std::string label;     // in it: the postal code or a status word
};
StatusView StatusDisplay(const ComuneRecord& record);

// The whole archive read once, for a caller that searches many times (a list of people): the
// same searches and fetches as above, with the same comparison, without a file read each.
struct ArchiveImage {
  ArchiveHeader header;
  std::string bytes;  // the file as read, header included
};
struct LoadResult {
  std::optional<ArchiveImage> image;
  std::optional<ArchiveError> error;  // the file could not be read
  bool recognised = true;             // false: read, but its signature is not the archive's
};
LoadResult LoadArchive(const std::string& archivePath);
SearchResult SearchComune(const ArchiveImage& image, std::string_view text,
                          std::string_view province, bool exactMatch, int16_t initialLetter);
std::optional<ComuneRecord> FetchComune(const ArchiveImage& image, int recordNumber);

}  // namespace zet
