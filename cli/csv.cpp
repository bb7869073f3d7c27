#include "cli/csv.h"

#include <algorithm>

namespace zet::cli {
namespace {

constexpr std::size_t kBlock = 1 << 16;
constexpr std::string_view kBom = "\xEF\xBB\xBF";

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

bool CsvReader::Append() {
  if (eof_) return false;
  if (pos_ > 0) {
    std::copy(buffer_.begin() + static_cast<long>(pos_), buffer_.begin() + static_cast<long>(end_),
              buffer_.begin());
    end_ -= pos_;
    pos_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  const std::size_t got = read_(buffer_.data() + end_, buffer_.size() - end_);
  if (got == 0) eof_ = true;
  end_ += got;
  return got > 0;
}

bool CsvReader::ReadHeader(std::vector<std::string>& fields) {
  // Have the whole first line at hand, however the input arrives.
  std::size_t commas = 0, semicolons = 0;
  for (;;) {
    commas = semicolons = 0;
    bool quoted = false, ended = false;
    for (std::size_t i = pos_; i < end_ && !ended; ++i) {
      const char c = buffer_[i];
      if (c == '"') quoted = !quoted;
      if (quoted) continue;
      if (c == '\n' || c == '\r') {
        ended = i + 1 < end_ || eof_;  // a CR may still have its LF coming
        crlf_ = c == '\r' && i + 1 < end_ && buffer_[i + 1] == '\n';
        if (ended) break;
      }
      if (c == ',') ++commas;
      if (c == ';') ++semicolons;
    }
    if (ended || !Append()) break;
  }
  // The mark is taken off only at the very start.
  if (std::string_view(buffer_.data() + pos_, end_ - pos_).starts_with(kBom)) {
    pos_ += kBom.size();
    consumed_ += kBom.size();
    bom_ = true;
  }
  separator_ = semicolons > commas ? ';' : ',';
  return ReadRecord(fields);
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
  unclosedQuote_ = false;
  emptyLine_ = false;
  int c = Next();
  if (c < 0) {
    fields.clear();
    return false;
  }
  if (c == '\n' || c == '\r') {
    if (c == '\r' && Peek() == '\n') Next();
    emptyLine_ = true;
    nextField();
    fields.resize(count);
    return true;
  }
  const auto plain = [this](char ch) { return ch != separator_ && ch != '\n' && ch != '\r'; };
  for (;;) {
    std::string& field = nextField();
    if (c == '"') {
      // Quoted: up to the closing quote; what follows it up to the separator is kept too, as
      // spreadsheets read it.
      for (;;) {
        c = Next();
        if (c < 0) {
          unclosedQuote_ = true;
          break;
        }
        if (c == '"') {
          if (Peek() == '"') {
            Next();
            field.push_back('"');
            continue;
          }
          c = Next();
          break;
        }
        field.push_back(static_cast<char>(c));
      }
    }
    while (c >= 0 && plain(static_cast<char>(c))) {
      field.push_back(static_cast<char>(c));
      // The rest of the run as it lies in the buffer, at once.
      std::size_t i = pos_;
      while (i < end_ && plain(buffer_[i])) ++i;
      field.append(buffer_.data() + pos_, i - pos_);
      consumed_ += i - pos_;
      pos_ = i;
      c = Next();
    }
    if (c == separator_) {
      c = Next();
      if (c >= 0 && c != '\n' && c != '\r') continue;
      nextField();  // a separator closing the line leaves one more empty field
    }
    if (c == '\r' && Peek() == '\n') Next();
    fields.resize(count);
    return true;
  }
}

void CsvWriter::Field(std::string_view text) {
  if (!first_) out_.push_back(separator_);
  first_ = false;
  bool quote = !text.empty() && (text.front() == ' ' || text.back() == ' ');
  for (const char c : text) {
    if (c == separator_ || c == '"' || c == '\n' || c == '\r') {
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

}  // namespace zet::cli
