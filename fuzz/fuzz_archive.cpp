// Fuzz target: any bytes as COMUNI.ZET, opened as the start-up opens it, then searched and
// fetched as the calculation does, from the file and from the archive held in memory. Nothing may
// crash; every listed line names a record that gives that very line; both searches agree.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/archive.h"
#include "archive/periods.h"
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

void CheckLines(const std::string& path, const zet::SearchResult& found) {
  Check(found.size() <= static_cast<std::size_t>(zet::kMaxListed));
  for (const std::string& line : found.Lines()) {
    Check(line.size() == 66);
    const int16_t n = zet::RecordNumberOf(line);
    const zet::FetchResult fetched = zet::FetchComune(path, n);
    Check(!fetched.error && fetched.record);
    Check(zet::CandidateLine(n, *fetched.record) == line);
  }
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
    // Refused by its header, a search fails too; refused for its periods cut short, the periods
    // read with every search say so.
    Check(zet::SearchComune(path, "A", "", false, 1).error.has_value() ||
          zet::ReadPeriods(path, {}).error.has_value());
    return 0;
  }

  // The letter A, and the first few letters whose groups hold records (each search opens the
  // file: a few keep the fuzzer fast): the letter alone, and the name of the group's first
  // record with its blanks and hyphens swapped, whole and as its beginning, with and without its
  // province.
  const zet::ArchiveHeader& header = opened.archive->header;
  int groups = 0;
  for (int16_t letter = 1; letter <= 26 && groups < 4; ++letter) {
    const bool empty = header.LetterIndex[letter] <= header.LetterIndex[letter - 1];
    if (empty && letter != 1) continue;
    ++groups;
    std::vector<std::pair<std::string, std::string>> queries = {
        {std::string(1, static_cast<char>('A' + letter - 1)), ""}};
    const zet::FetchResult first = zet::FetchComune(path, header.LetterIndex[letter - 1]);
    if (first.record && !empty) {
      std::string name(zet::TrimBlanks(first.record->Name));
      for (char& c : name) c = c == ' ' ? '-' : c == '-' ? ' ' : c;
      queries.emplace_back(name, "");
      queries.emplace_back(name, first.record->Prov);
      queries.emplace_back(name.substr(0, name.size() / 2), "");
    }
    for (const auto& [text, province] : queries) {
      for (const bool exact : {false, true}) {
        const zet::SearchResult fromFile = zet::SearchComune(path, text, province, exact, letter);
        Check(!fromFile.error);
        CheckLines(path, fromFile);
        const zet::SearchResult inMemory =
            zet::SearchComune(*loaded.image, text, province, exact, letter);
        Check(inMemory.Lines() == fromFile.Lines());
      }
    }
  }
  // Any record number: a record, nothing, or the end of the file passed.
  for (const int n : {-1, 0, 3, 4, static_cast<int>(header.LetterIndex[26]), 32767}) {
    const zet::FetchResult fetched = zet::FetchComune(path, n);
    Check(!(fetched.record && fetched.error));
  }
  return 0;
}
