/*
 * Lays out an archive as the signature, a letter index of 27 little-endian 16-bit record numbers,
 * a blank-padded Reserved field, and the records at fixed widths. WriteArchive sorts records into
 * 26 groups by the first letter of Name and passes them to WriteArchiveGroups. That writer puts
 * down each group's first record number, then the number past the last record, then the records
 * group by group.
 */
#include "archive/writer.h"

#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "archive/record.h"

namespace zet {
namespace {

std::string Padded(std::string_view text, std::size_t width) {
  // Longer text is cut at width; shorter text is blank-padded.
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

void AppendInt16(std::string& out, int value) {
  // Stored as a signed 16-bit value, low byte first: 300 becomes 2C 01.
  const auto bits = static_cast<uint16_t>(static_cast<int16_t>(value));
  out.push_back(static_cast<char>(bits & 0xFF));
  out.push_back(static_cast<char>(bits >> 8));
}

// The 62 bytes of one record as the file holds them.
std::string RecordBytes(const ComuneRecord& record) {
  std::string out =
      Padded(record.Code, kCodeLen) + Padded(record.Cap, kCapLen) + Padded(record.Prov, kProvLen);
  out += record.Status;
  out += Padded(record.Name, kNameLen);
  return out;
}

}  // namespace

std::string WriteArchiveGroups(const std::array<std::vector<ComuneRecord>, 26>& groups,
                               const std::string& reserved) {
  std::size_t total = 0;
  for (const auto& group : groups) total += group.size();
  if (total > kMaxRecords) {
    throw std::runtime_error(std::to_string(total) +
                             " records: a 16-bit letter index holds at most " +
                             std::to_string(kMaxRecords));
  }

  std::string out(kSignature);
  // If A, B and C hold 2, 0 and 1 records, they start at 3, 5 and 5, and D to Z and the end slot
  // all hold 6. An empty group's slot equals the next group's.
  int next = kFirstRecord;
  for (const auto& group : groups) {
    AppendInt16(out, next);
    next += static_cast<int>(group.size());
  }
  AppendInt16(out, next);
  out += Padded(reserved, kReservedLen);
  out.reserve(kHeaderSize + total * kRecordSize);
  for (const auto& group : groups) {
    for (const auto& record : group) out += RecordBytes(record);
  }
  return out;
}

std::string WriteArchive(const std::vector<ComuneRecord>& records, const std::string& reserved) {
  std::array<std::vector<ComuneRecord>, 26> groups;
  for (const ComuneRecord& record : records) {
    // An empty Name reads as '\0' and so fails like any other start that is not a letter.
    const char first = record.Name.empty() ? '\0' : record.Name.front();
    if (first < 'A' || first > 'Z') {
      throw std::runtime_error("name \"" + record.Name + "\" does not begin with a letter A-Z");
    }
    // push_back keeps each letter's records in their input order.
    groups[static_cast<std::size_t>(first - 'A')].push_back(record);
  }
  return WriteArchiveGroups(groups, reserved);
}

}  // namespace zet
