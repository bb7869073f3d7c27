// Lists as spreadsheets save them: RFC 4180 quoting, UTF-8 with or without a byte order mark,
// fields separated by "," or ";" as the header line shows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zet::cli {

// Fills buffer with up to size bytes; 0 at the end of the input.
using ReadFn = std::function<std::size_t(char* buffer, std::size_t size)>;
// Writes all of the bytes.
using WriteFn = std::function<void(std::string_view bytes)>;

class CsvReader {
 public:
  explicit CsvReader(ReadFn read);

  // The first line. The separator is the one of "," and ";" it holds more of outside quotes
  // ("," when it holds neither). False on an empty input.
  bool ReadHeader(std::vector<std::string>& fields);
  // One record: false at the end of the input. Lines end in LF, CRLF or CR; a quoted field
  // may hold separators, line ends and doubled quotes.
  bool ReadRecord(std::vector<std::string>& fields);

  char separator() const { return separator_; }
  // The record just read had a quote left open at the end of the input.
  bool unclosedQuote() const { return unclosedQuote_; }
  // The record just read was an empty line.
  bool emptyLine() const { return emptyLine_; }
  std::uint64_t bytesRead() const { return consumed_; }
  // What the header line showed: a byte order mark, and its line end ("\r\n" or "\n").
  bool hadBom() const { return bom_; }
  std::string_view lineEnd() const { return crlf_ ? "\r\n" : "\n"; }

 private:
  int Next();  // a byte, or -1 at the end
  int Peek();
  bool Fill();
  bool Append();  // reads more after what is buffered

  ReadFn read_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uint64_t consumed_ = 0;
  bool eof_ = false;
  char separator_ = ',';
  bool unclosedQuote_ = false;
  bool emptyLine_ = false;
  bool bom_ = false;
  bool crlf_ = false;
};

// Writes records with the given separator and line end, quoting a field only when it
// holds the separator, a quote, a line end, or a blank at either end.
class CsvWriter {
 public:
  CsvWriter(WriteFn write, char separator, std::string_view lineEnd = "\r\n")
      : write_(std::move(write)), separator_(separator), lineEnd_(lineEnd) {}
  ~CsvWriter() { Flush(); }
  CsvWriter(const CsvWriter&) = delete;
  CsvWriter& operator=(const CsvWriter&) = delete;

  void Field(std::string_view text);
  void EndRecord();
  void Raw(std::string_view bytes) { out_.append(bytes); }
  void Flush();

 private:
  WriteFn write_;
  char separator_;
  std::string lineEnd_;
  std::string out_;
  bool first_ = true;
};

}  // namespace zet::cli
