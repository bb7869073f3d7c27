// XML written into a string as it goes, for the parts of a workbook written back: start tags
// and their attributes, text, end tags, and a part's own bytes copied as they were. Text and
// attribute values are escaped here and nowhere else.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zet::lists::parts {

class XmlWriter {
 public:
  explicit XmlWriter(std::string& out) : out_(out) {}

  // "<name": its attributes follow, then Close or CloseEmpty.
  void Start(std::string_view name);
  // ` name="value"`, the value escaped as an attribute's (tabs and line ends kept as such).
  void Attribute(std::string_view name, std::string_view value);
  void Attribute(std::string_view name, std::uint64_t value);
  // ">" of a start tag, also of one copied from the part without it.
  void Close() { out_ += '>'; }
  // "/>": an element without content.
  void CloseEmpty() { out_ += "/>"; }
  // "<name/>"
  void Empty(std::string_view name);
  // Text, escaped; characters XML cannot hold left out.
  void Text(std::string_view text);
  // "</name>"
  void End(std::string_view name);
  // Bytes of the part as read, already XML.
  void Copy(std::string_view xml) { out_ += xml; }

 private:
  std::string& out_;
};

}  // namespace zet::lists::parts
