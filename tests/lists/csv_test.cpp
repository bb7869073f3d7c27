// Lists as spreadsheets write them, read record by record; written back so they read the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/csv.h"

namespace {

using zet::lists::CsvReader;
using zet::lists::CsvWriter;
using Records = std::vector<std::vector<std::string>>;

// A reader over text, handing it out in pieces of `piece` bytes to cross block ends anywhere.
zet::lists::ReadFn Source(const std::string& text, std::size_t piece = 1 << 16) {
  return [text, piece, at = std::size_t{0}](char* buffer, std::size_t size) mutable {
    const std::size_t n = std::min({size, piece, text.size() - at});
    text.copy(buffer, n, at);
    at += n;
    return n;
  };
}

struct Read {
  char separator = 0;
  Records records;  // header first
};

Read ReadAll(const std::string& text, std::size_t piece = 1 << 16) {
  CsvReader reader(Source(text, piece));
  Read r;
  std::vector<std::string> fields;
  if (!reader.ReadHeader(fields)) return r;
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
      {"text after a closing quote is kept", "a,b\n\"x\"y,2\n", ',', {{"a", "b"}, {"xy", "2"}}},
      {"no separator at all", "cognome\nRossi\n", ',', {{"cognome"}, {"Rossi"}}},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 16}) {
      const Read r = ReadAll(c.text, piece);
      EXPECT_EQ(r.separator, c.separator) << c.what;
      EXPECT_EQ(r.records, c.records) << c.what << ", pieces of " << piece;
    }
  }
}

TEST(Csv, EmptyInputHasNoHeader) { EXPECT_TRUE(ReadAll("").records.empty()); }

TEST(Csv, UnclosedQuoteRunsToTheEndAndIsTold) {
  CsvReader reader(Source("a,b\n1,\"open\n2,3\n"));
  std::vector<std::string> fields;
  ASSERT_TRUE(reader.ReadHeader(fields));
  ASSERT_TRUE(reader.ReadRecord(fields));
  EXPECT_TRUE(reader.unclosedQuote());
  EXPECT_EQ(fields, (std::vector<std::string>{"1", "open\n2,3\n"}));
  EXPECT_FALSE(reader.ReadRecord(fields));
}

TEST(Csv, HeaderTellsBomAndLineEnd) {
  CsvReader crlf(
      Source("\xEF\xBB\xBF"
             "a;b\r\n"));
  std::vector<std::string> fields;
  ASSERT_TRUE(crlf.ReadHeader(fields));
  EXPECT_TRUE(crlf.hadBom());
  EXPECT_EQ(crlf.lineEnd(), "\r\n");
  CsvReader lf(Source("a;b\n"));
  ASSERT_TRUE(lf.ReadHeader(fields));
  EXPECT_FALSE(lf.hadBom());
  EXPECT_EQ(lf.lineEnd(), "\n");
}

TEST(Csv, WrittenFieldsReadBackTheSame) {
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

TEST(Csv, QuotesOnlyWhatNeedsIt) {
  std::string out;
  {
    CsvWriter writer([&out](std::string_view bytes) { out.append(bytes); }, ';');
    for (const char* field : {"plain", "a,b", "a;b", "say \"x\"", "end "}) writer.Field(field);
    writer.EndRecord();
  }
  EXPECT_EQ(out, "plain;a,b;\"a;b\";\"say \"\"x\"\"\";\"end \"\r\n");
}

}  // namespace
