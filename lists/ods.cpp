// An .ods: the chosen table of its content read as a stream, its rows and cells kept as where
// they stand, and the content written back as its own bytes with the new cells spliced in. Runs of
// repeated rows and cells (a sheet saved by LibreOffice ends each row with one cell repeated
// thousands of times, and the sheet with one row repeated to the millionth) are split where a
// cell is put.
#include <expat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lists/memory.h"
#include "lists/workbook.h"
#include "lists/workbook_parts.h"
#include "lists/xml_writer.h"

namespace zet::lists {
namespace {

using namespace parts;

constexpr std::uint64_t kRows = kSheetRows;
constexpr std::uint64_t kColumns = kSheetColumns;
// Counts of repeats add up below this, whatever a file claims.
constexpr std::uint64_t kFar = std::uint64_t{1} << 62;

constexpr const char* kRowsRepeated = "table:number-rows-repeated";
constexpr const char* kColumnsRepeated = "table:number-columns-repeated";

const char* Qualified(const char** attributes, const char* wanted) {
  for (const char** a = attributes; *a; a += 2) {
    if (std::strcmp(a[0], wanted) == 0) return a[1];
  }
  return nullptr;
}

// A count of repeats: 1 without one.
std::uint64_t Count(const char* value) {
  if (!value) return 1;
  return std::clamp<std::uint64_t>(std::strtoull(value, nullptr, 10), 1, kFar);
}

// The attributes a put cell no longer has: it holds a text now.
bool ValueAttribute(std::string_view name) {
  for (const char* a : {"office:value", "office:date-value", "office:time-value",
                        "office:boolean-value", "office:string-value", "office:currency",
                        "table:formula", "calcext:value-type", "office:value-type"}) {
    if (name == a) return true;
  }
  return false;
}

// The text of a <text:p>. Readers collapse the blanks of a paragraph's text, so runs of blanks,
// and blanks at its ends, are written as the element that keeps them (<text:s text:c="3"/>),
// as are tabs and line ends.
void WriteParagraphText(XmlWriter& xml, std::string_view text) {
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c != ' ' && c != '\t' && c != '\n') {
      ++i;
      continue;
    }
    xml.Text(text.substr(plain, i - plain));
    if (c == ' ') {
      std::size_t n = 0;
      while (i + n < text.size() && text[i + n] == ' ') ++n;
      const bool between = i > 0 && text[i - 1] != '\t' && text[i - 1] != '\n' &&
                           i + n < text.size();
      const std::size_t kept = n - (between ? 1 : 0);
      if (between) xml.Text(" ");
      if (kept == 1) xml.Empty("text:s");
      if (kept > 1) {
        xml.Start("text:s");
        xml.Attribute("text:c", kept);
        xml.CloseEmpty();
      }
      i += n;
    } else {
      xml.Empty(c == '\t' ? "text:tab" : "text:line-break");
      ++i;
    }
    plain = i;
  }
  xml.Text(text.substr(plain));
}

// A start tag read again, to be written with its repeat changed: its name and attributes as
// expat gives them. The last one read is kept: a sheet's rows end alike.
class Tag {
 public:
  Tag() = default;
  Tag(const Tag&) = delete;
  Tag& operator=(const Tag&) = delete;
  ~Tag() {
    if (parser_) XML_ParserFree(parser_);
  }

  bool Read(std::string_view tag) {
    if (read_ && tag == last_) return ok_;
    read_ = true;
    last_.assign(tag);
    name.clear();
    attributes.clear();
    // An element of its own: "<x a='1'>" read as "<x a='1'/>".
    std::string whole(tag);
    if (!whole.ends_with("/>") && whole.ends_with('>')) whole.insert(whole.size() - 1, "/");
    if (parser_) {
      XML_ParserReset(parser_, nullptr);
    } else {
      parser_ = XML_ParserCreate(nullptr);
    }
    if (!parser_) return ok_ = false;
    XML_SetUserData(parser_, this);
    XML_SetStartElementHandler(parser_, &Tag::Start);
    ok_ = XML_Parse(parser_, whole.data(), static_cast<int>(whole.size()), 1) == XML_STATUS_OK &&
          !name.empty();
    return ok_;
  }

  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;

 private:
  static void Start(void* self, const char* element, const char** attributes) {
    auto* tag = static_cast<Tag*>(self);
    if (!tag->name.empty()) return;
    tag->name = element;
    for (const char** a = attributes; *a; a += 2) tag->attributes.emplace_back(a[0], a[1]);
  }

  XML_Parser parser_ = nullptr;
  std::string last_;
  bool read_ = false, ok_ = false;
};

class ContentReader;

class Ods : public Workbook {
 public:
  static WorkbookOpen Open(std::string bytes, const std::string& sheet, StopFlag stop,
                           std::size_t rows);

  const std::vector<std::vector<Cell>>& Rows() const override { return table_.rows; }
  std::vector<std::vector<Cell>> TakeRows() override { return std::move(table_.rows); }
  std::size_t MergedTo() const override { return table_.mergedTo; }

  void Put(std::size_t row, std::size_t column, std::string_view text) override {
    puts_.Add(row, column, text, table_.rowsAt.size());
    table_.widest = std::max(table_.widest, column + 1);
  }

  std::string TakeBytes() override { return std::move(bytes_); }
  DateSystem Serials() const override { return table_.serials; }
  Written Save(const CellPuts& more) const override {
    // The cells put before, then these.
    CellPuts both;
    const CellPuts& puts = CellPuts::Joined(puts_, more, both);
    std::size_t widest = table_.widest;
    for (const Pending& put : puts.Sorted()) widest = std::max(widest, put.column + 1);
    // Past the last column no reader looks: codes written there would be lost in silence.
    if (widest > kColumns) {
      return {{}, "non c'\xC3\xA8 posto per le nuove colonne: il foglio arriva gi\xC3\xA0 "
                  "all'ultima colonna (" + std::to_string(kColumns) + ")"};
    }
    const std::string text = ContentText(puts, widest);
    if (text.empty()) {
      return {{}, "cartella di lavoro non riscrivibile: content.xml non ha la forma attesa"};
    }
    return Replace(bytes_, "content.xml", text);
  }

 private:
  friend class ContentReader;
  Ods() = default;
  // Where a row or a cell stands in the content: positions fit 32 bits, as no larger entry is
  // read. An element written <x/> has tagEnd == end.
  struct CellAt {
    std::uint64_t column, repeat;
    std::uint32_t begin, tagEnd, end;
  };
  struct RowAt {
    std::uint64_t first, repeat;  // the sheet's row of the first it stands for, and how many
    std::uint32_t begin, tagEnd;
    std::uint32_t close;          // where its end tag begins; tagEnd for <x/>
    std::uint32_t end;
    std::uint32_t firstCell = 0, cells = 0;  // in cells
  };
  // What a reading of the table's rows gives.
  struct TablePart {
    std::vector<std::vector<Cell>> rows;
    std::vector<RowAt> rowsAt;  // every row element, in order
    std::vector<CellAt> cells;  // each row's, in order
    std::size_t widest = 0;
    std::size_t mergedTo = 0;     // one past the last column a merged cell reaches
    // The table's own marks around its rows.
    std::uint64_t defined = 0;      // columns the table defines
    std::uint32_t columnsEnd = 0;   // just past its last column definition; 0 without one
    std::string columnStyle;        // that definition's style
    std::uint32_t tableClose = 0;   // where the table's end tag begins, or its "/>"
    bool tableAlone = false;        // written <table:table .../>
    std::string tableName;
    bool calcext = false;  // the content declares LibreOffice's calcext namespace
    DateSystem serials = DateSystem::From1899;  // as its null date says
  };
  using Pending = Puts::Pending;

  std::string_view Bytes(std::uint32_t begin, std::uint32_t end) const {
    return std::string_view(content_).substr(begin, end - begin);
  }

  // The content written out with the puts: rows and cells stand in order, so every put has its
  // place ahead and the content is copied in one pass.
  class Writer {
   public:
    Writer(const Ods& book, const CellPuts& puts, std::string& out)
        : book_(book), puts_(puts), xml_(out) {}
    bool broken() const { return broken_; }

    // The tag read again and written with the repeat given (left out at 1); open: not closed
    // yet, for attributes to follow.
    void CopyTag(std::uint32_t begin, std::uint32_t tagEnd, const char* repeat, std::uint64_t count,
                 bool putCell) {
      if (!tag_.Read(book_.Bytes(begin, tagEnd))) {
        broken_ = true;
        return;
      }
      written_ = tag_.name;
      // A covered cell that gets a text is a cell of its own.
      constexpr std::string_view kCovered = "covered-table-cell";
      if (putCell && written_.ends_with(kCovered)) {
        written_.replace(written_.size() - kCovered.size(), kCovered.size(), "table-cell");
      }
      xml_.Start(written_);
      bool counted = false;
      for (const auto& [key, value] : tag_.attributes) {
        if (key == repeat) counted = true;
        if (key == repeat || (putCell && ValueAttribute(key))) {
          if (key == repeat && count > 1) xml_.Attribute(key, count);
          continue;
        }
        xml_.Attribute(key, value);
      }
      if (!counted && count > 1) xml_.Attribute(repeat, count);
    }

    // n of the row's run, unchanged but for the count.
    void RowCopy(const RowAt& r, std::uint64_t n) {
      CopyTag(r.begin, r.tagEnd, kRowsRepeated, n, false);
      ElementRest(r.tagEnd, r.end);
    }

    void CellCopy(const CellAt& c, std::uint64_t n) {
      CopyTag(c.begin, c.tagEnd, kColumnsRepeated, n, false);
      ElementRest(c.tagEnd, c.end);
    }

    // <table:table-cell office:value-type="string"><text:p>text</text:p></table:table-cell>, in
    // the place of one of c's, or new where c is null.
    void PutCell(const CellAt* c, std::string_view text) {
      if (c) {
        CopyTag(c->begin, c->tagEnd, kColumnsRepeated, 1, true);
      } else {
        written_ = "table:table-cell";
        xml_.Start(written_);
      }
      xml_.Attribute("office:value-type", "string");
      // LibreOffice's own attribute too, where the content declares its namespace.
      if (book_.table_.calcext) xml_.Attribute("calcext:value-type", "string");
      xml_.Close();
      xml_.Start("text:p");
      xml_.Close();
      WriteParagraphText(xml_, text);
      xml_.End("text:p");
      xml_.End(written_);
    }

    // <table:table-cell table:number-columns-repeated="n"/>
    void EmptyCells(std::uint64_t n) {
      if (n == 0) return;
      xml_.Start("table:table-cell");
      if (n > 1) xml_.Attribute(kColumnsRepeated, n);
      xml_.CloseEmpty();
    }

    // <table:table-row table:number-rows-repeated="n"/>
    void EmptyRows(std::uint64_t n) {
      if (n == 0) return;
      xml_.Start("table:table-row");
      if (n > 1) xml_.Attribute(kRowsRepeated, n);
      xml_.CloseEmpty();
    }

    // The one row of r's run that gets puts [p, q), which all lie on it.
    void RowWith(const RowAt& r, std::size_t p, std::size_t q) {
      const std::vector<Pending>& puts = puts_.Sorted();
      const bool alone = r.tagEnd == r.end;
      std::string name;
      if (r.repeat > 1) {
        CopyTag(r.begin, r.tagEnd, kRowsRepeated, 1, false);
        name = written_;
        xml_.Close();
      } else if (alone) {
        // <x .../> opened to take its cells.
        xml_.Copy(book_.Bytes(r.begin, r.tagEnd - 2));
        xml_.Close();
        const std::string_view tag = book_.Bytes(r.begin + 1, r.tagEnd);
        name = tag.substr(0, tag.find_first_of(" \t\r\n/>"));
      } else {
        xml_.Copy(book_.Bytes(r.begin, r.tagEnd));
      }
      const CellAt* cells = book_.table_.cells.data() + r.firstCell;
      std::uint32_t at = r.tagEnd;  // the row's content copied up to here
      std::uint64_t column = 0;     // the first column not yet written
      std::uint32_t k = 0;
      while (p < q) {
        while (k < r.cells && cells[k].column + cells[k].repeat <= puts[p].column) ++k;
        if (k == r.cells) {
          // Past the row's cells: empty ones up to each new one.
          if (!alone) xml_.Copy(book_.Bytes(at, r.close));
          at = r.close;
          if (r.cells > 0) column = std::max(column, cells[r.cells - 1].column + cells[r.cells - 1].repeat);
          for (; p < q; ++p) {
            EmptyCells(puts[p].column - column);
            PutCell(nullptr, puts_.Text(puts[p]));
            column = puts[p].column + 1;
          }
          break;
        }
        const CellAt& c = cells[k];
        xml_.Copy(book_.Bytes(at, c.begin));
        column = c.column;
        const std::uint64_t end = c.column + c.repeat;
        for (; p < q && puts[p].column < end; ++p) {
          if (puts[p].column > column) CellCopy(c, puts[p].column - column);
          PutCell(&c, puts_.Text(puts[p]));
          column = puts[p].column + 1;
        }
        if (column < end) CellCopy(c, end - column);
        column = end;
        at = c.end;
        ++k;
      }
      if (alone) {
        xml_.End(name);
      } else {
        xml_.Copy(book_.Bytes(at, r.end));
      }
    }

    // Rows past the table's last: empty ones up to each new one.
    void NewRows(std::uint64_t from, std::size_t p) {
      const std::vector<Pending>& puts = puts_.Sorted();
      while (p < puts.size()) {
        const std::size_t row = puts[p].row;
        EmptyRows(row - from);
        xml_.Start("table:table-row");
        xml_.Close();
        std::uint64_t column = 0;
        for (; p < puts.size() && puts[p].row == row; ++p) {
          EmptyCells(puts[p].column - column);
          PutCell(nullptr, puts_.Text(puts[p]));
          column = puts[p].column + 1;
        }
        xml_.End("table:table-row");
        from = row + 1;
      }
    }

    // <table:table-column table:number-columns-repeated="n" .../>: the new columns declared.
    void NewColumns(std::string_view style, std::uint64_t n) {
      xml_.Start("table:table-column");
      if (!style.empty()) xml_.Attribute("table:style-name", style);
      xml_.Attribute("table:number-columns-repeated", n);
      xml_.Attribute("table:default-cell-style-name", "Default");
      xml_.CloseEmpty();
    }

    // An element without its start tag, whose bytes from tagEnd to end are copied: "/>" for one
    // written <x/>, or its content and end tag.
    void ElementRest(std::uint32_t tagEnd, std::uint32_t end) {
      if (tagEnd == end) {
        xml_.CloseEmpty();
        return;
      }
      xml_.Close();
      xml_.Copy(book_.Bytes(tagEnd, end));
    }

    XmlWriter& xml() { return xml_; }

   private:
    const Ods& book_;
    const CellPuts& puts_;
    XmlWriter xml_;
    Tag tag_;
    std::string written_;  // the name of the element CopyTag last opened
    bool broken_ = false;
  };

  std::string ContentText(const CellPuts& all, std::size_t widest) const {
    const std::vector<Pending>& puts = all.Sorted();
    std::string out;
    ReserveLarge(out, content_.size() + all.TextSize() + puts.size() * 160);
    Splice splice(content_, out);
    Writer writer(*this, all, out);
    // Column definitions for the new columns, so that the sheet declares every column it uses.
    if (table_.columnsEnd > 0 && table_.defined < widest) {
      splice.CopyTo(table_.columnsEnd);
      writer.NewColumns(table_.columnStyle, widest - table_.defined);
    }
    std::size_t p = 0;
    for (const RowAt& r : table_.rowsAt) {
      const std::uint64_t end = r.first + r.repeat;
      if (p == puts.size()) break;
      if (puts[p].row >= end) continue;
      splice.CopyTo(r.begin);
      std::uint64_t row = r.first;
      while (p < puts.size() && puts[p].row < end) {
        std::size_t q = p;
        while (q < puts.size() && puts[q].row == puts[p].row) ++q;
        if (puts[p].row > row) writer.RowCopy(r, puts[p].row - row);
        writer.RowWith(r, p, q);
        row = puts[p].row + 1;
        p = q;
      }
      if (row < end) writer.RowCopy(r, end - row);
      splice.Skip(r.end);
    }
    if (p < puts.size()) {
      if (!table_.rowsAt.empty()) {
        splice.CopyTo(table_.rowsAt.back().end);
      } else {
        splice.CopyTo(table_.tableClose);
        // <table:table .../> opened to take its rows.
        if (table_.tableAlone) writer.xml().Close();
      }
      writer.NewRows(table_.rowsAt.empty() ? 0 : table_.rowsAt.back().first + table_.rowsAt.back().repeat, p);
      if (table_.rowsAt.empty() && table_.tableAlone) {
        writer.xml().End(table_.tableName);
        splice.Skip(table_.tableClose + 2);
      }
    }
    splice.CopyTo(content_.size());
    if (splice.broken() || writer.broken()) out.clear();
    return out;
  }

  std::string bytes_;
  std::string content_;  // content.xml as read
  TablePart table_;
  Budget budget_;
  Puts puts_;
};

// The expat callbacks that take the chosen table's rows and where they stand. The book is only
// looked at (its content's bytes): what the reading finds goes into its part.
// The day a table's date serials count from: LibreOffice's 30/12/1899 unless its settings say
// otherwise; 1904 as Excel's; any other day leaves the numbers as they are.
DateSystem SerialsFrom(const char** attributes) {
  const char* day = Qualified(attributes, "table:date-value");
  const std::string_view value = day ? day : "1899-12-30";
  if (value.starts_with("1899-12-30")) return DateSystem::From1899;
  if (value.starts_with("1904-01-01")) return DateSystem::From1904;
  return DateSystem::None;
}

class ContentReader : public StreamReader {
 public:
  // rows: the reading ends at the table's rows-th row holding anything; 0, at its end.
  ContentReader(const Ods& book, Budget& budget, Ods::TablePart& part, const std::string& sheet,
                StopFlag stop, std::size_t rows = 0)
      : book_(book), budget_(budget), part_(part), sheet_(sheet), wanted_(rows) {
    StopWhen(stop);
  }

  // The whole content.
  bool Read(std::string_view xml) { return Done(Parse(xml)); }

  std::vector<std::string> names;  // every table's
  bool found = false;
  // Runs of repeated cells with something in them are as many cells once read, and a file of a
  // few bytes could claim billions: past the budget the sheet is refused.
  bool tooMany = false;
  bool halted = false;  // asked to stop

 private:
  void OnStart(std::string_view name, const char** attributes) override {
    ++depth_;
    if (!inTable_) return StartOutside(name, attributes);
    // Inside the table: rows stand in it, or in its header rows and row groups.
    const bool rowsHere = depth_ == 5 || chain_.back();
    chain_.push_back(rowsHere && (name == "table-header-rows" || name == "table-row-group" ||
                                  name == "table-rows"));
    if (rowDepth_ == 0) {
      // Column definitions stand before the rows.
      if (name == "table-column" && part_.rowsAt.empty()) {
        StartColumn(attributes);
      } else if (name == "table-row" && rowsHere) {
        StartRow(attributes);
      }
      return;
    }
    if (cellDepth_ == 0) {
      if (depth_ == rowDepth_ + 1 && (name == "table-cell" || name == "covered-table-cell")) {
        StartCell(attributes);
      }
      return;
    }
    if (skipDepth_ == 0) StartInCell(name, attributes);
  }

  // The body, its spreadsheet and the table chosen among its tables.
  void StartOutside(std::string_view name, const char** attributes) {
    if (depth_ == 1) part_.calcext = Qualified(attributes, "xmlns:calcext") != nullptr;
    if (depth_ == 2) body_ = name == "body";
    if (depth_ == 3) spreadsheet_ = body_ && name == "spreadsheet";
    if (depth_ == 4) settings_ = spreadsheet_ && name == "calculation-settings";
    if (depth_ == 5 && settings_ && name == "null-date") part_.serials = SerialsFrom(attributes);
    if (depth_ != 4 || !spreadsheet_ || name != "table") return;
    const char* title = Qualified(attributes, "table:name");
    names.emplace_back(title ? title : "");
    if (found || (!sheet_.empty() && sheet_ != names.back())) return;
    found = true;
    inTable_ = true;
    tagEnd_ = At() + Length();
    const std::string_view tag = std::string_view(book_.content_).substr(At() + 1, Length());
    part_.tableName = tag.substr(0, tag.find_first_of(" \t\r\n/>"));
  }

  void StartColumn(const char** attributes) {
    part_.defined = std::min(kFar, part_.defined + Count(Qualified(attributes, kColumnsRepeated)));
    const char* style = Qualified(attributes, "table:style-name");
    part_.columnStyle = style ? style : "";
    columnDepth_ = depth_;
    tagEnd_ = At() + Length();
  }

  void StartRow(const char** attributes) {
    rowDepth_ = depth_;
    Ods::RowAt at;
    at.first = index_;
    at.repeat = Count(Qualified(attributes, kRowsRepeated));
    at.begin = static_cast<std::uint32_t>(At());
    at.tagEnd = static_cast<std::uint32_t>(At() + Length());
    at.firstCell = static_cast<std::uint32_t>(part_.cells.size());
    part_.rowsAt.push_back(at);
    column_ = 0;
    cells_.clear();
    rowText_ = 0;
  }

  void StartCell(const char** attributes) {
    cellDepth_ = depth_;
    Ods::CellAt& at = cell_;
    at.column = column_;
    at.repeat = 1;
    at.begin = static_cast<std::uint32_t>(At());
    at.tagEnd = static_cast<std::uint32_t>(At() + Length());
    // One pass over the attributes: a sheet has millions of cells.
    type_ = Type::None;
    formula_ = false;
    value_.clear();
    date_.clear();
    for (const char** a = attributes; *a; a += 2) {
      const std::string_view key = a[0];
      if (key == kColumnsRepeated) {
        at.repeat = Count(a[1]);
      } else if (key == "office:value-type") {
        type_ = TypeOf(a[1]);
      } else if (key == "office:value") {
        value_ = a[1];
      } else if (key == "office:date-value") {
        date_ = a[1];
      } else if (key == "table:formula") {
        formula_ = true;
      } else if (key == "table:number-columns-spanned") {
        const std::uint64_t last = std::min(column_ + Count(a[1]), kColumns);
        part_.mergedTo = std::max<std::size_t>(part_.mergedTo, last);
      }
    }
    text_.clear();
    paragraphs_ = 0;
  }

  // Inside a cell: the text of its paragraphs, with their spans, tabs, line breaks and runs of
  // blanks; notes are no part of it.
  void StartInCell(std::string_view name, const char** attributes) {
    if (paragraphDepth_ == 0) {
      if (depth_ == cellDepth_ + 1 && name == "p") {
        if (paragraphs_++ > 0) text_ += '\n';
        paragraphDepth_ = depth_;
        Into(&text_);
      }
      return;
    }
    if (name == "s") {
      const std::uint64_t n = std::min<std::uint64_t>(Count(Qualified(attributes, "text:c")), 1 << 16);
      if (!Expand(n)) return;
      text_.append(static_cast<std::size_t>(n), ' ');
    } else if (name == "tab") {
      text_ += '\t';
    } else if (name == "line-break") {
      text_ += '\n';
    } else if (name == "annotation") {
      skipDepth_ = depth_;
      Into(nullptr);
    }
  }

  void OnEnd(std::string_view) override {
    const int depth = depth_--;
    if (!inTable_) return;
    if (depth == 4) {
      inTable_ = false;
      // The table's end: "/>" for a table written <table:table .../>.
      part_.tableAlone = Length() == 0;
      part_.tableClose = static_cast<std::uint32_t>(Length() > 0 ? At() : tagEnd_ - 2);
      return;
    }
    chain_.pop_back();
    if (depth == skipDepth_) {
      skipDepth_ = 0;
      Into(&text_);
    } else if (depth == paragraphDepth_) {
      paragraphDepth_ = 0;
      Into(nullptr);
    } else if (depth == cellDepth_) {
      EndCell();
    } else if (depth == rowDepth_) {
      EndRow();
    } else if (depth == columnDepth_) {
      part_.columnsEnd = static_cast<std::uint32_t>(Length() > 0 ? At() + Length() : tagEnd_);
      columnDepth_ = 0;
    }
  }

  enum class Type { None, String, Date, Number, Other };
  static Type TypeOf(std::string_view type) {
    if (type == "string") return Type::String;
    if (type == "date") return Type::Date;
    if (type == "float" || type == "percentage" || type == "currency") return Type::Number;
    return Type::Other;
  }

  // The cell's value; its text is taken, not copied.
  Cell Value() {
    if (type_ == Type::Date) {
      int y = 0, m = 0, d = 0;
      if (std::sscanf(date_.c_str(), "%d-%d-%d", &y, &m, &d) == 3) {
        return {CellType::Date, DayText(y, m, d)};
      }
    }
    if (type_ == Type::Number) return {CellType::Number, NumberText(value_)};
    if (type_ == Type::None && text_.empty()) return {};
    return {type_ == Type::String || type_ == Type::None ? CellType::Text : CellType::Other,
            std::move(text_)};
  }

  void EndCell() {
    cellDepth_ = 0;
    cell_.end = static_cast<std::uint32_t>(Length() > 0 ? At() + Length() : cell_.tagEnd);
    part_.cells.push_back(cell_);
    Cell cell = Value();
    cell.formula = formula_;
    if (cell.type != CellType::Empty || formula_) {
      const std::uint64_t end = std::min(column_ + cell_.repeat, kColumns);
      const std::size_t text = Budget::Of(cell) - sizeof(Cell);
      if (column_ < end) {
        const std::size_t before = cells_.capacity();
        if (!Expand((end - column_) * text + (std::max<std::size_t>(end, before) - before) * sizeof(Cell))) {
          return;
        }
        rowText_ += (end - column_) * text;
        if (cells_.size() < end) cells_.resize(end);
        for (std::uint64_t k = column_; k + 1 < end; ++k) cells_[k] = cell;
        cells_[end - 1] = std::move(cell);
      }
      part_.widest = std::max<std::size_t>(part_.widest, end);
    }
    column_ = std::min(kFar, column_ + cell_.repeat);
  }

  void EndRow() {
    rowDepth_ = 0;
    Ods::RowAt& at = part_.rowsAt.back();
    at.close = static_cast<std::uint32_t>(Length() > 0 ? At() : at.tagEnd);
    at.end = static_cast<std::uint32_t>(Length() > 0 ? At() + Length() : at.tagEnd);
    at.cells = static_cast<std::uint32_t>(part_.cells.size() - at.firstCell);
    // A run of repeated rows holding something is a run of equal rows; empty ones (the sheet's
    // tail) stand for nothing.
    if (index_ <= kRows && !cells_.empty()) {
      const std::uint64_t kept = std::min(at.repeat, kRows);
      const std::uint64_t row = sizeof(cells_) + cells_.size() * sizeof(Cell) + rowText_;
      if (kept > 1 && (kept - 1 > kFar / row || !Expand((kept - 1) * row))) return;
      std::vector<std::vector<Cell>>& rows = part_.rows;
      if (rows.size() < index_) rows.resize(index_);
      for (std::uint64_t k = 0; k + 1 < kept; ++k) rows.push_back(cells_);
      const std::size_t width = cells_.size();
      const bool filled = std::any_of(cells_.begin(), cells_.end(),
                                      [](const Cell& c) { return !c.text.empty(); });
      rows.push_back(std::move(cells_));
      if (filled && wanted_ > 0) {
        filled_ += kept;
        if (filled_ >= wanted_) Enough();
      }
      // Rows of a list are alike: room for the next as wide as this one.
      cells_ = {};
      cells_.reserve(width);
    }
    index_ = std::min(kFar, index_ + at.repeat);
  }

  // False, and the reading stopped, once the cells read pass the budget.
  bool Expand(std::uint64_t bytes) {
    if (!tooMany && !budget_.Spend(bytes)) {
      tooMany = true;
      Refuse();
    }
    return !tooMany;
  }

  bool Done(Parsed parsed) {
    halted = parsed == Parsed::Stopped;
    return parsed == Parsed::Read;
  }

  // Where the current event stands in the content.
  std::size_t At() const { return Here(); }

  const Ods& book_;
  Budget& budget_;
  Ods::TablePart& part_;
  const std::string& sheet_;
  std::uint64_t wanted_ = 0, filled_ = 0;  // rows holding anything: wanted (0: all), read
  int depth_ = 0;
  bool body_ = false, spreadsheet_ = false, inTable_ = false;
  bool settings_ = false;  // in the spreadsheet's calculation settings
  std::vector<char> chain_;  // for each element open in the table: whether rows stand in it
  int rowDepth_ = 0, cellDepth_ = 0, paragraphDepth_ = 0, skipDepth_ = 0, columnDepth_ = 0;
  std::size_t tagEnd_ = 0;  // of the table's or a column definition's start tag
  std::uint64_t index_ = 0, column_ = 0;
  std::vector<Cell> cells_;  // the row's so far
  std::uint64_t rowText_ = 0;  // what their texts take beside them
  Ods::CellAt cell_{};
  Type type_ = Type::None;
  bool formula_ = false;
  std::string value_, date_;  // office:value and office:date-value
  std::string text_;
  int paragraphs_ = 0;
};

WorkbookOpen Ods::Open(std::string bytes, const std::string& sheet, StopFlag stop,
                       std::size_t rows) {
  WorkbookOpen out;
  auto book = std::unique_ptr<Ods>(new Ods());
  book->bytes_ = std::move(bytes);
  Zip zip;
  if (Failure failure = zip.Open(book->bytes_)) {
    out.failure = std::move(*failure);
    return out;
  }
  ZipEntry contentEntry = zip.Read("content.xml");
  if (!contentEntry.failure.empty()) {
    out.failure = contentEntry.failure;
    return out;
  }
  std::optional<std::string>& content = contentEntry.bytes;
  if (!content) {
    out.failure = "non \xC3\xA8 un foglio di calcolo .ods (manca content.xml)";
    return out;
  }
  book->content_ = std::move(*content);
  // Byte positions are spliced into: only a content in UTF-8, as every writer makes it.
  if (book->content_.starts_with("\xFE\xFF") || book->content_.starts_with("\xFF\xFE")) {
    out.failure = "content.xml non leggibile";
    return out;
  }
  // Room ahead for the positions, by the size of the usual cell and row: reserved, not touched.
  if (rows == 0) {
    ReserveLarge(book->table_.cells, book->content_.size() / 64);
    book->table_.rowsAt.reserve(book->content_.size() / 512);
  }
  ContentReader reader(*book, book->budget_, book->table_, sheet, stop, rows);
  if (StopAsked(stop) || !reader.Read(book->content_)) {
    out.stopped = StopAsked(stop) || reader.halted;
    out.failure = out.stopped ? "lettura interrotta"
                  : reader.tooMany
                      ? book->budget_.Refusal(reader.names.empty() ? sheet : reader.names.back())
                      : "content.xml non leggibile";
    return out;
  }
  if (!reader.found) {
    out.failure = sheet.empty() ? "il foglio di calcolo non ha fogli"
                                : "non c'\xC3\xA8 il foglio " + sheet + SheetList(reader.names);
    return out;
  }
  out.book = std::move(book);
  return out;
}

}  // namespace

WorkbookOpen OpenOds(std::string bytes, const std::string& sheet, StopFlag stop,
                     std::size_t rows) {
  return Ods::Open(std::move(bytes), sheet, stop, rows);
}

}  // namespace zet::lists
