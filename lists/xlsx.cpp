// An .xlsx: its sheet read as a stream and written back as its own bytes with the new cells
// spliced in; a sheet of a hundred thousand rows is never held as a tree.
#include "lists/workbook.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>

#include "lists/memory.h"
#include "lists/workbook_parts.h"
#include "lists/xml_writer.h"

namespace zet::lists {
namespace {

using namespace parts;

// "C12" → column 2 (from 0); the letters only.
std::optional<std::size_t> ColumnOf(std::string_view ref) {
  std::size_t column = 0, letters = 0;
  for (const char c : ref) {
    if (c < 'A' || c > 'Z') break;
    column = column * 26 + static_cast<std::size_t>(c - 'A' + 1);
    ++letters;
  }
  if (letters == 0 || letters > 3) return std::nullopt;
  return column - 1;
}

// Column 2 (from 0) and row 11 (from 0) as "C12": new cells and the dimension are named so.
std::string Reference(std::size_t column, std::size_t row) {
  char letters[8];
  char* at = std::end(letters);
  for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26) {
    *--at = static_cast<char>('A' + (c - 1) % 26);
  }
  std::string out(at, std::end(letters));
  char digits[24];
  const std::to_chars_result r = std::to_chars(std::begin(digits), std::end(digits), row + 1);
  out.append(std::begin(digits), r.ptr);
  return out;
}

// Whether a number format shows a date: the built-in date formats, or a code with day, month
// or year letters outside quotes and brackets.
bool DateFormat(int id, std::string_view code) {
  if ((id >= 14 && id <= 17) || id == 22) return true;
  if (code.empty()) return false;
  bool quoted = false, bracket = false, dateLetter = false;
  for (const char c : code) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '[') bracket = true;
    if (c == ']') bracket = false;
    if (bracket) continue;
    if (c == 'd' || c == 'D' || c == 'y' || c == 'Y') dateLetter = true;
  }
  return dateLetter;
}

class SheetReader;

constexpr std::uint32_t kNoStyle = UINT32_MAX;

// The shared strings of an .xlsx, in order: each <si> as plain <t> or rich runs <r><t>;
// phonetic runs (rPh) are no part of the text.
class SharedStringsReader : public StreamReader {
 public:
  explicit SharedStringsReader(std::vector<std::string>& out) : out_(out) {}

 private:
  void OnStart(std::string_view name, const char**) override {
    ++depth_;
    if (depth_ == 2 && name == "si") {
      out_.emplace_back();
    } else if (depth_ == 3 && name == "r") {
      inRun_ = true;
    } else if (name == "t" && !out_.empty() && (depth_ == 3 || (depth_ == 4 && inRun_))) {
      Into(&out_.back());
    }
  }
  void OnEnd(std::string_view name) override {
    const int depth = depth_--;
    if (name == "t") Into(nullptr);
    if (depth == 3 && name == "r") inRun_ = false;
  }

  std::vector<std::string>& out_;
  int depth_ = 0;
  bool inRun_ = false;
};

class Xlsx : public Workbook {
 public:
  static WorkbookOpen Open(std::string bytes, const std::string& sheet, StopFlag stop,
                           std::size_t rows) {
    WorkbookOpen out;
    auto book = std::unique_ptr<Xlsx>(new Xlsx());
    book->bytes_ = std::move(bytes);
    Zip zip;
    if (Failure failure = zip.Open(book->bytes_)) {
      out.failure = std::move(*failure);
      return out;
    }
    const ZipEntry workbookEntry = zip.Read("xl/workbook.xml");
    const ZipEntry relsEntry = zip.Read("xl/_rels/workbook.xml.rels");
    if (!workbookEntry.failure.empty() || !relsEntry.failure.empty()) {
      out.failure = !relsEntry.failure.empty() ? relsEntry.failure : workbookEntry.failure;
      return out;
    }
    const std::optional<std::string>& workbook = workbookEntry.bytes;
    const std::optional<std::string>& rels = relsEntry.bytes;
    if (!workbook || !rels) {
      out.failure = "non \xC3\xA8 una cartella di lavoro .xlsx (manca xl/workbook.xml)";
      return out;
    }
    pugi::xml_document wb, rl;
    if (!wb.load_buffer(workbook->data(), workbook->size()) ||
        !rl.load_buffer(rels->data(), rels->size())) {
      out.failure = "cartella di lavoro .xlsx non leggibile";
      return out;
    }
    const pugi::xml_node root = wb.document_element();
    book->date1904_ = root.child("workbookPr").attribute("date1904").as_bool();
    std::string id;
    std::vector<std::string> names;
    for (const pugi::xml_node& s : root.child("sheets").children("sheet")) {
      names.emplace_back(s.attribute("name").value());
      if (id.empty() && (sheet.empty() || sheet == s.attribute("name").value())) {
        id = s.attribute("r:id").value();
      }
    }
    if (id.empty()) {
      out.failure = sheet.empty() ? "la cartella di lavoro non ha fogli"
                                  : "non c'\xC3\xA8 il foglio " + sheet + SheetList(names);
      return out;
    }
    std::string target;
    for (const pugi::xml_node& r : rl.document_element().children("Relationship")) {
      if (id == r.attribute("Id").value()) target = r.attribute("Target").value();
    }
    book->entry_ = target.starts_with("/") ? target.substr(1) : "xl/" + target;
    if (const ZipEntry shared = zip.Read("xl/sharedStrings.xml"); shared.bytes) {
      if (SharedStringsReader(book->shared_).Parse(*shared.bytes) != Parsed::Read) {
        out.failure = "xl/sharedStrings.xml non \xC3\xA8 leggibile";
        return out;
      }
    } else if (!shared.failure.empty()) {
      out.failure = shared.failure;
      return out;
    }
    if (const std::optional<std::string> styles = zip.Read("xl/styles.xml").bytes) {
      pugi::xml_document doc;
      if (doc.load_buffer(styles->data(), styles->size())) {
        std::map<int, std::string> codes;
        for (const pugi::xml_node& f : doc.document_element().child("numFmts").children("numFmt")) {
          codes[f.attribute("numFmtId").as_int()] = f.attribute("formatCode").value();
        }
        for (const pugi::xml_node& xf : doc.document_element().child("cellXfs").children("xf")) {
          const int fmt = xf.attribute("numFmtId").as_int();
          book->dateStyle_.push_back(DateFormat(fmt, codes.count(fmt) ? codes[fmt] : ""));
        }
      }
    }
    ZipEntry sheetEntry = zip.Read(book->entry_);
    if (!sheetEntry.failure.empty()) {
      out.failure = sheetEntry.failure;
      return out;
    }
    std::optional<std::string>& sheetXml = sheetEntry.bytes;
    // Byte positions are spliced into: only a sheet in UTF-8, as every writer makes them.
    if (!sheetXml || sheetXml->starts_with("\xFE\xFF") || sheetXml->starts_with("\xFF\xFE") ||
        !book->Load(std::move(*sheetXml), stop, rows)) {
      out.stopped = book->sheet_.stopped;
      out.failure = book->sheet_.stopped    ? "lettura interrotta"
                    : book->sheet_.tooLarge ? book->budget_.Refusal(book->entry_)
                    : !book->sheet_.failure.empty()
                        ? "il foglio " + book->entry_ + " " + book->sheet_.failure
                        : "il foglio " + book->entry_ + " non \xC3\xA8 leggibile";
      return out;
    }
    out.book = std::move(book);
    return out;
  }

  const std::vector<std::vector<Cell>>& Rows() const override { return sheet_.rows; }
  std::vector<std::vector<Cell>> TakeRows() override { return std::move(sheet_.rows); }
  std::size_t MergedTo() const override { return sheet_.mergedTo; }

  void Put(std::size_t row, std::size_t column, std::string_view text) override {
    puts_.Add(row, column, text, sheet_.rowsAt.size());
    sheet_.widest = std::max(sheet_.widest, column + 1);
    sheet_.tallest = std::max(sheet_.tallest, row + 1);
  }

  std::string TakeBytes() override { return std::move(bytes_); }
  DateSystem Serials() const override {
    return date1904_ ? DateSystem::From1904 : DateSystem::From1900;
  }
  Written Save(const CellPuts& more) const override {
    // The cells put before, then these.
    CellPuts both;
    const CellPuts& puts = CellPuts::Joined(puts_, more, both);
    std::size_t widest = sheet_.widest, tallest = sheet_.tallest;
    for (const Pending& put : puts.Sorted()) {
      widest = std::max(widest, put.column + 1);
      tallest = std::max(tallest, put.row + 1);
    }
    // Past the last column no reader looks: codes written there would be lost in silence.
    if (widest > kSheetColumns) {
      return {{}, "non c'\xC3\xA8 posto per le nuove colonne: il foglio " + entry_ +
                      " arriva gi\xC3\xA0 all'ultima colonna (XFD)"};
    }
    const std::string text = SheetText(puts, widest, tallest);
    if (text.empty()) {
      return {{}, "cartella di lavoro non riscrivibile: il foglio " + entry_ +
                      " non ha la forma attesa"};
    }
    return Replace(bytes_, entry_, text);
  }

 private:
  friend class SheetReader;
  Xlsx() = default;

  // Where a row and its cells stand in the sheet's XML.
  // Positions in the sheet's bytes fit 32 bits: no entry past kLargestEntry is read.
  struct CellAt {
    std::uint32_t column;
    std::uint32_t style;       // its s attribute, kNoStyle without one
    std::uint32_t begin, end;  // the element's bytes
  };
  struct RowAt {
    std::uint32_t index;       // the sheet's row, from 0
    std::uint32_t begin;       // where its start tag begins
    std::uint32_t close;       // where </row> begins; for <row/>, where "/>" begins
    std::uint32_t firstCell = 0, cells = 0;  // in cells
    bool empty = false;        // written <row .../>
  };
  // A cell that shows a shared string, its text yet to be copied.
  struct SharedAt {
    std::uint32_t row, column, index;
  };
  // What a reading of the sheet's rows gives.
  struct SheetPart {
    std::vector<std::vector<Cell>> rows;
    std::vector<SharedAt> shared;
    std::vector<RowAt> rowsAt;  // in sheet order
    std::vector<CellAt> cells;  // each row's in column order
    std::size_t widest = 0, tallest = 0;
    // The sheet's own marks around its rows.
    struct {
      std::size_t begin = 0, end = 0;
    } dimension;
    std::size_t dataEnd = 0;  // where </sheetData> begins, or its "/>"
    bool dataEmpty = false;   // written <sheetData/>
    bool hasData = false;
    std::size_t mergedTo = 0;
    bool tooLarge = false;  // past the budget
    bool stopped = false;   // asked to stop
    std::string failure;    // why the sheet cannot be read, when it says
  };
  using Pending = Puts::Pending;

  // A cell's value from its type and what it holds; a shared string's is copied in later.
  Cell CellOf(std::string_view type, std::uint32_t style, bool hasValue,
              const std::string& value, std::string& inline_) const {
    Cell cell;
    if (type == "inlineStr") {
      cell = {CellType::Text, std::move(inline_)};
    } else if (type == "str" || type == "e") {
      cell = {CellType::Text, value};
    } else if (type == "d") {
      int y = 0, m = 0, d = 0;
      if (std::sscanf(value.c_str(), "%d-%d-%d", &y, &m, &d) == 3) {
        cell = {CellType::Date, DayText(y, m, d)};
      } else if (hasValue) {
        cell = {CellType::Text, value};
      }
    } else if (type == "b") {
      if (hasValue) cell = {CellType::Other, value == "1" || value == "true" ? "VERO" : "FALSO"};
    } else if (hasValue) {
      if (style < dateStyle_.size() && dateStyle_[style]) {
        std::string day = SerialDayText(std::strtod(value.c_str(), nullptr), date1904_);
        if (!day.empty()) {
          cell = {CellType::Date, std::move(day)};
        } else {
          cell = {CellType::Number, NumberText(value)};
        }
      } else {
        cell = {CellType::Number, NumberText(value)};
      }
    }
    return cell;
  }

  // rows: the reading ends at the sheet's rows-th row holding anything; 0, at its end.
  bool Load(std::string xml, StopFlag stop, std::size_t rows);

  // <c r="C12" s="3" t="inlineStr"><is><t>text</t></is></c>: a text cell, with the style it
  // should wear.
  static void WriteCell(XmlWriter& xml, std::size_t row, std::size_t column, std::uint32_t style,
                        std::string_view text) {
    xml.Start("c");
    xml.Attribute("r", Reference(column, row));
    if (style != kNoStyle) xml.Attribute("s", style);
    xml.Attribute("t", "inlineStr");
    xml.Close();
    xml.Start("is");
    xml.Close();
    xml.Start("t");
    if (!text.empty() && (text.front() == ' ' || text.back() == ' '))
      xml.Attribute("xml:space", "preserve");
    xml.Close();
    xml.Text(text);
    xml.End("t");
    xml.End("is");
    xml.End("c");
  }

  // <row r="12">, a row the sheet does not have, with its cells puts[from, to).
  static void WriteRow(XmlWriter& xml, std::size_t row, const CellPuts& puts, std::size_t from,
                       std::size_t to) {
    const std::vector<Pending>& sorted = puts.Sorted();
    xml.Start("row");
    xml.Attribute("r", row + 1);
    xml.Close();
    for (std::size_t k = from; k < to; ++k)
      WriteCell(xml, row, sorted[k].column, kNoStyle, puts.Text(sorted[k]));
    xml.End("row");
  }

  // <dimension ref="A1:I12"/>: the cells the sheet now spans.
  static void WriteDimension(XmlWriter& xml, std::size_t widest, std::size_t tallest) {
    xml.Start("dimension");
    xml.Attribute("ref", "A1:" + Reference(widest == 0 ? 0 : widest - 1,
                                           std::max<std::size_t>(tallest, 1) - 1));
    xml.CloseEmpty();
  }

  // The sheet's bytes written out with the puts spliced in, in one pass: rows and cells stand
  // in order (Load refuses a sheet whose do not), so every put has its place ahead.
  // One row's puts (puts[from, to)) into a row the sheet has: a put on an existing cell
  // replaces it with its style kept; a new cell goes before the first cell right of it, or at
  // the row's end.
  void SpliceRow(const RowAt& at, const CellPuts& puts, std::size_t from, std::size_t to,
                 Splice& splice, XmlWriter& xml) const {
    const std::vector<Pending>& sorted = puts.Sorted();
    const CellAt* cells = sheet_.cells.data() + at.firstCell;
    const bool header = at.index == headerRow_;
    if (at.empty) {
      // <row .../> opened to take its cells.
      splice.CopyTo(at.close);
      xml.Close();
    }
    std::size_t k = 0;
    for (std::size_t p = from; p < to; ++p) {
      const Pending& put = sorted[p];
      while (k < at.cells && cells[k].column < put.column) ++k;
      if (k < at.cells && cells[k].column == put.column) {
        splice.CopyTo(cells[k].begin);
        WriteCell(xml, at.index, put.column, cells[k].style, puts.Text(put));
        splice.Skip(cells[k].end);
        ++k;
        continue;
      }
      if (!at.empty) splice.CopyTo(k < at.cells ? cells[k].begin : at.close);
      // A new header cell looks like the one to its left.
      WriteCell(xml, at.index, put.column, header && k > 0 ? cells[k - 1].style : kNoStyle,
                puts.Text(put));
    }
    if (at.empty) {
      xml.End("row");
      splice.Skip(at.close + 2);
    }
  }

  std::string SheetText(const CellPuts& all, std::size_t widest, std::size_t tallest) const {
    const std::vector<Pending>& puts = all.Sorted();
    const std::size_t extra = all.TextSize() + puts.size() * 64;
    std::string out;
    ReserveLarge(out, xml_.size() + extra);
    Splice splice(xml_, out);
    XmlWriter xml(out);
    if (sheet_.dimension.end > sheet_.dimension.begin) {
      splice.CopyTo(sheet_.dimension.begin);
      WriteDimension(xml, widest, tallest);
      splice.Skip(sheet_.dimension.end);
    }
    std::size_t p = 0;
    for (std::size_t r = 0; r <= sheet_.rowsAt.size(); ++r) {
      const bool last = r == sheet_.rowsAt.size();
      const std::size_t index = last ? SIZE_MAX : sheet_.rowsAt[r].index;
      // Rows the sheet does not have, before this one (or at the end of the sheet's data).
      if (p < puts.size() && puts[p].row < index) {
        splice.CopyTo(last ? sheet_.dataEnd : sheet_.rowsAt[r].begin);
        // <sheetData/> opened to take its rows.
        if (last && sheet_.dataEmpty) xml.Close();
        while (p < puts.size() && puts[p].row < index) {
          std::size_t q = p;
          while (q < puts.size() && puts[q].row == puts[p].row) ++q;
          WriteRow(xml, puts[p].row, all, p, q);
          p = q;
        }
        if (last && sheet_.dataEmpty) {
          xml.End("sheetData");
          splice.Skip(sheet_.dataEnd + 2);
        }
      }
      if (last) break;
      std::size_t q = p;
      while (q < puts.size() && puts[q].row == index) ++q;
      if (q > p) SpliceRow(sheet_.rowsAt[r], all, p, q, splice, xml);
      p = q;
    }
    splice.CopyTo(xml_.size());
    if (splice.broken()) out.clear();
    return out;
  }

  std::string bytes_;
  std::string entry_;
  std::string xml_;  // the sheet as read
  std::vector<std::string> shared_;
  std::vector<bool> dateStyle_;
  bool date1904_ = false;
  SheetPart sheet_;  // the sheet's rows and, as the reading left them, its marks
  Budget budget_;
  Puts puts_;
  std::size_t headerRow_ = 0;  // the first row with anything in it
};

// The expat callbacks that take a sheet's rows and where they stand. The book is only looked
// at (its shared strings and styles): what the reading finds goes into its part.
class SheetReader : public StreamReader {
 public:
  SheetReader(const Xlsx& book, Budget& budget, Xlsx::SheetPart& part, StopFlag stop,
              std::size_t rows = 0)
      : book_(book), budget_(budget), part_(part), wanted_(rows) {
    StopWhen(stop);
  }

  // The whole sheet.
  bool Read(std::string_view xml) { return Done(Parse(xml)) && part_.hasData; }

 private:
  void OnStart(std::string_view name, const char** attributes) override {
    ++depth_;
    if (depth_ == 2 || (depth_ == 3 && !inData_)) return StartMark(name, attributes);
    if (!inData_) return;
    if (depth_ == 3 && name == "row") return StartRow(Attribute(attributes, "r"));
    if (row_ == SIZE_MAX) return;
    if (depth_ == 4 && name == "c") return StartCell(attributes);
    StartInCell(name);
  }

  // The sheet's own elements around its rows: sheetData, the dimension, merged cells.
  void StartMark(std::string_view name, const char** attributes) {
    if (depth_ == 2 && name == "sheetData") {
      inData_ = true;
      part_.hasData = true;
      if (Length() >= 2) part_.dataEnd = At() + Length() - 2;
      return;
    }
    // The dimension stands before the rows, where the format puts it; one after them is left as
    // it is, so that the sheet is still written in order.
    if (depth_ == 2 && name == "dimension" && !part_.hasData) {
      part_.dimension.begin = At();
      part_.dimension.end = At() + Length();
      return;
    }
    if (depth_ == 3 && name == "mergeCell") {
      const char* ref = Attribute(attributes, "ref");
      const std::string_view range = ref ? ref : "";
      // "J3:L3" ends at L; a range of one cell has no colon, and npos + 1 is its start.
      const std::size_t colon = range.find(':');
      if (const std::optional<std::size_t> last = ColumnOf(range.substr(colon + 1))) {
        const std::size_t end = std::min<std::size_t>(*last + 1, kSheetColumns);
        part_.mergedTo = std::max(part_.mergedTo, end);
      }
    }
  }

  void StartRow(const char* r) {
    std::size_t index = nextRow_;
    if (r) {
      const std::string_view number(r);
      std::size_t n = 0;
      const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), n);
      index = error == std::errc() && end == number.data() + number.size() && n >= 1 ? n - 1
                                                                                      : SIZE_MAX;
    }
    // A row no sheet can have is named, never left out in silence.
    if (index >= kSheetRows) {
      std::string shown(r ? std::string_view(r).substr(0, 24) : std::string_view("oltre 1048576"));
      part_.failure = "ha una riga numerata " + shown + ", che un foglio non pu\xC3\xB2 avere";
      Refuse();
      row_ = SIZE_MAX;
      return;
    }
    nextRow_ = index + 1;
    row_ = index;
    column_ = 0;
    rowFilled_ = false;
    // Rows stand in order, as the format asks: a sheet whose do not is not spliced into.
    if (!part_.rowsAt.empty() && index <= part_.rowsAt.back().index) Refuse();
    Xlsx::RowAt at;
    at.index = static_cast<std::uint32_t>(index);
    at.begin = static_cast<std::uint32_t>(At());
    const std::size_t tagEnd = At() + Length();
    at.close = static_cast<std::uint32_t>(tagEnd - 2);
    at.firstCell = static_cast<std::uint32_t>(part_.cells.size());
    part_.rowsAt.push_back(at);
    if (part_.rows.size() <= index) {
      Spend((index + 1 - part_.rows.size()) * sizeof(std::vector<Cell>));
      part_.rows.resize(index + 1);
    }
    part_.tallest = std::max(part_.tallest, index + 1);
  }

  void StartCell(const char** attributes) {
    // Every cell passes here: its attributes in one look.
    type_.clear();
    style_ = kNoStyle;
    for (const char** a = attributes; *a; a += 2) {
      const std::string_view attribute = LocalName(a[0]);
      if (attribute.size() != 1) continue;
      if (attribute[0] == 'r') {
        if (const std::optional<std::size_t> at = ColumnOf(a[1])) column_ = *at;
      } else if (attribute[0] == 't') {
        type_ = a[1];
      } else if (attribute[0] == 's') {
        style_ = static_cast<std::uint32_t>(std::strtoul(a[1], nullptr, 10));
      }
    }
    cellBegin_ = At();
    cellTagEnd_ = At() + Length();
    hasValue_ = formula_ = false;
    value_.clear();
    inline_.clear();
  }

  // A cell's value, formula and inline text.
  void StartInCell(std::string_view name) {
    if (depth_ == 5 && name == "v") {
      hasValue_ = true;
      Into(&value_);
    } else if (depth_ == 5 && name == "f") {
      formula_ = true;
    } else if (depth_ == 5 && name == "is") {
      inInline_ = true;
    } else if (inInline_ && name == "t" && (depth_ == 6 || (depth_ == 7 && inRun_))) {
      // Plain <t>, or rich runs <r><t>; phonetic runs (rPh) are no part of the text.
      Into(&inline_);
    } else if (inInline_ && depth_ == 6 && name == "r") {
      inRun_ = true;
    }
  }

  void OnEnd(std::string_view name) override {
    const int depth = depth_--;
    if (depth == 2 && name == "dimension" && Length() > 0 && !part_.hasData) {
      part_.dimension.end = At() + Length();
      return;
    }
    if (depth == 2 && name == "sheetData") {
      inData_ = false;
      // At() is where </sheetData> begins; for <sheetData/> it is no new event.
      if (Length() > 0) {
        part_.dataEnd = At();
      } else {
        part_.dataEmpty = true;
      }
      return;
    }
    if (!inData_ || row_ == SIZE_MAX) return;
    if (depth == 3 && name == "row") return EndRow();
    if (depth == 4 && name == "c") return EndCell();
    if (depth == 5 && name == "v") Into(nullptr);
    if (depth == 5 && name == "is") inInline_ = false;
    if (inInline_ && name == "t") Into(nullptr);
    if (depth == 6 && name == "r") inRun_ = false;
  }

  void EndRow() {
    Xlsx::RowAt& at = part_.rowsAt.back();
    if (Length() > 0) {
      at.close = static_cast<std::uint32_t>(At());
    } else {
      at.empty = true;
    }
    at.cells = static_cast<std::uint32_t>(part_.cells.size() - at.firstCell);
    if (!part_.rows[row_].empty()) width_ = part_.rows[row_].size();
    row_ = SIZE_MAX;
    if (rowFilled_ && ++filled_ == wanted_) Enough();
  }

  void EndCell() {
    // An element written <c .../> ends with its start tag: no event of its own.
    const std::size_t end = Length() > 0 ? At() + Length() : cellTagEnd_;
    const Xlsx::RowAt& row = part_.rowsAt.back();
    if (part_.cells.size() > row.firstCell && column_ <= part_.cells.back().column) Refuse();
    part_.cells.push_back({static_cast<std::uint32_t>(column_), style_,
                            static_cast<std::uint32_t>(cellBegin_),
                            static_cast<std::uint32_t>(end)});
    Into(nullptr);
    // A shared string is counted here and copied once the whole sheet is read within the
    // budget: a few bytes of sheet can name a long one on every row.
    std::size_t shared = SIZE_MAX, cost = 0;
    Cell cell;
    if (type_ == "s") {
      shared = static_cast<std::size_t>(std::strtoull(value_.c_str(), nullptr, 10));
      if (hasValue_ && shared < book_.shared_.size()) {
        cell.type = CellType::Text;
        const std::size_t n = book_.shared_[shared].size();
        cost = sizeof(Cell) + (n > 15 ? n + 1 : 0);
        rowFilled_ = rowFilled_ || n > 0;
      }
    } else {
      cell = book_.CellOf(type_, style_, hasValue_, value_, inline_);
      cost = Budget::Of(cell);
      rowFilled_ = rowFilled_ || !cell.text.empty();
    }
    cell.formula = formula_;
    std::vector<Cell>& cells = part_.rows[row_];
    if (cell.type != CellType::Empty || formula_) {
      // Rows of a list are as wide as each other: room for one as wide as the last. Not the
      // widest: a note far to the right widens its own row only.
      const std::size_t before = cells.capacity();
      if (before == 0) cells.reserve(std::max(width_, column_ + 1));
      if (cells.size() <= column_) cells.resize(column_ + 1);
      if (!Spend((cells.capacity() - before) * sizeof(Cell) + cost)) return;
      if (cell.type == CellType::Text && shared != SIZE_MAX) {
        part_.shared.push_back({static_cast<std::uint32_t>(row_),
                                static_cast<std::uint32_t>(column_),
                                static_cast<std::uint32_t>(shared)});
      }
      cells[column_] = std::move(cell);
    }
    part_.widest = std::max(part_.widest, column_ + 1);
    ++column_;
  }

  // False, and the reading stopped, once the sheet's cells pass the budget.
  bool Spend(std::size_t bytes) {
    if (budget_.Spend(bytes)) return true;
    part_.tooLarge = true;
    Refuse();
    return false;
  }

  bool Done(Parsed parsed) {
    part_.stopped = parsed == Parsed::Stopped;
    if (parsed != Parsed::Read) return false;
    for (const Xlsx::SharedAt& at : part_.shared) {
      part_.rows[at.row][at.column].text = book_.shared_[at.index];
    }
    return true;
  }

  // Where the current event stands in the sheet.
  std::size_t At() const { return Here(); }

  const Xlsx& book_;
  Budget& budget_;
  Xlsx::SheetPart& part_;
  int depth_ = 0;
  bool inData_ = false, inInline_ = false, inRun_ = false;
  std::size_t nextRow_ = 0, row_ = SIZE_MAX, column_ = 0, width_ = 0;
  std::string type_, value_, inline_;
  std::uint32_t style_ = kNoStyle;
  bool hasValue_ = false, formula_ = false;
  std::size_t cellBegin_ = 0, cellTagEnd_ = 0;
  std::size_t wanted_ = 0, filled_ = 0;  // rows holding anything: wanted (0: all), read
  bool rowFilled_ = false;
};

bool Xlsx::Load(std::string xml, StopFlag stop, std::size_t rows) {
  xml_ = std::move(xml);
  // Room ahead for the positions, by the size of the usual cell and row: reserved, not touched.
  if (rows == 0) {
    ReserveLarge(sheet_.cells, xml_.size() / 32);
    sheet_.rowsAt.reserve(xml_.size() / 256);
  }
  if (!SheetReader(*this, budget_, sheet_, stop, rows).Read(xml_)) return false;
  // Rows and cells that hold nothing are no part of the list.
  for (std::vector<Cell>& cells : sheet_.rows) {
    while (!cells.empty() && cells.back().text.empty() && !cells.back().formula) cells.pop_back();
  }
  while (!sheet_.rows.empty() && sheet_.rows.back().empty()) sheet_.rows.pop_back();
  while (headerRow_ < sheet_.rows.size() && sheet_.rows[headerRow_].empty()) ++headerRow_;
  return true;
}

}  // namespace

WorkbookOpen OpenXlsx(std::string bytes, const std::string& sheet, StopFlag stop,
                      std::size_t rows) {
  return Xlsx::Open(std::move(bytes), sheet, stop, rows);
}

}  // namespace zet::lists
