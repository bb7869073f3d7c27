/*
 * Reads and writes CSV text through callbacks the caller supplies. CsvReader pulls input in
 * 65536-byte blocks into buffer_, hands out bytes through Next and Peek, and refills through Fill.
 * ReadHeader reads the first line raw, drops a UTF-8 byte order mark, notes the line end and
 * chooses the separator, then parses that line with a second reader over it. ReadRecord parses
 * each later record the same way. CsvWriter quotes fields where needed and passes its output on in
 * blocks.
 */
#include "lists/csv.h"

#include <algorithm>

namespace zet::lists {
namespace {

constexpr std::size_t kBlock = 1 << 16;

}  // namespace

CsvReader::CsvReader(ReadFn read) : read_(std::move(read)), buffer_(kBlock) {}

bool CsvReader::Fill() {
  if (eof_) return false;
  pos_ = 0;
  end_ = read_(buffer_.data(), buffer_.size());
  if (end_ == 0) eof_ = true;
  return end_ > 0;
}

int CsvReader::Peek() {
  if (pos_ == end_ && !Fill()) return -1;
  // The cast keeps bytes 0x80 and above positive, so they never look like the -1 end marker.
  return static_cast<unsigned char>(buffer_[pos_]);
}

int CsvReader::Next() {
  const int c = Peek();
  if (c >= 0) {
    ++pos_;
    ++consumed_;
  }
  return c;
}

// Delegates, then fixes the separator; undecided_ stays false, so DecideSeparator never runs for a
// strict reader.
CsvReader::CsvReader(ReadFn read, char separator) : CsvReader(std::move(read)) {
  separator_ = separator;
  strict_ = true;
}

HeaderRead CsvReader::ReadHeader(std::vector<std::string>& fields) {
  // The raw line first, byte by byte through the buffer: one pass however the input arrives.
  std::string raw;
  std::size_t commas = 0, semicolons = 0, inner = 0;
  bool quoted = false;
  int c;
  while ((c = Next()) >= 0) {
    // A 0xEF followed by 0xBB at the start of raw is held until the third byte shows whether the
    // three form a byte order mark; if they do not, both bytes stay as text.
    if (raw.empty() && c == 0xEF && Peek() == 0xBB) {
      raw.push_back(static_cast<char>(c));
      continue;
    }
    if (raw == "\xEF" && c == 0xBB && Peek() == 0xBF) {
      Next();
      raw.clear();
      bom_ = true;
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == '\n' || c == '\r')) {
      crlf_ = c == '\r' && Peek() == '\n';
      cr_ = c == '\r' && !crlf_;
      if (crlf_) Next();
      break;
    }
    if (quoted && c == '\n') ++inner;
    if (!quoted && c == ',') ++commas;
    if (!quoted && c == ';') ++semicolons;
    raw.push_back(static_cast<char>(c));
    if (raw.size() > kLongestHeader) {
      fields.clear();
      return HeaderRead::TooLong;
    }
  }
  // Input holding only a byte order mark still counts as a header, read as one empty field.
  if (c < 0 && raw.empty() && !bom_) {
    fields.clear();
    return HeaderRead::Empty;
  }
  if (!strict_) {
    // Ties go to ','. For example, "a;b;c,d" holds two semicolons and one comma, so it gives ';'.
    separator_ = semicolons > commas ? ';' : ',';
    undecided_ = semicolons == 0 && commas == 0;
  }
  // The same parser as every record, over the line alone.
  std::size_t at = 0;
  // raw holds no line end, so the inner reader's one record runs to the end of raw; its strictness
  // is copied from this reader just below.
  CsvReader line(
      [&raw, &at](char* buffer, std::size_t size) {
        const std::size_t n = std::min(size, raw.size() - at);
        raw.copy(buffer, n, at);
        at += n;
        return n;
      },
      separator_);
  line.strict_ = strict_;
  if (!line.ReadRecord(fields)) fields.assign(1, std::string());
  fault_ = line.fault_;
  // A quote still open here means the line ran to the end of the input.
  if (quoted) fault_ = CsvFault::UnclosedQuote;
  emptyLine_ = raw.empty();
  lines_ = 1 + inner;
  return HeaderRead::Read;
}

bool CsvReader::ReadRecord(std::vector<std::string>& fields) {
  // The strings of the last record are written over: a list's rows are alike in size.
  std::size_t count = 0;
  const auto nextField = [&fields, &count]() -> std::string& {
    if (count == fields.size()) fields.emplace_back();
    std::string& field = fields[count++];
    field.clear();
    return field;
  };
  fault_ = CsvFault::None;
  emptyLine_ = false;
  if (undecided_) DecideSeparator();
  int c = Next();
  if (c < 0) {
    fields.clear();
    return false;
  }
  if (c == '\n' || c == '\r') {
    EndLine(c);
    emptyLine_ = true;
    nextField();
    fields.resize(count);
    return true;
  }
  for (;;) {
    std::string& field = nextField();
    // Quoted: up to the closing quote; what follows it up to the separator is kept too, as
    // spreadsheets read it.
    if (c == '"') c = ReadQuoted(field);
    c = ReadPlain(field, c);
    // A separator followed by more text starts the next field. For "a,b," the closing separator
    // adds a third, empty field.
    if (c == separator_) {
      c = Next();
      if (c >= 0 && c != '\n' && c != '\r') continue;
      nextField();  // a separator closing the line leaves one more empty field
    }
    EndLine(c);
    fields.resize(count);
    return true;
  }
}

int CsvReader::ReadQuoted(std::string& field) {
  for (;;) {
    int c = Next();
    if (c < 0) {
      Flag(CsvFault::UnclosedQuote);
      return c;
    }
    if (c == '"') {
      if (Peek() == '"') {
        Next();
        field.push_back('"');
        continue;
      }
      // After a closing quote the next byte is returned; a strict reader flags it when it is text
      // rather than a separator, a line end or the end.
      c = Next();
      if (strict_ && Plain(c)) Flag(CsvFault::TextAfterQuote);
      return c;
    }
    if (c == '\n' || (c == '\r' && Peek() != '\n')) ++lines_;
    field.push_back(static_cast<char>(c));
  }
}

int CsvReader::ReadPlain(std::string& field, int c) {
  // runStart limits the quote check to this unquoted run, so a quote kept from a doubled pair in
  // the quoted part is not counted.
  const std::size_t runStart = field.size();
  while (Plain(c)) {
    field.push_back(static_cast<char>(c));
    // The rest of the run as it lies in the buffer, at once.
    std::size_t i = pos_;
    while (i < end_ && Plain(static_cast<unsigned char>(buffer_[i]))) ++i;
    // These bytes bypass Next, so consumed_ is advanced by hand.
    field.append(buffer_.data() + pos_, i - pos_);
    consumed_ += i - pos_;
    pos_ = i;
    c = Next();
  }
  if (strict_ && fault_ == CsvFault::None &&
      std::string_view(field).substr(runStart).find('"') != std::string_view::npos) {
    Flag(CsvFault::QuoteInField);
  }
  return c;
}

void CsvReader::EndLine(int c) {
  // CR LF is taken as one line end; the end of the input counts no line.
  if (c == '\r' && Peek() == '\n') {
    Next();
  } else if (c == '\r' && strict_) {
    Flag(CsvFault::BareCarriageReturn);
  }
  if (c >= 0) ++lines_;
}

void CsvReader::DecideSeparator() {
  if (Peek() < 0) return;
  std::size_t commas = 0, semicolons = 0;
  bool quoted = false;
  // The line as far as the buffer holds it.
  for (std::size_t i = pos_; i < end_; ++i) {
    const char c = buffer_[i];
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == '\n' || c == '\r')) break;
    if (!quoted && c == ',') ++commas;
    if (!quoted && c == ';') ++semicolons;
  }
  if (commas == 0 && semicolons == 0) return;
  separator_ = semicolons > commas ? ';' : ',';
  undecided_ = false;
}

void CsvWriter::Field(std::string_view text) {
  if (!first_) out_.push_back(separator_);
  first_ = false;
  bool quote = !text.empty() && (text.front() == ' ' || text.back() == ' ');
  for (const char c : text) {
    // Either separator: a reader guessing it from a header never miscounts.
    if (c == ',' || c == ';' || c == '"' || c == '\n' || c == '\r') {
      quote = true;
      break;
    }
  }
  if (!quote) {
    out_.append(text);
    return;
  }
  out_.push_back('"');
  for (const char c : text) {
    // Each quote is doubled: say "hi" becomes "say ""hi""".
    if (c == '"') out_.push_back('"');
    out_.push_back(c);
  }
  out_.push_back('"');
}

void CsvWriter::EndRecord() {
  out_.append(lineEnd_);
  first_ = true;
  if (out_.size() >= kBlock) Flush();
}

void CsvWriter::Flush() {
  if (out_.empty()) return;
  write_(out_);
  out_.clear();
}

}  // namespace zet::lists
