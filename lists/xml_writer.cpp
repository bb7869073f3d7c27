/*
 * Appends XML to the caller's string: tags and names go in as given, while text and attribute
 * values pass through one escaping routine that differs only in how tabs and line feeds are
 * handled.
 */
#include "lists/xml_writer.h"

#include <charconv>
#include <iterator>

namespace zet::lists::parts {
namespace {

// In an attribute tabs and line ends are escaped too: a reader would take them as blanks.
void Escaped(std::string& out, std::string_view text, bool attribute) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // A carriage return is escaped even in text, since a reader would fold it, or CR LF, into
      // one line feed.
      case '\r': out += "&#13;"; break;
      case '\t': out += attribute ? "&#9;" : "\t"; break;
      case '\n': out += attribute ? "&#10;" : "\n"; break;
      default:
        // Other bytes below 0x20 are dropped; bytes of 0x80 and up pass through, so UTF-8
        // sequences stay whole.
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
  }
}

}  // namespace

void XmlWriter::Start(std::string_view name) {
  out_ += '<';
  out_ += name;
}

void XmlWriter::Attribute(std::string_view name, std::string_view value) {
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  Escaped(out_, value, true);
  out_ += '"';
}

void XmlWriter::Attribute(std::string_view name, std::uint64_t value) {
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  // 24 bytes hold the 20 digits of the largest 64-bit value, so to_chars always has room.
  char digits[24];
  const std::to_chars_result r = std::to_chars(std::begin(digits), std::end(digits), value);
  out_.append(std::begin(digits), r.ptr);
  out_ += '"';
}

void XmlWriter::Empty(std::string_view name) {
  Start(name);
  CloseEmpty();
}

void XmlWriter::Text(std::string_view text) { Escaped(out_, text, false); }

void XmlWriter::End(std::string_view name) {
  out_ += "</";
  out_ += name;
  out_ += '>';
}

}  // namespace zet::lists::parts
