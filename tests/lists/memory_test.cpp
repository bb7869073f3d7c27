// Pages made ready by another core while a block is written: what is written stays as written,
// whether the writing ends first or the other core does.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "lists/memory.h"

namespace {

TEST(PagesAhead, WhatIsWrittenStays) {
  for (const std::size_t size : {std::size_t{1} << 20, std::size_t{40} << 20}) {
    for (const std::size_t written : {std::size_t{0}, size / 3, size}) {
      std::string block;
      zet::lists::ReserveLarge(block, size);
      {
        const zet::lists::PagesAhead ahead(block.data(), block.capacity());
        for (std::size_t i = 0; i < written; ++i) block.push_back(static_cast<char>('a' + i % 23));
      }
      ASSERT_EQ(block.size(), written);
      for (std::size_t i = 0; i < written; ++i) {
        ASSERT_EQ(block[i], static_cast<char>('a' + i % 23)) << size << " " << i;
      }
    }
  }
}

}  // namespace
