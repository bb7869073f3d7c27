#include "archive/place_lookup.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "archive/readonly_file.h"
#include "archive/record.h"

namespace zet {
namespace {

using detail::ErrorOf;

constexpr int kLastRecord = INT16_MAX - 1;  // one below the largest end marker
constexpr int kBlockRecords = 1024;         // 62 KB per read

using Code = std::array<char, kCodeLen>;

// The code compared with the Code field: padded with blanks; false when it cannot fit.
bool Wanted(std::string_view code, Code& wanted) {
  if (code.size() > wanted.size()) return false;
  wanted.fill(' ');
  std::memcpy(wanted.data(), code.data(), code.size());
  return true;
}

// Adds the records among `whole` records (the first of them number `first`) that bear the code.
void Collect(const char* records, int first, int whole, const Code& wanted, PlaceLookup& result) {
  for (int k = 0; k < whole; ++k) {
    const char* raw = records + static_cast<std::size_t>(k) * kRecordSize;
    if (std::memcmp(raw + kCodeAt, wanted.data(), wanted.size()) != 0) continue;
    result.numbers.push_back(first + k);
    result.records.push_back(detail::RecordFrom(raw));
  }
}

}  // namespace

PlaceLookup LookupPlace(const std::string& archivePath, std::string_view code) {
  PlaceLookup result;
  const detail::ReadOnlyFile file(archivePath);
  if (!file.ok()) {
    result.error = ErrorOf(file.error());
    return result;
  }
  Code wanted{};
  if (!Wanted(code, wanted)) return result;

  std::array<char, static_cast<std::size_t>(kBlockRecords) * kRecordSize> block;
  for (int first = kFirstRecord; first <= kLastRecord; first += kBlockRecords) {
    const int count = std::min(kBlockRecords, kLastRecord - first + 1);
    const ssize_t got = file.ReadAt(block.data(), static_cast<std::size_t>(count) * kRecordSize,
                                    detail::RecordOffset(first));
    if (got < 0) {
      const int error = errno;
      result.records.clear();
      result.numbers.clear();
      result.error = ErrorOf(error);
      return result;
    }
    const int whole = static_cast<int>(got / kRecordSize);
    Collect(block.data(), first, whole, wanted, result);
    if (whole < count) break;  // the end of the file
  }
  return result;
}

PlaceLookup LookupPlace(const ArchiveImage& archive, std::string_view code) {
  PlaceLookup result;
  Code wanted{};
  if (!Wanted(code, wanted)) return result;
  const int stored = static_cast<int>(archive.bytes.size() / kRecordSize);
  const int last = std::min(stored, kLastRecord);
  if (last < kFirstRecord) return result;
  Collect(archive.bytes.data() + static_cast<std::size_t>(kFirstRecord - 1) * kRecordSize,
          kFirstRecord, last - kFirstRecord + 1, wanted, result);
  return result;
}

std::string_view StatusWord(char status) {
  switch (StatusOf(status)) {
    case PlaceStatus::InForce: return "in vigore";
    case PlaceStatus::Suppressed: return "soppresso";
    case PlaceStatus::EarlierName: return "nome precedente";
    case PlaceStatus::Foreign: return "stato estero";
    case PlaceStatus::Unknown: break;
  }
  return {};
}

}  // namespace zet
