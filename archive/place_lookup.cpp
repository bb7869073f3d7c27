#include "archive/place_lookup.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "archive/readonly_file.h"
#include "engine/text1252.h"

namespace zet {
namespace {

constexpr int kFirstRecord = 3;
constexpr int kLastRecord = INT16_MAX - 1;  // one below the largest end marker
constexpr int kBlockRecords = 1024;         // 62 KB per read

}  // namespace

PlaceLookup LookupPlace(const std::string& archivePath, std::string_view code) {
  PlaceLookup result;
  const detail::ReadOnlyFile file(archivePath);
  if (!file.ok()) {
    result.error = ArchiveError{ArchiveError::Kind::System, file.error(),
                                Utf8ToCp1252(std::strerror(file.error()))};
    return result;
  }
  if (code.size() > 4) return result;
  std::array<char, 4> wanted = {' ', ' ', ' ', ' '};
  std::memcpy(wanted.data(), code.data(), code.size());

  std::array<char, static_cast<std::size_t>(kBlockRecords) * kRecordSize> block;
  for (int first = kFirstRecord; first <= kLastRecord; first += kBlockRecords) {
    const int count = std::min(kBlockRecords, kLastRecord - first + 1);
    const ssize_t got = file.ReadAt(block.data(), static_cast<std::size_t>(count) * kRecordSize,
                                    static_cast<off_t>(first - 1) * kRecordSize);
    if (got < 0) {
      const int error = errno;
      result.records.clear();
      result.numbers.clear();
      result.error =
          ArchiveError{ArchiveError::Kind::System, error, Utf8ToCp1252(std::strerror(error))};
      return result;
    }
    const int whole = static_cast<int>(got / kRecordSize);
    for (int k = 0; k < whole; ++k) {
      const char* raw = block.data() + static_cast<std::size_t>(k) * kRecordSize;
      if (std::memcmp(raw, wanted.data(), wanted.size()) != 0) continue;
      result.numbers.push_back(first + k);
      ComuneRecord& r = result.records.emplace_back();
      r.Code.assign(raw, 4);
      r.Cap.assign(raw + 4, 5);
      r.Prov.assign(raw + 9, 2);
      r.Status = raw[11];
      r.Name.assign(raw + 12, 50);
    }
    if (whole < count) break;  // the end of the file
  }
  return result;
}

std::string_view StatusWord(char status) {
  switch (status) {
    case '#':
    case 'c':
      return "in vigore";
    case 'a':
    case 'b':
      return "soppresso";
    case 'd':
      return "nome precedente";
    case 'e':
      return "stato estero";
    default:
      return {};
  }
}

}  // namespace zet
