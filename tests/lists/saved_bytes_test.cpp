// A workbook written back is the same, byte for byte, as the one this program wrote before its
// writing code was rearranged (data/saved/: each list as `zet-cf lotto LIST -o saved/LIST`
// wrote it). Only the time of the rewritten entry may differ: it is when the list was written.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "lists/document.h"
#include "lists/real_archive.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::uint32_t Le(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(b.at(at + static_cast<std::size_t>(i)));
  return v;
}

// The package with every entry's time and date blanked, in its central directory and in the
// entry's own header.
std::string WithoutTimes(std::string zip) {
  const std::size_t end = zip.rfind(std::string("PK\x05\x06", 4));
  if (end == std::string::npos) return zip;
  const std::uint32_t entries = Le(zip, end + 10, 2);
  std::size_t at = Le(zip, end + 16, 4);
  for (std::uint32_t i = 0; i < entries && at + 46 <= zip.size(); ++i) {
    zip.replace(at + 12, 4, 4, '\0');
    const std::size_t local = Le(zip, at + 42, 4);
    if (local + 14 <= zip.size()) zip.replace(local + 10, 4, 4, '\0');
    at += 46 + Le(zip, at + 28, 2) + Le(zip, at + 30, 2) + Le(zip, at + 32, 2);
  }
  return zip;
}

TEST(SavedBytes, AsWrittenBefore) {
  const char* lists[] = {"uffici-paghe.xlsx", "formule.xlsx",   "buchi.xlsx", "uffici-scuola.xlsx",
                         "segni.xlsx",        "uffici-caf.ods", "formule.ods", "segni.ods"};
  for (const std::string name : lists) {
    zet::lists::OpenOutcome opened = zet::lists::Document::Open(ZET_LISTS_DATA "/" + name);
    ASSERT_TRUE(opened.document) << name << ": " << opened.refusal;
    opened.document->ComputeAll(zet::testing::Image());
    const zet::lists::Kind kind = *zet::lists::KindOf(name);
    const zet::lists::Written written = opened.document->Bytes(kind);
    ASSERT_TRUE(written.failure.empty()) << name << ": " << written.failure;
    const std::string before = Slurp(ZET_LISTS_DATA "/saved/" + name);
    ASSERT_FALSE(before.empty()) << name;
    EXPECT_TRUE(WithoutTimes(written.bytes) == WithoutTimes(before)) << name;
  }
}

}  // namespace
