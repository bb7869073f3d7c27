// A zip entry's content deflated beforehand, at the fastest level: a sheet's XML compresses
// well at any level, and a list is written while someone waits for it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace zet::lists::parts {

// A raw deflate stream, with what a zip entry records of it.
struct Deflated {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;   // compressed
  std::size_t plain = 0;  // the content's size
  std::uint32_t crc = 0;
};

// The share of a large content that goes first when it is deflated in two pieces at once: zlib
// deflates it, at half the speed at which libdeflate deflates the rest.
inline constexpr double kHeadShare = 0.3;

// The content deflated; a large one in two pieces at once, one stream in the end: zlib deflates
// the first while libdeflate, twice as fast, deflates the rest. Null when there is no memory.
std::unique_ptr<Deflated> Deflate(std::string_view content);

}  // namespace zet::lists::parts
