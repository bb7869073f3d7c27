/*
 * Collects text cells to write, and opens or lists a workbook's sheets. CellPuts keeps each cell
 * as a Pending record pointing into one shared string, and orders the records only when Sorted is
 * asked, keeping the last put of each cell. Opening goes through OpenUpTo, which refuses bytes
 * that are not a zip package before handing them to the .xlsx or .ods reader.
 */
#include "lists/workbook.h"

#include <algorithm>
#include <pugixml.hpp>

#include "lists/memory.h"

#include "lists/workbook_parts.h"

namespace zet::lists {

void CellPuts::Add(std::size_t row, std::size_t column, std::string_view text, std::size_t rows) {
  // A list puts a few cells on each row.
  if (puts_.empty()) {
    // Room is made once, on the first put, at about four cells and 64 text bytes a row: 1000 rows
    // reserve 4016 puts and 64000 bytes.
    ReserveLarge(puts_, rows * 4 + 16);
    ReserveLarge(texts_, rows * 64);
  }
  // The offset is taken before the text is appended, so Text(put) reads it back as
  // texts_.substr(at, size).
  puts_.push_back({row, column, texts_.size(), text.size()});
  texts_.append(text);
  sorted_ = false;
}

const std::vector<CellPuts::Pending>& CellPuts::Sorted() const {
  if (sorted_) return puts_;
  const auto before = [](const Pending& a, const Pending& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  };
  // A list puts its cells row by row, left to right: then there is nothing to sort or drop.
  if (std::adjacent_find(puts_.begin(), puts_.end(), [&](const Pending& a, const Pending& b) {
        return !before(a, b);
      }) == puts_.end()) {
    sorted_ = true;
    return puts_;
  }
  // The sort is stable, so puts on one cell keep their order and the loop keeps the last of each
  // run: (2,1,a), (1,0,b), (2,1,c) sorts to (1,0,b), (2,1,a), (2,1,c), and a is dropped.
  std::stable_sort(puts_.begin(), puts_.end(), before);
  std::vector<Pending> kept;
  kept.reserve(puts_.size());
  for (std::size_t i = 0; i < puts_.size(); ++i) {
    if (i + 1 < puts_.size() && puts_[i + 1].row == puts_[i].row &&
        puts_[i + 1].column == puts_[i].column) {
      continue;
    }
    kept.push_back(puts_[i]);
  }
  puts_ = std::move(kept);
  sorted_ = true;
  return puts_;
}

void CellPuts::Append(const CellPuts& other) {
  puts_.reserve(puts_.size() + other.puts_.size());
  for (const Pending& put : other.puts_) {
    // Other's offsets are shifted by this set's text length, read before other's texts are
    // appended below.
    puts_.push_back({put.row, put.column, texts_.size() + put.at, put.size});
  }
  texts_ += other.texts_;
  sorted_ = false;
}

// The result may refer to first, second or both, so all three must outlive its use; a copy is made
// only when both hold cells.
const CellPuts& CellPuts::Joined(const CellPuts& first, const CellPuts& second, CellPuts& both) {
  if (second.empty()) return first;
  if (first.empty()) return second;
  both = first;
  both.Append(second);
  return both;
}


// rows: the reading ends at the sheet's rows-th row holding anything; 0, at its end.
WorkbookOpen OpenXlsx(std::string bytes, const std::string& sheet, StopFlag stop,
                      std::size_t rows);
WorkbookOpen OpenOds(std::string bytes, const std::string& sheet, StopFlag stop, std::size_t rows);

namespace {

WorkbookOpen OpenUpTo(std::string bytes, bool ods, const std::string& sheet, StopFlag stop,
                      std::size_t rows) {
  // Both formats are zip packages, which begin with the bytes PK; anything else is refused with a
  // message for the kind asked.
  if (!bytes.starts_with("PK")) {
    WorkbookOpen out;
    out.failure = ods ? "non \xC3\xA8 un foglio di calcolo .ods" : "non \xC3\xA8 una cartella di lavoro .xlsx";
    return out;
  }
  return ods ? OpenOds(std::move(bytes), sheet, stop, rows)
             : OpenXlsx(std::move(bytes), sheet, stop, rows);
}

}  // namespace

WorkbookOpen OpenWorkbook(std::string bytes, bool ods, const std::string& sheet, StopFlag stop) {
  return OpenUpTo(std::move(bytes), ods, sheet, stop, 0);
}

std::vector<std::vector<Cell>> FirstRows(const std::string& bytes, bool ods,
                                         const std::string& sheet, std::size_t rows,
                                         StopFlag stop) {
  // The bytes are copied into the by-value parameter, so the caller's file stays whole; the
  // workbook is dropped once its rows are taken.
  WorkbookOpen opened = OpenUpTo(bytes, ods, sheet, stop, rows);
  if (!opened.book) return {};
  return opened.book->TakeRows();
}

namespace {

// An attribute's value as XML writes it, its five entities and character references read.
std::string Unescaped(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const std::size_t amp = text.find('&');
    out.append(text.substr(0, amp));
    if (amp == std::string_view::npos) break;
    text.remove_prefix(amp);
    const std::size_t semi = text.find(';');
    const std::string_view entity = text.substr(1, semi == std::string_view::npos ? 0 : semi - 1);
    if (entity == "amp") out += '&';
    else if (entity == "lt") out += '<';
    else if (entity == "gt") out += '>';
    else if (entity == "quot") out += '"';
    else if (entity == "apos") out += '\'';
    else if (entity.starts_with("#")) {
      const bool hex = entity.size() > 1 && (entity[1] == 'x' || entity[1] == 'X');
      // A decimal or hex character reference is written out as UTF-8: &#xE8; gives 0xE8, which is
      // below 0x800, so it becomes the two bytes 0xC3 0xA8.
      const unsigned long c = std::strtoul(std::string(entity.substr(hex ? 2 : 1)).c_str(), nullptr, hex ? 16 : 10);
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
      } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    if (semi == std::string_view::npos) break;
    text.remove_prefix(semi + 1);
  }
  return out;
}

}  // namespace

std::vector<std::string> SheetNames(const std::string& bytes, bool ods) {
  std::vector<std::string> names;
  parts::Zip zip;
  if (zip.Open(bytes)) return names;
  if (!ods) {
    const std::optional<std::string> workbook = zip.Read("xl/workbook.xml").bytes;
    pugi::xml_document doc;
    if (!workbook || !doc.load_buffer(workbook->data(), workbook->size())) return names;
    for (const pugi::xml_node& s : doc.document_element().child("sheets").children("sheet")) {
      names.emplace_back(s.attribute("name").value());
    }
    return names;
  }
  // The tables' tags only: a content of millions of cells is not parsed for their names.
  const std::optional<std::string> content = zip.Read("content.xml").bytes;
  if (!content) return names;
  const std::string_view xml(*content);
  constexpr std::string_view kTag = "<table:table", kName = "table:name=";
  for (std::size_t at = xml.find(kTag); at != std::string_view::npos; at = xml.find(kTag, at + 1)) {
    const std::size_t after = at + kTag.size();
    // Only the table's own tag counts: the next character must end the name, so <table:table-row>
    // and <table:table-cell> are passed over.
    if (after >= xml.size() || (xml[after] != ' ' && xml[after] != '>' && xml[after] != '\n' &&
                                xml[after] != '\t' && xml[after] != '\r' && xml[after] != '/')) {
      continue;
    }
    const std::string_view tag = xml.substr(at, xml.find('>', at) - at);
    const std::size_t name = tag.find(kName);
    // A table with no name still takes its place as an empty name, so the list follows the order
    // of the tables.
    if (name == std::string_view::npos || name + kName.size() >= tag.size()) {
      names.emplace_back();
      continue;
    }
    // The value runs from the quote after table:name= to the same quote again, and is unescaped
    // because XML escapes attribute values.
    const char quote = tag[name + kName.size()];
    const std::size_t from = name + kName.size() + 1;
    names.push_back(Unescaped(tag.substr(from, tag.find(quote, from) - from)));
  }
  return names;
}

}  // namespace zet::lists
