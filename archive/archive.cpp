#include "archive/archive.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

#include "archive/readonly_file.h"
#include "engine/text1252.h"

namespace zet {
namespace {

using detail::ReadOnlyFile;

constexpr int kFirstRecord = 3;     // records 1 and 2 are the header
constexpr int kChunkRecords = 512;  // 31 KB on the stack
constexpr std::size_t kLineLen = 66;

// Offsets of the fields inside a record.
constexpr int kCodeAt = 0, kCodeLen = 4;
constexpr int kCapAt = 4, kCapLen = 5;
constexpr int kProvAt = 9, kProvLen = 2;
constexpr int kStatusAt = 11;
constexpr int kNameAt = 12, kNameLen = 50;

constexpr int kSignatureLen = 24;
constexpr int kIndexAt = 24;
constexpr int kReservedAt = 78, kReservedLen = 46;

off_t RecordOffset(int recordNumber) { return static_cast<off_t>(recordNumber - 1) * kRecordSize; }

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

ComuneRecord RecordFrom(const char* raw) {
  ComuneRecord r;
  r.Code.assign(raw + kCodeAt, kCodeLen);
  r.Cap.assign(raw + kCapAt, kCapLen);
  r.Prov.assign(raw + kProvAt, kProvLen);
  r.Status = raw[kStatusAt];
  r.Name.assign(raw + kNameAt, kNameLen);
  return r;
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

ArchiveError ErrorOf(int code) { return {code, Utf8ToCp1252(std::strerror(code))}; }

const std::string kTitleNotFound = "ZET - archivio " + std::string(kArchiveName) + " non trovato";
const std::string kTitleNotRecognised =
    "ZET - archivio " + std::string(kArchiveName) + " non riconosciuto";

MessageBoxData FailureBox(const std::string& folder, int code) {
  const std::string shownFolder = Utf8ToCp1252(folder);
  std::string text;
  switch (code) {
    case ENOENT:
    case ENOTDIR:
      text = std::string("Per operare correttamente questo programma richiede") + CR +
             "che il file di archivio " + std::string(kArchiveName) + " si trovi nella stessa" +
             CR + "cartella dove risiede il programma ZET.EXE." + CR + "(" + shownFolder +
             ") Errore 53";
      break;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      text = shownFolder + CR + "Dispositivo protetto in scrittura o accesso negato. Errore 75";
      break;
    default:
      text = "Si \xE8 verificato l'errore " + std::to_string(code) + CR + ErrorOf(code).description;
      break;
  }
  return {text, kTitleNotFound, MsgIcon::Stop};
}

MessageBoxData SignatureBox(const std::string& archivePath) {
  return {Utf8ToCp1252(archivePath) + CR + "Questo file non \xE8 un file di archivio valido" + CR +
              "oppure \xE8  un archivio corrotto." + CR + "Il formato non \xE8 stato riconosciuto.",
          kTitleNotRecognised, MsgIcon::Stop};
}

// raw holds kHeaderSize bytes.
ArchiveHeader HeaderFrom(const char* raw) {
  ArchiveHeader header;
  header.Signature.assign(raw, kSignatureLen);
  for (int k = 0; k < 27; ++k) {
    const auto lo = static_cast<unsigned char>(raw[kIndexAt + 2 * k]);
    const auto hi = static_cast<unsigned char>(raw[kIndexAt + 2 * k + 1]);
    header.LetterIndex[k] = static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
  }
  header.Reserved.assign(raw + kReservedAt, kReservedLen);
  return header;
}

// Reads the records of one group in large blocks and hands them out one by one, so that the
// scan sees exactly what reading record by record would show it.
class GroupReader {
 public:
  enum class Got { Record, BeyondEnd, Error };

  GroupReader(const ReadOnlyFile& file, int end) : file_(file), end_(end) {}

  Got Read(int n, const char*& record, int& error) {
    if (n < first_ || n >= first_ + count_) {
      const Got got = Fill(n, error);
      if (got != Got::Record) return got;
    }
    record = buffer_.data() + static_cast<std::size_t>(n - first_) * kRecordSize;
    return Got::Record;
  }

 private:
  Got Fill(int n, int& error) {
    const int wanted = std::min(end_ - n, kChunkRecords);
    ssize_t got = file_.ReadAt(buffer_.data(), static_cast<std::size_t>(wanted) * kRecordSize,
                               RecordOffset(n));
    if (got < 0) {
      // The failure may lie further on, where the scan might never arrive: retry this
      // record alone and report a failure only if it is this record's own.
      got = file_.ReadAt(buffer_.data(), kRecordSize, RecordOffset(n));
      if (got < 0) {
        error = errno;
        return Got::Error;
      }
    }
    first_ = n;
    count_ = static_cast<int>(got / kRecordSize);  // a truncated record is no record
    return count_ == 0 ? Got::BeyondEnd : Got::Record;
  }

  const ReadOnlyFile& file_;
  const int end_;
  std::array<char, static_cast<std::size_t>(kChunkRecords) * kRecordSize> buffer_;
  int first_ = 0;
  int count_ = 0;
};

// Records [first, end) of the letter's group; false when there is none to scan.
bool GroupOf(const ArchiveHeader& header, int16_t initialLetter, int& first, int& end) {
  if (initialLetter < 1 || initialLetter > 26) return false;
  // Records 1 and 2 are the header: a slot pointing there reaches no comune.
  first = std::max<int>(header.LetterIndex[initialLetter - 1], kFirstRecord);
  end = header.LetterIndex[initialLetter];
  return end > first;
}

class FitTest {
 public:
  FitTest(std::string_view text, std::string_view province, bool exact)
      : text_(text), province_(province), exact_(exact) {}

  bool operator()(const char* record) const {
    if (!province_.empty() && std::string_view(record + kProvAt, kProvLen) != province_) {
      return false;
    }
    const std::string_view name(record + kNameAt, kNameLen);
    if (exact_) {
      if (name.front() == ' ' || text_.empty() || text_.back() == ' ') {
        return TrimBlanks(name) == text_;
      }
      // Nothing to trim in front: the text, then blanks only (cheaper than trimming first).
      return text_.size() <= name.size() && name.compare(0, text_.size(), text_) == 0 &&
             name.find_first_not_of(' ', text_.size()) == std::string_view::npos;
    }
    if (text_.size() > name.size()) return false;
    if (text_.empty()) return true;
    const std::size_t last = text_.size() - 1;
    // A plain loop: most names differ within the first characters, sooner than a call pays.
    for (std::size_t k = 0; k < last; ++k) {
      if (name[k] != text_[k]) return false;
    }
    // Folding turns a typed final apostrophe into a backquote, while the stored name keeps
    // the apostrophe before a letter: "SANT'" must still find SANT'ANGELO.
    return name[last] == text_[last] || (text_[last] == '`' && name[last] == '\'');
  }

 private:
  std::string_view text_;
  std::string_view province_;
  bool exact_;
};

}  // namespace

OpenResult OpenArchive(std::string_view programFolder) {
  OpenedArchive opened;
  opened.folder = std::string(programFolder);
  if (opened.folder.empty() || opened.folder.back() != '/') opened.folder += '/';
  opened.ArchivePath = opened.folder + std::string(kArchiveName);

  {
    const ReadOnlyFile probe(opened.ArchivePath);
    if (!probe.ok()) return {std::nullopt, FailureBox(opened.folder, probe.error())};
  }

  char raw[kHeaderSize];
  ssize_t got = 0;
  {
    const ReadOnlyFile file(opened.ArchivePath);
    if (!file.ok()) return {std::nullopt, FailureBox(opened.folder, file.error())};
    got = file.ReadAt(raw, sizeof raw, 0);
    if (got < 0) {
      const int code = errno;
      return {std::nullopt, FailureBox(opened.folder, code)};
    }
  }
  if (got < kHeaderSize || std::string_view(raw, kSignatureLen) != kSignature) {
    return {std::nullopt, SignatureBox(opened.ArchivePath)};
  }

  opened.header = HeaderFrom(raw);
  return {std::move(opened), {}};
}

SearchResult SearchComune(const std::string& archivePath, const ArchiveHeader& header,
                          std::string_view text, std::string_view province, bool exactMatch,
                          int16_t initialLetter) {
  SearchResult result;
  const ReadOnlyFile file(archivePath);
  if (!file.ok()) {
    result.error = ErrorOf(file.error());
    return result;
  }
  int first = 0, end = 0;
  if (!GroupOf(header, initialLetter, first, end)) return result;

  result.lines.reserve(static_cast<std::size_t>(std::min(end - first, kMaxListed)));
  const FitTest fits(text, province, exactMatch);
  GroupReader reader(file, end);
  for (int n = first; n < end; ++n) {
    const char* record = nullptr;
    int error = 0;
    const GroupReader::Got got = reader.Read(n, record, error);
    if (got == GroupReader::Got::Error) {
      result.lines.clear();
      result.error = ErrorOf(error);
      return result;
    }
    if (got == GroupReader::Got::BeyondEnd) break;  // so is every later record
    if (!fits(record)) continue;
    if (result.lines.size() >= static_cast<std::size_t>(kMaxListed)) break;
    result.lines.push_back(LineOf(n, record));
  }
  return result;
}

FetchResult FetchComune(const std::string& archivePath, int recordNumber) {
  FetchResult result;
  const ReadOnlyFile file(archivePath);
  if (!file.ok()) {
    result.error = ErrorOf(file.error());
    return result;
  }
  if (recordNumber < kFirstRecord) return result;
  char raw[kRecordSize];
  const ssize_t got = file.ReadAt(raw, sizeof raw, RecordOffset(recordNumber));
  if (got < 0) {
    result.error = ErrorOf(errno);
    return result;
  }
  if (got == kRecordSize) result.record = RecordFrom(raw);
  return result;
}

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
  // The archive holds at most 32767 records; anything longer is read no further.
  constexpr std::size_t kMaxBytes = static_cast<std::size_t>(INT16_MAX) * kRecordSize;
  std::string bytes(kMaxBytes, '\0');
  const ssize_t got = file.ReadAt(bytes.data(), bytes.size(), 0);
  if (got < 0) {
    result.error = ErrorOf(errno);
    return result;
  }
  bytes.resize(static_cast<std::size_t>(got));
  bytes.shrink_to_fit();
  if (bytes.size() < static_cast<std::size_t>(kHeaderSize) ||
      std::string_view(bytes).substr(0, kSignatureLen) != kSignature) {
    result.recognised = false;
    return result;
  }
  result.image = ArchiveImage{HeaderFrom(bytes.data()), std::move(bytes)};
  return result;
}

SearchResult SearchComune(const ArchiveImage& image, std::string_view text,
                          std::string_view province, bool exactMatch, int16_t initialLetter) {
  SearchResult result;
  int first = 0, end = 0;
  if (!GroupOf(image.header, initialLetter, first, end)) return result;
  // A truncated record is no record, as for the file.
  const int stored = static_cast<int>(image.bytes.size() / kRecordSize);
  end = std::min(end, stored + 1);
  const FitTest fits(text, province, exactMatch);
  for (int n = first; n < end; ++n) {
    const char* record = image.bytes.data() + RecordOffset(n);
    if (!fits(record)) continue;
    if (result.lines.size() >= static_cast<std::size_t>(kMaxListed)) break;
    result.lines.push_back(LineOf(n, record));
  }
  return result;
}

std::optional<ComuneRecord> FetchComune(const ArchiveImage& image, int recordNumber) {
  if (recordNumber < kFirstRecord) return std::nullopt;
  const auto at = static_cast<std::size_t>(RecordOffset(recordNumber));
  if (at + kRecordSize > image.bytes.size()) return std::nullopt;
  return RecordFrom(image.bytes.data() + at);
}

StatusView StatusDisplay(const ComuneRecord& record) {
  const StatusView withCap{true, "CAP", record.Cap};
  switch (record.Status) {
    case '#':
    case 'c':
      return withCap;
    case 'a':
    case 'b':
      return {true, "", "Soppr."};
    case 'd':
      return {true, "", "Rinom."};
    case 'e':
      return NumberAtStart(record.Cap) == 0 ? StatusView{true, "", "Estero"} : withCap;
    default:
      return {};
  }
}

}  // namespace zet
