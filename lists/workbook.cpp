#include "lists/workbook.h"

#include <pugixml.hpp>

#include "lists/workbook_parts.h"

namespace zet::lists {

// rows: the reading ends at the sheet's rows-th row holding anything; 0, at its end.
WorkbookOpen OpenXlsx(std::string bytes, const std::string& sheet, StopFlag stop,
                      std::size_t rows);
WorkbookOpen OpenOds(std::string bytes, const std::string& sheet, StopFlag stop, std::size_t rows);

namespace {

WorkbookOpen OpenUpTo(std::string bytes, bool ods, const std::string& sheet, StopFlag stop,
                      std::size_t rows) {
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
  std::string failure;
  if (!zip.Open(bytes, failure)) return names;
  if (!ods) {
    const std::optional<std::string> workbook = zip.Read("xl/workbook.xml");
    pugi::xml_document doc;
    if (!workbook || !doc.load_buffer(workbook->data(), workbook->size())) return names;
    for (const pugi::xml_node& s : doc.document_element().child("sheets").children("sheet")) {
      names.emplace_back(s.attribute("name").value());
    }
    return names;
  }
  // The tables' tags only: a content of millions of cells is not parsed for their names.
  const std::optional<std::string> content = zip.Read("content.xml");
  if (!content) return names;
  const std::string_view xml(*content);
  constexpr std::string_view kTag = "<table:table", kName = "table:name=";
  for (std::size_t at = xml.find(kTag); at != std::string_view::npos; at = xml.find(kTag, at + 1)) {
    const std::size_t after = at + kTag.size();
    if (after >= xml.size() || (xml[after] != ' ' && xml[after] != '>' && xml[after] != '\n' &&
                                xml[after] != '\t' && xml[after] != '\r' && xml[after] != '/')) {
      continue;
    }
    const std::string_view tag = xml.substr(at, xml.find('>', at) - at);
    const std::size_t name = tag.find(kName);
    if (name == std::string_view::npos || name + kName.size() >= tag.size()) {
      names.emplace_back();
      continue;
    }
    const char quote = tag[name + kName.size()];
    const std::size_t from = name + kName.size() + 1;
    names.push_back(Unescaped(tag.substr(from, tag.find(quote, from) - from)));
  }
  return names;
}

}  // namespace zet::lists
