// A list's text as the list core's readers take it, in pieces.
#pragma once
#include <algorithm>
#include <cstddef>
#include <string>

#include "lists/csv.h"

namespace zet::testing {

// Hands the text out in pieces of at most `piece` bytes, so that block ends fall anywhere.
inline zet::lists::ReadFn Source(const std::string& text, std::size_t piece = 1 << 16) {
  return [text, piece, at = std::size_t{0}](char* buffer, std::size_t size) mutable {
    const std::size_t n = std::min({size, piece, text.size() - at});
    text.copy(buffer, n, at);
    at += n;
    return n;
  };
}

}  // namespace zet::testing
