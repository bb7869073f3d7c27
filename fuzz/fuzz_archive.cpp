// Fuzz target: any bytes as COMUNI.ZET, opened as the start-up opens it and loaded as the archive
// every front end holds, then searched, fetched, indexed by place code and read for its periods
// as the calculation does. Nothing may crash; the start-up and the loading refuse the same files;
// every listed line names a record that gives that very line.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/archive.h"
#include "archive/periods.h"
#include "archive/place_lookup.h"
#include "engine/text1252.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// A folder of its own in TMPDIR, removed when the run ends normally (libFuzzer leaves by _Exit
// after a finding or at its time limit: scripts/test.sh gives it a TMPDIR that it removes). Never
// destroyed, so that it outlives the handler that removes it.
const std::string& Folder() {
  static const std::string& folder = *new std::string([] {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/zet-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] { std::filesystem::remove_all(Folder()); });
    return pattern;
  }());
  return folder;
}

void CheckLines(const zet::ArchiveImage& image, const zet::SearchResult& found) {
  Check(found.size() <= static_cast<std::size_t>(zet::kMaxListed));
  for (const std::string& line : found.Lines()) {
    Check(line.size() == 66);
    const int16_t n = zet::RecordNumberOf(line);
    const std::optional<zet::ComuneRecord> fetched = zet::FetchComune(image, n);
    Check(fetched.has_value());
    Check(zet::CandidateLine(n, *fetched) == line);
    Check(zet::HoldsRecord(image, n, *fetched));
  }
}

// Every record the index or the scan gives for the code bears it and is held at its number; with
// periods, each of the index's has one.
void CheckCode(const zet::ArchiveImage& image, const zet::PlaceIndex& index,
               std::string_view code) {
  std::string padded(code);
  if (padded.size() < 4) padded.resize(4, ' ');
  for (const zet::PlaceLookup& found : {index.Lookup(code), zet::LookupPlace(image, code)}) {
    Check(!found.error && found.records.size() == found.numbers.size());
    for (std::size_t k = 0; k < found.numbers.size(); ++k) {
      Check(found.records[k].Code == padded);
      Check(zet::HoldsRecord(image, found.numbers[k], found.records[k]));
    }
  }
  for (const int32_t n : index.NumbersOf(code)) {
    Check(!index.hasPeriods() || index.PeriodOf(n) != nullptr);
  }
  index.PlaceExistedOn(code, {2000, 1, 1});
  index.OriginOf(code, {2000, 1, 1});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = Folder() + "/COMUNI.ZET";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const zet::OpenResult opened = zet::OpenArchive(Folder());
  const zet::LoadResult loaded = zet::LoadArchive(path);
  Check(opened.archive.has_value() == loaded.image.has_value());
  if (!opened.archive) {
    Check(opened.failure.kind == zet::OpenFailure::Kind::NotRecognised);
    Check(!loaded.recognised && !loaded.error);
    // Refused by its header, or for its periods cut short.
    Check(!zet::HeaderOf(bytes, static_cast<long long>(bytes.size())) ||
          zet::ReadPeriods(path, {}).error.has_value());
    return 0;
  }
  const zet::ArchiveImage& image = *loaded.image;
  const zet::PlaceIndex index(image);

  // The letter A, and the first few letters whose groups hold records: the letter alone, and the
  // name of the group's first record with its blanks and hyphens swapped, whole and as its
  // beginning, with and without its province. The periods of what each search lists.
  const zet::ArchiveHeader& header = image.header;
  int groups = 0;
  for (int16_t letter = 1; letter <= 26 && groups < 4; ++letter) {
    const bool empty = header.LetterIndex[letter] <= header.LetterIndex[letter - 1];
    if (empty && letter != 1) continue;
    ++groups;
    std::vector<std::pair<std::string, std::string>> queries = {
        {std::string(1, static_cast<char>('A' + letter - 1)), ""}};
    const std::optional<zet::ComuneRecord> first =
        zet::FetchComune(image, header.LetterIndex[letter - 1]);
    if (first && !empty) {
      std::string name(zet::TrimBlanks(first->Name));
      for (char& c : name) c = c == ' ' ? '-' : c == '-' ? ' ' : c;
      queries.emplace_back(name, "");
      queries.emplace_back(name, first->Prov);
      queries.emplace_back(name.substr(0, name.size() / 2), "");
      CheckCode(image, index, first->Code);
    }
    for (const auto& [text, province] : queries) {
      for (const bool exact : {false, true}) {
        const zet::SearchResult found = zet::SearchComune(image, text, province, exact, letter);
        CheckLines(image, found);
        const zet::PeriodsRead periods = zet::ReadPeriods(image, found.numbers);
        Check(!periods.error);
        Check(periods.present || !index.hasPeriods());
        Check(!periods.present || periods.periods.size() == found.size());
      }
    }
  }
  // Any record number: a record or nothing; any code, a capital and three digits or not.
  for (const int n : {-1, 0, 3, 4, static_cast<int>(header.LetterIndex[26]), 32767}) {
    const std::optional<zet::ComuneRecord> fetched = zet::FetchComune(image, n);
    Check(!fetched || zet::HoldsRecord(image, n, *fetched));
  }
  for (const std::string_view code : {"A000", "Z999", "H501", "", "H5011"}) {
    CheckCode(image, index, code);
  }
  zet::ReadOrigins(image);
  return 0;
}
