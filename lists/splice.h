// A part of a workbook written back as its own bytes, with new text spliced in.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace zet::lists::parts {

// A part's bytes copied out with the new text between them, in one pass from the front.
class Splice {
 public:
  Splice(std::string_view xml, std::string& out) : xml_(xml), out_(out) {}
  // The bytes up to pos, from where the last copy ended. A position behind it would write the
  // part out of order: the splice is then marked broken, and nothing of it is saved.
  void CopyTo(std::size_t pos);
  // Go on from pos, leaving out what stands before it.
  void Skip(std::size_t pos);
  bool broken() const { return broken_; }

 private:
  std::string_view xml_;
  std::string& out_;
  std::size_t at_ = 0;
  bool broken_ = false;
};

}  // namespace zet::lists::parts
