// Lists as spreadsheets write them, read record by record; written back so they read the same.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "lists/text_source.h"
#include "lists/csv.h"

namespace {

using zet::lists::CsvReader;
using zet::lists::CsvWriter;
using Records = std::vector<std::vector<std::string>>;

using zet::testing::Source;

// separator stays 0 when no header could be read. records holds the header first, then each record
// in order.
struct Read {
  char separator = 0;
  Records records;  // header first
};

// piece is handed to Source, so a test can feed the same text in chunks of different sizes.
Read ReadAll(const std::string& text, std::size_t piece = 1 << 16) {
  CsvReader reader(Source(text, piece));
  Read r;
  std::vector<std::string> fields;
  // Anything but a complete header leaves r empty with separator 0, as for empty input.
  if (reader.ReadHeader(fields) != zet::lists::HeaderRead::Read) return r;
  r.separator = reader.separator();
  r.records.push_back(fields);
  while (reader.ReadRecord(fields)) r.records.push_back(fields);
  return r;
}

struct Case {
  const char* what;
  std::string text;
  char separator;
  Records records;
};

TEST(Csv, ReadsWhatSpreadsheetsWrite) {
  // In the majority case the header has two semicolons against one comma, so ';' wins and c,d
  // stays one field. Quoted separators are not counted, so the next header counts two commas and
  // no semicolon. A header with no separator falls back to ','. An empty line reads as one empty
  // field, and text after a closing quote is appended to the field.
  const std::vector<Case> cases = {
      {"commas, LF", "a,b\n1,2\n", ',', {{"a", "b"}, {"1", "2"}}},
      {"semicolons, CRLF, no final line end", "a;b\r\n1;2", ';', {{"a", "b"}, {"1", "2"}}},
      {"the header's majority decides",
       "a;b;c,d\n1;2;3,4\n",
       ';',
       {{"a", "b", "c,d"}, {"1", "2", "3,4"}}},
      {"separators inside quotes do not count",
       "\"a;b;c\",d,e\nx,y,z\n",
       ',',
       {{"a;b;c", "d", "e"}, {"x", "y", "z"}}},
      {"quoted separator, doubled quote, line end in a field",
       "n;m\n\"x;y\";\"he said \"\"hi\"\"\"\n\"two\r\nlines\";z\n",
       ';',
       {{"n", "m"}, {"x;y", "he said \"hi\""}, {"two\r\nlines", "z"}}},
      {"BOM",
       "\xEF\xBB\xBF"
       "cognome;nome\nRossi;Mario\n",
       ';',
       {{"cognome", "nome"}, {"Rossi", "Mario"}}},
      {"old Mac line ends", "a,b\r1,2\r", ',', {{"a", "b"}, {"1", "2"}}},
      {"empty fields and a closing separator",
       "a;b;c\n;;\n1;;\n",
       ';',
       {{"a", "b", "c"}, {"", "", ""}, {"1", "", ""}}},
      {"an empty line is a record", "a,b\n\n1,2\n", ',', {{"a", "b"}, {""}, {"1", "2"}}},
      {"an empty CRLF line is one record",
       "a;b\r\n1;2\r\n\r\n3;4\r\n",
       ';',
       {{"a", "b"}, {"1", "2"}, {""}, {"3", "4"}}},
      {"a quoted header field holding the other separator",
       "\"a,b\";c;d\n1;2;3\n",
       ';',
       {{"a,b", "c", "d"}, {"1", "2", "3"}}},
      {"text after a closing quote is kept", "a,b\n\"x\"y,2\n", ',', {{"a", "b"}, {"xy", "2"}}},
      {"no separator at all", "cognome\nRossi\n", ',', {{"cognome"}, {"Rossi"}}},
  };
  for (const Case& c : cases) {
    // Pieces of one and three bytes split the three-byte BOM, CRLF pairs and doubled quotes across
    // reads, and the records must not change.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 16}) {
      const Read r = ReadAll(c.text, piece);
      EXPECT_EQ(r.separator, c.separator) << c.what;
      EXPECT_EQ(r.records, c.records) << c.what << ", pieces of " << piece;
    }
  }
}

TEST(Csv, EmptyInputHasNoHeader) { EXPECT_TRUE(ReadAll("").records.empty()); }

TEST(Csv, UnclosedQuoteRunsToTheEndAndIsTold) {
  // The open quote swallows the rest of the text, line ends included, into the second field.
  // unclosedQuote reports it, and no further record follows.
  CsvReader reader(Source("a,b\n1,\"open\n2,3\n"));
  std::vector<std::string> fields;
  ASSERT_EQ(reader.ReadHeader(fields), zet::lists::HeaderRead::Read);
  ASSERT_TRUE(reader.ReadRecord(fields));
  EXPECT_TRUE(reader.unclosedQuote());
  EXPECT_EQ(fields, (std::vector<std::string>{"1", "open\n2,3\n"}));
  EXPECT_FALSE(reader.ReadRecord(fields));
}

TEST(Csv, HeaderTellsBomAndLineEnd) {
  // hadBom and lineEnd report what the header line held: here a BOM and CRLF, below neither and
  // LF.
  CsvReader crlf(
      Source("\xEF\xBB\xBF"
             "a;b\r\n"));
  std::vector<std::string> fields;
  ASSERT_EQ(crlf.ReadHeader(fields), zet::lists::HeaderRead::Read);
  EXPECT_TRUE(crlf.hadBom());
  EXPECT_EQ(crlf.lineEnd(), "\r\n");
  CsvReader lf(Source("a;b\n"));
  ASSERT_EQ(lf.ReadHeader(fields), zet::lists::HeaderRead::Read);
  EXPECT_FALSE(lf.hadBom());
  EXPECT_EQ(lf.lineEnd(), "\n");
}

TEST(Csv, WrittenFieldsReadBackTheSame) {
  // The last record is all empty fields, and it must read back as three fields. An empty line
  // would read back as only one.
  const Records records = {{"cognome", "nome", "note"},
                           {"D'Angelo", "Nicolò", "a;b"},
                           {"x\"y", " lead", "two\nlines"},
                           {"", "", ""}};
  for (const char separator : {',', ';'}) {
    std::string out;
    {
      CsvWriter writer([&out](std::string_view bytes) { out.append(bytes); }, separator, "\n");
      for (const auto& record : records) {
        for (const std::string& field : record) writer.Field(field);
        writer.EndRecord();
      }
    }
    const Read back = ReadAll(out);
    EXPECT_EQ(back.separator, separator);
    EXPECT_EQ(back.records, records) << out;
  }
}

// Either separator is quoted: a reader that takes the separator from the header line must
// never count the other one there.
TEST(Csv, QuotesOnlyWhatNeedsIt) {
  std::string out;
  {
    // Without a line-end argument the writer ends records with CRLF, as the expected text shows. A
    // field is quoted when it holds either separator, a quote or a trailing blank, and quotes
    // inside it are doubled.
    CsvWriter writer([&out](std::string_view bytes) { out.append(bytes); }, ';');
    for (const char* field : {"plain", "a,b", "a;b", "say \"x\"", "end "}) writer.Field(field);
    writer.EndRecord();
  }
  EXPECT_EQ(out, "plain;\"a,b\";\"a;b\";\"say \"\"x\"\"\";\"end \"\r\n");
}

// The archive builder's reading: every quoting fault named, on the line it starts.
TEST(Csv, StrictReaderNamesEachFault) {
  using zet::lists::CsvFault;
  const std::vector<std::tuple<std::string, CsvFault, std::uint64_t>> cases = {
      {"a,b\n1,2\n", CsvFault::None, 0},
      {"a,b\n\"x\ny\",2\n3,\"open\n", CsvFault::UnclosedQuote, 4},
      {"a,b\n1,\"x\"y\n", CsvFault::TextAfterQuote, 2},
      {"a,b\n1,x\"y\n", CsvFault::QuoteInField, 2},
      {"a,b\n1,2\r3,4\n", CsvFault::BareCarriageReturn, 2},
      {"a;b\n1;2\n", CsvFault::None, 0},  // the separator is not guessed: one field
  };
  for (const auto& [text, fault, line] : cases) {
    CsvReader reader(Source(text, 2), ',');
    std::vector<std::string> fields;
    ASSERT_EQ(reader.ReadHeader(fields), zet::lists::HeaderRead::Read);
    EXPECT_EQ(reader.separator(), ',');
    CsvFault found = reader.fault();
    // next is the line the coming record starts on, taken before ReadRecord advances linesDone. A
    // fault already found in the header stops the loop before any record is read.
    std::uint64_t at = 0, next = reader.linesDone() + 1;
    while (found == CsvFault::None && reader.ReadRecord(fields)) {
      found = reader.fault();
      if (found != CsvFault::None) at = next;
      next = reader.linesDone() + 1;
    }
    EXPECT_EQ(found, fault) << text;
    EXPECT_EQ(at, line) << text;
  }
}

// A stray quote in the header line: the header stops growing at its bound, whatever follows.
TEST(Csv, StrayQuoteInHeaderStopsAtTheBound) {
  // The quote opened in the header is never closed, so without a bound the header would take the
  // whole text. The text is made three times kLongestHeader so that the difference shows.
  std::string text = "cognome;\"nome;data\n";
  while (text.size() < 3 * zet::lists::kLongestHeader) text += "Rossi;Mario;01/01/80\n";
  std::size_t handed = 0;
  // The callback hands at most 4096 bytes per call and returns 0 at the end, so handed counts
  // exactly what the reader asked for.
  CsvReader reader([&](char* buffer, std::size_t size) {
    const std::size_t n = std::min({size, std::size_t{4096}, text.size() - handed});
    text.copy(buffer, n, handed);
    handed += n;
    return n;
  });
  std::vector<std::string> fields;
  EXPECT_EQ(reader.ReadHeader(fields), zet::lists::HeaderRead::TooLong);
  EXPECT_LT(handed, 2 * zet::lists::kLongestHeader) << "read no further than the bound";
}

// Any list the writer writes, the reader reads back the same: fields of separators, quotes,
// line ends, blanks and accents, with either separator and either line end.
TEST(Csv, RandomListsReadBackAsWritten) {
  // The pieces include a bare CR, CRLF, è as two UTF-8 bytes and as one Latin-1 byte, and the
  // empty string. The fixed seed keeps the 300 rounds the same on every run.
  const std::vector<std::string> pieces = {"a", "Rossi", ",", ";", "\"", "\n", "\r\n", "\r",
                                           " ", "\xC3\xA8", "\xE8", ""};
  std::mt19937 random(20);
  for (int round = 0; round < 300; ++round) {
    const std::size_t width = 1 + random() % 6;
    Records records(1 + random() % 8);
    for (auto& record : records) {
      for (std::size_t i = 0; i < width; ++i) {
        std::string field;
        for (std::size_t k = random() % 5; k > 0; --k) field += pieces[random() % pieces.size()];
        record.push_back(field);
      }
    }
    const char separator = random() % 2 ? ',' : ';';
    const std::string lineEnd = random() % 2 ? "\r\n" : "\n";
    std::string out;
    {
      CsvWriter writer([&out](std::string_view bytes) { out.append(bytes); }, separator, lineEnd);
      for (const auto& record : records) {
        for (const std::string& field : record) writer.Field(field);
        writer.EndRecord();
      }
    }
    // The list is read back in chunks of one to seven bytes.
    const Read back = ReadAll(out, 1 + random() % 7);
    // A one-column list has no separator between header fields to count, so only wider lists must
    // give back the separator that was written.
    if (width > 1) {
      EXPECT_EQ(back.separator, separator) << out;
    }
    EXPECT_EQ(back.records, records) << out;
  }
}

}  // namespace
