/*
 * Copies a part's bytes forward into the output, marking the splice broken whenever a position
 * falls behind the copy or past the end.
 */
#include "lists/splice.h"

#include <algorithm>

namespace zet::lists::parts {

void Splice::CopyTo(std::size_t pos) {
  if (pos < at_ || pos > xml_.size()) {
    broken_ = true;
    return;
  }
  out_.append(xml_, at_, pos - at_);
  at_ = pos;
}

void Splice::Skip(std::size_t pos) {
  if (pos < at_ || pos > xml_.size()) broken_ = true;
  // Clamped to the part's end and never moved back, so a later CopyTo still starts inside the
  // bytes.
  at_ = std::max(at_, std::min(pos, xml_.size()));
}

}  // namespace zet::lists::parts
