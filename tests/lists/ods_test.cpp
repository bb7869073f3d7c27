// An .ods read as a stream and written back spliced: runs of repeated rows and cells split where a
// cell is put, every other cell kept, and the result read by odfpy as by ZET itself.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "lists/package.h"
#include "lists/workbook.h"
#include "lists/workbook_files.h"

namespace {

using Grid = std::vector<std::vector<std::string>>;

// Directory of the test data, given to the build as ZET_LISTS_DATA; files in it are named by
// appending "/" and a file name.
const std::string kData = ZET_LISTS_DATA;

// One cell to write: zero-based row and column, used both for Workbook::Put and as indexes into a
// Grid by WithPuts.
struct Put {
  std::size_t row, column;
  std::string text;
};

// Each row's texts, without the empty cells at its end.
Grid TextsOf(const std::vector<std::vector<zet::lists::Cell>>& rows) {
  // Trimming the empty rows at the end as well makes two readers comparable however many blank
  // cells or rows they report: {{"a", "", ""}, {}} becomes {{"a"}}.
  Grid out;
  for (const auto& row : rows) {
    std::vector<std::string>& texts = out.emplace_back();
    for (const zet::lists::Cell& cell : row) texts.push_back(cell.text);
    while (!texts.empty() && texts.back().empty()) texts.pop_back();
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

// Takes rows that are already arrays of strings, such as the "rows" of a ReadBack result, and
// trims nothing, so they must match the expected grid exactly.
Grid TextsOf(const nlohmann::json& rows) {
  Grid out;
  for (const auto& row : rows) out.push_back(row.get<std::vector<std::string>>());
  return out;
}

// Builds the grid a book should show after the puts, padding with empty strings. For example, {1,
// 1, "b"} on an empty grid resizes it to two rows and row 1 to two cells, giving {{}, {"", "b"}}.
Grid WithPuts(Grid grid, const std::vector<Put>& puts) {
  for (const Put& put : puts) {
    if (grid.size() <= put.row) grid.resize(put.row + 1);
    if (grid[put.row].size() <= put.column) grid[put.row].resize(put.column + 1);
    grid[put.row][put.column] = put.text;
  }
  return grid;
}

// Reads the whole file as bytes. A file that cannot be opened yields an empty string, which then
// reaches OpenWorkbook as the package bytes.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The book with the puts, saved, then read by ZET and by odfpy: both must see expected.
void ExpectWrittenBack(zet::lists::Workbook& book, const std::vector<Put>& puts,
                       const Grid& expected) {
  for (const Put& put : puts) book.Put(put.row, put.column, put.text);
  const zet::lists::Written written = book.Save();
  const std::string& saved = written.bytes;
  // Empty bytes mean the save failed, and its failure text is shown.
  ASSERT_FALSE(saved.empty()) << written.failure;
  // Reopens the saved bytes with the same arguments the tests use for the first open, so ZET reads
  // its own output just as it read the input.
  const zet::lists::WorkbookOpen again = zet::lists::OpenWorkbook(saved, true, "");
  ASSERT_TRUE(again.book) << again.failure;
  EXPECT_EQ(TextsOf(again.book->Rows()), expected);
  // odfpy reads from a path, so the saved bytes go to a file in a temporary directory first.
  zet::testing::TempDir dir;
  const std::string path = dir / "scritto.ods";
  std::ofstream(path, std::ios::binary) << saved;
  const nlohmann::json back = zet::testing::ReadBack(path);
  EXPECT_EQ(TextsOf(back["rows"]), expected);
  // The package's first entry must be mimetype, as ODF packages require, with the flag ReadBack
  // reports for it set.
  EXPECT_EQ(back["extra"]["first_entry"], nlohmann::json::array({"mimetype", true}));
}

TEST(Ods, LibreOfficeRunsAreSplitWhereACellIsPut) {
  zet::lists::WorkbookOpen opened = zet::lists::OpenWorkbook(Slurp(kData + "/ripetute.ods"), true, "");
  ASSERT_TRUE(opened.book) << opened.failure;
  // The texts as read, already trimmed: repeated rows and cells come out one by one, so the run of
  // three "x" rows appears three times.
  const Grid read = {{"a", "b", "", "d"},
                     {"x", "x", "x"},
                     {"x", "x", "x"},
                     {"x", "x", "x"},
                     {"y", "z", "z", "z"},
                     {"m", "", "dopo"},
                     {"due  spazi", " avanti", "riga\nnuova"},
                     {},
                     {},
                     {"fine"}};
  // An ASSERT, because the expected result after the puts is built from this grid.
  ASSERT_EQ(TextsOf(opened.book->Rows()), read);
  const std::vector<Put> puts = {
      {0, 2, "c"},                // an empty cell between two
      {2, 1, "in mezzo"},         // a row of a group
      {4, 2, "  due davanti"},    // the middle of three equal cells
      {5, 1, "coperta"},          // the cell a merged one covers
      {6, 5, "oltre & <fine>"},   // past the row's cells, in the run that ends it
      {8, 3, "vuota"},            // the second of two empty rows
      {12, 0, "fine  "},          // in the run of empty rows that ends the sheet
      {12, 2, "a\tb"},
  };
  // The read grid has ten rows, so the puts at row 12 make WithPuts add rows 10 and 11 empty and
  // row 12 as {"fine  ", "", "a\tb"}.
  ExpectWrittenBack(*opened.book, puts, WithPuts(read, puts));
}

using zet::testing::OdsOf;

// A string cell with one paragraph. The text is spliced in without escaping, so callers pass only
// text with no markup characters.
std::string Text(const std::string& text) {
  return "<table:table-cell office:value-type=\"string\"><text:p>" + text +
         "</text:p></table:table-cell>";
}

TEST(Ods, TablesAsOtherWritersLeaveThemTakeTheirPuts) {
  struct Case {
    const char* what;
    std::string table;
    std::vector<Put> puts;
    Grid expected;
  };
  // Each expected grid is written out whole rather than built with WithPuts. For example, {2, 3,
  // "z"} in a run of two-cell "x" rows gives {"x", "x", "", "z"} for that row alone, while the
  // rows around it stay {"x", "x"}.
  const std::vector<Case> cases = {
      {"a table with no rows", "<table:table table:name=\"F\"></table:table>",
       {{1, 1, "b"}}, {{}, {"", "b"}}},
      {"a table written as one tag", "<table:table table:name=\"F\"/>",
       {{0, 0, "a"}}, {{"a"}}},
      {"header rows and a group of rows, new rows after them",
       "<table:table table:name=\"F\"><table:table-column/>"
       "<table:table-header-rows><table:table-row>" + Text("h") +
           "</table:table-row></table:table-header-rows><table:table-row-group><table:table-row>"
           "<table:table-cell office:value-type=\"float\" office:value=\"3\"><text:p>3</text:p>"
           "</table:table-cell></table:table-row></table:table-row-group></table:table>",
       {{1, 2, "c"}, {4, 0, "e"}}, {{"h"}, {"3", "", "c"}, {}, {}, {"e"}}},
      {"a run of equal rows with equal cells",
       "<table:table table:name=\"F\"><table:table-row table:number-rows-repeated=\"4\">"
       "<table:table-cell table:number-columns-repeated=\"2\" office:value-type=\"string\">"
       "<text:p>x</text:p></table:table-cell></table:table-row></table:table>",
       {{1, 1, "y"}, {2, 3, "z"}}, {{"x", "x"}, {"x", "y"}, {"x", "x", "", "z"}, {"x", "x"}}},
      {"a run of rows written as one tag",
       "<table:table table:name=\"F\"><table:table-row table:number-rows-repeated=\"3\"/>"
       "<table:table-row>" + Text("b") + "</table:table-row></table:table>",
       {{1, 0, "a"}}, {{}, {"a"}, {}, {"b"}}},
      {"a row written as one tag",
       "<table:table table:name=\"F\"><table:table-row/><table:table-row>" + Text("b") +
           "</table:table-row></table:table>",
       {{0, 1, "a"}}, {{"", "a"}, {"b"}}},
      {"a note, a span, blanks, a tab and two paragraphs in one cell",
       "<table:table table:name=\"F\"><table:table-row><table:table-cell "
       "office:value-type=\"string\"><office:annotation><text:p>nota</text:p></office:annotation>"
       "<text:p>a<text:s text:c=\"2\"/>b<text:span>c</text:span><text:tab/>d</text:p>"
       "<text:p>e</text:p></table:table-cell></table:table-row></table:table>",
       {{0, 1, " x "}}, {{"a  bc\td\ne", " x "}}},
      {"a merged cell and the one it covers",
       "<table:table table:name=\"F\"><table:table-row><table:table-cell "
       "table:number-columns-spanned=\"2\" office:value-type=\"string\"><text:p>m</text:p>"
       "</table:table-cell><table:covered-table-cell/></table:table-row></table:table>",
       {{0, 1, "c"}}, {{"m", "c"}}},
  };
  for (const Case& c : cases) {
    // Names the case in any failure message within this iteration.
    SCOPED_TRACE(c.what);
    zet::lists::WorkbookOpen opened = zet::lists::OpenWorkbook(OdsOf(c.table), true, "");
    ASSERT_TRUE(opened.book) << opened.failure;
    ExpectWrittenBack(*opened.book, c.puts, c.expected);
  }
}

// A table of some megabytes, as LibreOffice writes one, larger than a second core is started
// for: each row ends in one cell repeated to the sheet's last column, and the sheet in one row
// repeated to its last. before, middle and after stand before the first row, the middle one
// and the tail.
std::string LargeTable(const std::string& name, const std::string& before = {},
                       const std::string& middle = {}, const std::string& after = {}) {
  // Three text cells plus one cell repeated 16381 times fill the 16384 columns declared.
  constexpr int kRows = 16000;
  std::string xml = "<table:table table:name=\"" + name + "\"><table:table-column "
                    "table:number-columns-repeated=\"16384\"/>" + before;
  for (int r = 0; r < kRows; ++r) {
    // The middle text goes just before row 8000, the middle of the rows.
    if (r == kRows / 2) xml += middle;
    xml += "<table:table-row table:style-name=\"ro1\">";
    for (const char* column : {"A", "B", "C"}) {
      xml += "<table:table-cell office:value-type=\"string\"><text:p>" + std::string(column) +
             " della riga " + std::to_string(r) + "</text:p></table:table-cell>";
    }
    xml += "<table:table-cell table:number-columns-repeated=\"16381\"/></table:table-row>";
  }
  // The tail row repeated 1,000,000 times comes after "after", so markup placed there closes
  // before the sheet's last run.
  return xml + after + "<table:table-row table:number-rows-repeated=\"1000000\"><table:table-cell "
               "table:number-columns-repeated=\"16384\"/></table:table-row></table:table>";
}

// The same package is opened with one core and with two, and everything read and written must
// agree.
TEST(Ods, ALargeTableReadByTwoCoresIsReadAsByOne) {
  std::string rows;  // a run of row tags long enough to hold the middle of the content
  // 30,000 unfinished row tags, placed inside a comment, so that a split landing in the comment
  // finds text that looks like the start of rows.
  for (int i = 0; i < 30000; ++i) rows += "<table:table-row x ";
  const std::string equalRows =
      "<table:table-row table:number-rows-repeated=\"5\"><table:table-cell "
      "office:value-type=\"string\"><text:p>uguale</text:p></table:table-cell></table:table-row>";
  struct Case {
    const char* what;
    std::string tables;
    std::string sheet;
  };
  const std::vector<Case> cases = {
      {"rows as LibreOffice writes them", LargeTable("Uno"), ""},
      {"equal rows written as one at the middle", LargeTable("Uno", "", equalRows), ""},
      {"the middle inside a group of rows",
       LargeTable("Uno", "<table:table-row-group>", "", "</table:table-row-group>"), ""},
      {"the middle inside a comment", LargeTable("Uno", "", "<!-- " + rows + " -->"), ""},
      {"rows and the table's end inside a comment past it",
       LargeTable("Uno") + [] {
         // A comment after the real table that holds 40,000 rows and a closing table tag, none of
         // which may be read as part of the table.
         std::string comment = "<!-- ";
         for (int r = 0; r < 40000; ++r) {
           comment += "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>"
                      "Nascosto " + std::to_string(r) + "</text:p></table:table-cell></table:table-row>";
         }
         return comment + "</table:table> -->";
       }(), ""},
      {"the middle in a table after the one read",
       "<table:table table:name=\"Piccola\"><table:table-row>" + Text("sola") +
           "</table:table-row></table:table>" + LargeTable("Grande"), ""},
      {"the middle in the table named",
       "<table:table table:name=\"Piccola\"><table:table-row>" + Text("sola") +
           "</table:table-row></table:table>" + LargeTable("Grande"), "Grande"},
      {"rows past the sheet's last from the middle on",
       LargeTable("Uno", "<table:table-row table:number-rows-repeated=\"1040000\"/>"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string package = OdsOf(c.tables);
    zet::lists::WorkbookOpen one = zet::testing::OpenOn(1, package, true, c.sheet);
    zet::lists::WorkbookOpen two = zet::testing::OpenOn(2, package, true, c.sheet);
    // Either both opens fail or both succeed.
    ASSERT_EQ(one.book == nullptr, two.book == nullptr) << one.failure << " / " << two.failure;
    EXPECT_EQ(one.failure, two.failure);
    if (!one.book) continue;
    // Compared with == inside EXPECT_TRUE, so a failure does not print every row of both grids.
    EXPECT_TRUE(TextsOf(one.book->Rows()) == TextsOf(two.book->Rows()));  // no dump of them all
    for (zet::lists::WorkbookOpen* opened : {&one, &two}) {
      // Puts "nuova" in rows 0, 997, ... 15952 (17 rows), at column 1 + r % 5. For example, row
      // 997 gets column 3. The same puts go to both books.
      for (std::size_t r = 0; r < 16010; r += 997) opened->book->Put(r, 1 + r % 5, "nuova");
    }
    const zet::lists::Written writtenOne = one.book->Save(), writtenTwo = two.book->Save();
    const std::string &savedOne = writtenOne.bytes, &savedTwo = writtenTwo.bytes;
    const std::string &failureOne = writtenOne.failure, &failureTwo = writtenTwo.failure;
    EXPECT_EQ(failureOne, failureTwo);
    const std::string contentOne = zet::testing::EntryOf(savedOne, "content.xml");
    EXPECT_FALSE(contentOne.empty());
    // Both saves must produce content.xml byte for byte the same, not just the same cell texts.
    EXPECT_TRUE(contentOne == zet::testing::EntryOf(savedTwo, "content.xml"));
  }
}

// A few hundred bytes claiming 1,048,576 rows of 64 cells each, which is 67,108,864 cells.
TEST(Ods, AFewBytesClaimingMillionsOfCellsAreRefused) {
  const std::string table =
      "<table:table table:name=\"F\"><table:table-row table:number-rows-repeated=\"1048576\">"
      "<table:table-cell table:number-columns-repeated=\"64\" office:value-type=\"string\">"
      "<text:p>x</text:p></table:table-cell></table:table-row></table:table>";
  const zet::lists::WorkbookOpen opened = zet::lists::OpenWorkbook(OdsOf(table), true, "");
  EXPECT_FALSE(opened.book);
  // The failure must begin with this message (find returns 0), not merely contain it.
  EXPECT_EQ(opened.failure.find("il foglio F non sta nella memoria concessa a una lista"), 0u)
      << opened.failure;
}

}  // namespace
