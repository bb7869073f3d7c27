// Lists as spreadsheets save them: RFC 4180 quoting, UTF-8 with or without a byte order mark,
// fields separated by "," or ";" as the header line shows. The one CSV reader of the program:
// lists are read leniently, as spreadsheets read them; the archive builder reads its list of
// places strictly, every quoting fault named.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zet::lists {

// Fills buffer with up to size bytes; 0 at the end of the input.
using ReadFn = std::function<std::size_t(char* buffer, std::size_t size)>;
// Writes all of the bytes.
using WriteFn = std::function<void(std::string_view bytes)>;

// What is wrong with a record's quoting. A lenient reader keeps what follows a closing quote
// and a quote inside a field as text, as spreadsheets do; a strict one reports them.
enum class CsvFault {
  None,
  UnclosedQuote,       // a quoted field runs to the end of the input
  TextAfterQuote,      // "ab"c
  QuoteInField,        // ab"c
  BareCarriageReturn,  // a CR not followed by LF, outside quotes
};

// The longest header line read; past it the input is no list (a stray quote, a binary file).
inline constexpr std::size_t kLongestHeader = 1 << 20;

// What reading a list's first line gave.
enum class HeaderRead {
  Read,
  Empty,    // no line at all
  TooLong,  // longer than kLongestHeader: no list (a stray quote, a binary file)
};

class CsvReader {
 public:
  explicit CsvReader(ReadFn read);
  // Strict: the separator is fixed, and fault() reports every quoting fault.
  CsvReader(ReadFn read, char separator);

  // The first line, read by the same parser as the records in one pass. The separator is the
  // one of "," and ";" it holds more of outside quotes ("," when it holds neither). Fields
  // empty unless Read.
  [[nodiscard]] HeaderRead ReadHeader(std::vector<std::string>& fields);
  // One record: false at the end of the input. Lines end in LF, CRLF or CR; a quoted field
  // may hold separators, line ends and doubled quotes.
  bool ReadRecord(std::vector<std::string>& fields);

  // Decided by the header line, or by the first line after it that holds one, when it held
  // none (a title above the list).
  char separator() const { return separator_; }
  // The record just read had a quote left open at the end of the input.
  bool unclosedQuote() const { return fault_ == CsvFault::UnclosedQuote; }
  // The first quoting fault of the record just read (a lenient reader: only UnclosedQuote).
  CsvFault fault() const { return fault_; }
  // Line ends read so far, those inside quoted fields included: the next record starts on
  // line linesDone() + 1.
  std::uint64_t linesDone() const { return lines_; }
  // The record just read was an empty line.
  bool emptyLine() const { return emptyLine_; }
  std::uint64_t bytesRead() const { return consumed_; }
  // What the header line showed: a byte order mark, and its line end ("\r\n", "\r" or "\n").
  bool hadBom() const { return bom_; }
  std::string_view lineEnd() const { return crlf_ ? "\r\n" : cr_ ? "\r" : "\n"; }

 private:
  int Next();  // a byte, or -1 at the end
  int Peek();
  bool Fill();
  // A first line with neither separator (a title): the first line that has one decides.
  void DecideSeparator();
  // A quoted field's text up to its closing quote; the byte after that quote.
  int ReadQuoted(std::string& field);
  // The unquoted run of a field from c on; the byte that ends it.
  int ReadPlain(std::string& field, int c);
  // After a record's last byte c: its line end (CR LF as one) read and counted.
  void EndLine(int c);
  // A byte of a field's text: no separator, no line end, not the end.
  bool Plain(int c) const { return c >= 0 && c != separator_ && c != '\n' && c != '\r'; }
  void Flag(CsvFault fault) {
    if (fault_ == CsvFault::None) fault_ = fault;
  }

  ReadFn read_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uint64_t consumed_ = 0;
  bool eof_ = false;
  char separator_ = ',';
  bool strict_ = false;
  bool undecided_ = false;
  CsvFault fault_ = CsvFault::None;
  std::uint64_t lines_ = 0;
  bool emptyLine_ = false;
  bool bom_ = false;
  bool crlf_ = false;
  bool cr_ = false;  // a bare CR, as old Mac programs end lines
};

// Writes records with the given separator and line end, quoting a field only when it
// holds either separator, a quote, a line end, or a blank at either end.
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

}  // namespace zet::lists
