// The zip package of a workbook: read whole from memory, each entry checked; written back with
// one entry replaced and every other as it was.
#pragma once
#include <zip.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "lists/workbook.h"

namespace zet::lists::parts {

// Past this an entry is not read: its size would be a claim, not a sheet. Positions in an entry
// therefore fit 32 bits.
constexpr zip_uint64_t kLargestEntry = zip_uint64_t{1} << 31;

// Why a step failed, UTF-8, one line; nothing when it was done.
using Failure = std::optional<std::string>;

// An entry read: its bytes, whole and checked; none when the package has no such entry, or when
// it cannot be read, and then failure says why, naming it.
struct [[nodiscard]] ZipEntry {
  std::optional<std::string> bytes;
  std::string failure;
};

// The zip held in memory, its entries read.
class Zip {
 public:
  Zip() = default;
  Zip(const Zip&) = delete;
  Zip& operator=(const Zip&) = delete;
  ~Zip();
  // A package that names one entry twice is refused: readers differ on which of the two counts.
  [[nodiscard]] Failure Open(const std::string& bytes);
  // An entry checked against its CRC, stored or deflated.
  ZipEntry Read(const std::string& name) const;

 private:

  zip_t* zip_ = nullptr;
  std::size_t size_ = 0;  // the package's bytes: no entry holds more than they can
};

// The original package with one entry's content replaced; every other entry copied as it was
// (order and compression kept: an OpenDocument's mimetype stays first and stored).
Written Replace(const std::string& original, const std::string& entry, std::string_view content);

}  // namespace zet::lists::parts
