#include "archive/archive.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <vector>

#include "archive/periods.h"
#include "archive/readonly_file.h"
#include "archive/record.h"
#include "engine/text1252.h"

namespace zet {
namespace {

using detail::ErrorOf;
using detail::ReadOnlyFile;
using detail::RecordFrom;
using detail::RecordOffset;

constexpr std::size_t kLineLen = 66;

// The list line: number, blank, Name, "(", Prov, ") ", Cap; each cut to its width over blanks.
std::string LineOf(int recordNumber, std::string_view name, std::string_view prov,
                   std::string_view cap) {
  std::string line(kLineLen, ' ');
  const auto put = [&line](std::size_t at, std::string_view text, std::size_t width) {
    std::memcpy(line.data() + at, text.data(), std::min(text.size(), width));
  };
  char digits[16];
  const char* end = std::to_chars(digits, digits + sizeof digits, recordNumber).ptr;
  put(0, std::string_view(digits, static_cast<std::size_t>(end - digits)), 5);
  put(6, name, kNameLen);
  line[56] = '(';
  put(57, prov, kProvLen);
  line[59] = ')';
  put(61, cap, kCapLen);
  return line;
}

std::string LineOf(int recordNumber, const char* raw) {
  return LineOf(recordNumber, std::string_view(raw + kNameAt, kNameLen),
                std::string_view(raw + kProvAt, kProvLen), std::string_view(raw + kCapAt, kCapLen));
}

// Blanks skipped, digits read up to the first other character; a text without digits is 0.
long NumberAtStart(std::string_view text) {
  long value = 0;
  for (const char c : text) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > 1'000'000) break;  // far beyond any field of five characters
  }
  return value;
}

std::string DescriptionOf(int code) { return Utf8ToCp1252(std::strerror(code)); }


OpenFailure::Kind KindOf(int code) {
  switch (RefusalOf(code)) {
    case Refusal::Missing: return OpenFailure::Kind::Missing;
    case Refusal::Denied: return OpenFailure::Kind::Refused;
    case Refusal::Other: break;
  }
  return OpenFailure::Kind::Other;
}

// The header of an open file, read and checked; nullopt with error 0 when it is no archive.
std::optional<ArchiveHeader> ReadHeader(const ReadOnlyFile& file, int& error) {
  error = 0;
  char raw[kHeaderSize];
  const ssize_t got = file.ReadAt(raw, sizeof raw, 0);
  if (got < 0) {
    error = errno;
    return std::nullopt;
  }
  const long long size = file.Size();
  if (size < 0) {
    error = errno;
    return std::nullopt;
  }
  return HeaderOf(std::string_view(raw, static_cast<std::size_t>(got)), size);
}

// raw holds kHeaderSize bytes.
ArchiveHeader HeaderFrom(const char* raw) {
  ArchiveHeader header;
  header.Signature.assign(raw, kSignatureLen);
  for (int k = 0; k < kIndexSlots; ++k) {
    const auto lo = static_cast<unsigned char>(raw[kIndexAt + 2 * k]);
    const auto hi = static_cast<unsigned char>(raw[kIndexAt + 2 * k + 1]);
    header.LetterIndex[k] = static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
  }
  header.Reserved.assign(raw + kReservedAt, kReservedLen);
  return header;
}

bool IsGap(char c) { return c == ' ' || c == '-'; }
bool IsMark(char c) { return c == '\'' || c == '`'; }
bool IsVowel(char c) { return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U'; }
// What the folding changes, or a mark that the comparison may skip: no other byte of a stored
// name needs it.
bool Special(char c) { return static_cast<unsigned char>(c) >= 0x80 || IsMark(c); }

// Letters with a diacritic as their plain capitals: CHÂTILLON as CHATILLON, WEINSTRAßE as
// WEINSTRASSE. Every other byte stays, so the comparison stays one by code value.
template <typename Put>
void FoldEach(std::string_view text, Put put) {
  for (const char c : text) {
    const std::string_view plain = PlainLetters(static_cast<unsigned char>(c));
    if (plain.empty()) {
      put(c);
    } else {
      for (const char p : plain) put(static_cast<char>(UpperChar(static_cast<unsigned char>(p))));
    }
  }
}

std::string Folded(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 4);
  FoldEach(text, [&out](char c) { out.push_back(c); });
  return out;
}

// A mark that the folding wrote after a vowel of the name, for an accent.
bool AccentMark(std::string_view name, std::size_t i) {
  return i > 0 && i < name.size() && IsMark(name[i]) && IsVowel(name[i - 1]);
}

// Whether the folded text fits the folded name, as NameFits tells.
bool FoldedFits(std::string_view name, std::string_view text, bool exact) {
  if (exact) name = TrimBlanks(name);
  const std::size_t n = text.size();
  std::size_t i = 0;
  for (std::size_t k = 0; k < n; ++k, ++i) {
    const char b = text[k];
    if (!IsMark(b) && AccentMark(name, i)) ++i;
    if (i >= name.size()) return false;
    const char a = name[i];
    if (a == b || (IsGap(a) && IsGap(b))) continue;
    // Which mark the folding wrote depends on what followed it: a blank gives the backquote, a
    // hyphen or a letter the apostrophe. Where text has a gap next, name must have one too,
    // which the next round checks.
    if (IsMark(a) && IsMark(b) && ((k + 1 == n && !exact) || (k + 1 < n && IsGap(text[k + 1])))) {
      continue;
    }
    return false;
  }
  if (!exact) return true;
  if (AccentMark(name, i)) ++i;
  return i == name.size();
}

// The comparison of a name that holds something to fold, or that the quick test cannot decide.
[[gnu::noinline]] bool FitsFolded(std::string_view name, std::string_view text, bool exact) {
  // Each byte folds to at most two.
  char buffer[2 * kNameLen];
  std::size_t len = 0;
  FoldEach(name.substr(0, kNameLen), [&](char c) { buffer[len++] = c; });
  return FoldedFits(std::string_view(buffer, len), text, exact);
}

// name: the stored 50 characters; text: folded. Most names differ from the text within the first
// characters, and most hold nothing to fold: those are decided on the bytes as stored.
inline bool FitsStored(std::string_view name, std::string_view text, bool exact) {
  const std::size_t n = text.size();
  if (n <= name.size() && name.front() != ' ') {
    std::size_t k = 0;
    for (; k < n; ++k) {
      const char a = name[k], b = text[k];
      if (Special(a)) break;
      if (a == b || (IsGap(a) && IsGap(b))) continue;
      return false;  // folding leaves everything before the first special byte as it is
    }
    if (k == n) {
      if (!exact || k == name.size() || (name[k] == ' ' && TrimBlanks(name.substr(k)).empty())) {
        return true;
      }
      if (!Special(name[k])) return false;
    }
  }
  return FitsFolded(name, text, exact);
}

// Records [first, end) of the letter's group; false when there is none to scan. The header is
// checked (HeaderOf): the group starts at record 3 or later and lies inside the file.
bool GroupOf(const ArchiveHeader& header, int16_t initialLetter, int& first, int& end) {
  if (initialLetter < 1 || initialLetter > 26) return false;
  first = header.LetterIndex[initialLetter - 1];
  end = header.LetterIndex[initialLetter];
  return end > first;
}

class FitTest {
 public:
  FitTest(std::string_view text, std::string_view province, bool exact)
      : text_(Folded(text)), province_(province), exact_(exact) {}

  bool operator()(const char* record) const {
    if (!province_.empty() && std::string_view(record + kProvAt, kProvLen) != province_) {
      return false;
    }
    return FitsStored(std::string_view(record + kNameAt, kNameLen), text_, exact_);
  }

 private:
  std::string text_;
  std::string_view province_;
  bool exact_;
};

}  // namespace

std::optional<ArchiveHeader> HeaderOf(std::string_view bytes, long long fileSize) {
  if (bytes.size() < static_cast<std::size_t>(kHeaderSize) ||
      bytes.substr(0, kSignatureLen) != kSignature) {
    return std::nullopt;
  }
  const ArchiveHeader header = HeaderFrom(bytes.data());

  // A file cut short, or a header that belongs to another file, shows here: a search would
  // otherwise miss the places of the lost records and blame the typed name.
  if (header.LetterIndex[0] < kFirstRecord) return std::nullopt;
  for (int k = 1; k < 27; ++k) {
    if (header.LetterIndex[k] < header.LetterIndex[k - 1]) return std::nullopt;
  }
  const long long last = header.LetterIndex[26] - 1;  // the last record of the Z group
  if (last * kRecordSize > fileSize) return std::nullopt;
  return header;
}

OpenResult OpenArchive(std::string_view programFolder) {
  OpenResult result;
  OpenFailure& failure = result.failure;
  failure.folder = std::string(programFolder);
  if (failure.folder.empty() || failure.folder.back() != '/') failure.folder += '/';
  failure.ArchivePath = failure.folder + std::string(kArchiveName);
  const auto fail = [&failure](int code) {
    failure.kind = KindOf(code);
    failure.code = code;
    failure.description = DescriptionOf(code);
  };

  {
    const ReadOnlyFile probe(failure.ArchivePath);
    if (!probe.ok()) {
      fail(probe.error());
      return result;
    }
  }

  std::optional<ArchiveHeader> header;
  {
    const ReadOnlyFile file(failure.ArchivePath);
    if (!file.ok()) {
      fail(file.error());
      return result;
    }
    int error = 0;
    header = ReadHeader(file, error);
    if (error != 0) {
      fail(error);
      return result;
    }
  }
  // Records whole but their periods cut short: not the archive the builder wrote, as a load of
  // the whole file also finds.
  if (!header || ReadPeriods(failure.ArchivePath, {}).error) {
    failure.kind = OpenFailure::Kind::NotRecognised;
    return result;
  }
  result.archive = OpenedArchive{failure.folder, failure.ArchivePath, std::move(*header)};
  return result;
}

std::string ProgramFolder() {
  std::error_code failed;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (failed) return {};
  std::string folder = exe.parent_path().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

bool NameFits(std::string_view name, std::string_view text, bool exactMatch) {
  if (name.empty()) return text.empty();
  return FitsStored(name, Folded(text), exactMatch);
}

ComuneRecord SearchResult::Record(std::size_t i) const {
  return RecordFrom(records.data() + i * kRecordSize);
}

std::string SearchResult::Line(std::size_t i) const {
  return LineOf(numbers[i], records.data() + i * kRecordSize);
}

std::vector<std::string> SearchResult::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(numbers.size());
  for (std::size_t i = 0; i < numbers.size(); ++i) lines.push_back(Line(i));
  return lines;
}

namespace {

// Appends the record to the result; false once the result is full, the record not taken.
inline bool Take(SearchResult& result, int number, const char* record, int end) {
  if (result.numbers.size() >= static_cast<std::size_t>(kMaxListed)) return false;
  if (result.numbers.empty()) {
    const auto most = static_cast<std::size_t>(std::min(end - number, kMaxListed));
    result.numbers.reserve(most);
    result.records.reserve(most * kRecordSize);
  }
  result.numbers.push_back(number);
  result.records.append(record, kRecordSize);
  return true;
}

// The count records from number n on, at block, until the result is full.
void Scan(SearchResult& result, const FitTest& fits, int n, const char* block, int count, int end) {
  for (int i = 0; i < count; ++i) {
    const char* record = block + static_cast<std::size_t>(i) * kRecordSize;
    if (fits(record) && !Take(result, n + i, record, end)) return;
  }
}

}  // namespace

std::string CandidateLine(int recordNumber, const ComuneRecord& record) {
  return LineOf(recordNumber, record.Name, record.Prov, record.Cap);
}

int16_t RecordNumberOf(std::string_view line) {
  const long value = NumberAtStart(line.substr(0, 5));
  // Five digits may exceed 16 bits; such a number names no record.
  return value > INT16_MAX ? int16_t{0} : static_cast<int16_t>(value);
}

LoadResult LoadArchive(const std::string& archivePath) {
  LoadResult result;
  const ReadOnlyFile file(archivePath);
  if (!file.ok()) {
    result.error = ErrorOf(file.error());
    return result;
  }
  // The archive holds at most 32767 records and their periods (archive/periods.h); anything
  // longer is read no further. Sized by the file, so that a small archive does not cost the
  // largest one's memory.
  constexpr long long kMaxBytes = static_cast<long long>(INT16_MAX) * kRecordSize + kRecordSize +
                                  static_cast<long long>(INT16_MAX) * 16;
  const long long size = file.Size();
  if (size < 0) {
    result.error = ErrorOf(errno);
    return result;
  }
  std::string bytes(static_cast<std::size_t>(std::clamp<long long>(size, kHeaderSize, kMaxBytes)),
                    '\0');
  const ssize_t got = file.ReadAt(bytes.data(), bytes.size(), 0);
  if (got < 0) {
    result.error = ErrorOf(errno);
    return result;
  }
  bytes.resize(static_cast<std::size_t>(got));
  bytes.shrink_to_fit();
  std::optional<ArchiveHeader> header = HeaderOf(bytes, static_cast<long long>(bytes.size()));
  if (!header) {
    result.recognised = false;
    return result;
  }
  result.image = ArchiveImage{std::move(*header), std::move(bytes)};
  // Records whole but their periods cut short: the file was cut, or is being replaced.
  if (ReadPeriods(*result.image, {}).error) {
    result.image.reset();
    result.recognised = false;
  }
  return result;
}

SearchResult SearchComune(const ArchiveImage& image, std::string_view text,
                          std::string_view province, bool exactMatch, int16_t initialLetter) {
  SearchResult result;
  int first = 0, end = 0;
  if (!GroupOf(image.header, initialLetter, first, end)) return result;
  // A truncated record is no record: an image not read by LoadArchive may end inside its index.
  const int stored = static_cast<int>(image.bytes.size() / kRecordSize);
  end = std::min(end, stored + 1);
  const FitTest fits(text, province, exactMatch);
  if (end > first)
    Scan(result, fits, first, image.bytes.data() + RecordOffset(first), end - first, end);
  return result;
}

std::optional<ComuneRecord> FetchComune(const ArchiveImage& image, int recordNumber) {
  if (recordNumber < kFirstRecord) return std::nullopt;
  const auto at = static_cast<std::size_t>(RecordOffset(recordNumber));
  if (at + kRecordSize > image.bytes.size()) return std::nullopt;
  return RecordFrom(image.bytes.data() + at);
}

bool HoldsRecord(const ArchiveImage& image, int recordNumber, const ComuneRecord& record) {
  if (recordNumber < kFirstRecord) return false;
  const auto at = static_cast<std::size_t>(RecordOffset(recordNumber));
  if (at + kRecordSize > image.bytes.size()) return false;
  const std::string_view raw(image.bytes.data() + at, kRecordSize);
  return raw.substr(kCodeAt, kCodeLen) == record.Code && raw.substr(kCapAt, kCapLen) == record.Cap &&
         raw.substr(kProvAt, kProvLen) == record.Prov && raw[kStatusAt] == record.Status &&
         raw.substr(kNameAt, kNameLen) == record.Name;
}

Refusal RefusalOf(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR: return Refusal::Missing;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return Refusal::Denied;
    default: return Refusal::Other;
  }
}

PlaceStatus StatusOf(char letter) {
  switch (letter) {
    case '#':
    case 'c': return PlaceStatus::InForce;
    case 'a':
    case 'b': return PlaceStatus::Suppressed;
    case 'd': return PlaceStatus::EarlierName;
    case 'e': return PlaceStatus::Foreign;
    default: return PlaceStatus::Unknown;
  }
}

Beside BesideCode(const ComuneRecord& record) {
  const PlaceStatus status = StatusOf(record.Status);
  // A state's postal code is 00000 where it has none (San Marino has one).
  const bool postalCode = status == PlaceStatus::InForce ||
                          (status == PlaceStatus::Foreign && NumberAtStart(record.Cap) != 0);
  return {status, postalCode};
}

namespace detail {

ComuneRecord RecordFrom(const char* raw) {
  ComuneRecord r;
  r.Code.assign(raw + kCodeAt, kCodeLen);
  r.Cap.assign(raw + kCapAt, kCapLen);
  r.Prov.assign(raw + kProvAt, kProvLen);
  r.Status = raw[kStatusAt];
  r.Name.assign(raw + kNameAt, kNameLen);
  return r;
}

ArchiveError ErrorOf(int code) { return {ArchiveError::Kind::System, code, DescriptionOf(code)}; }

}  // namespace detail

}  // namespace zet
