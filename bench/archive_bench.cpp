// The archive's worst searches on the real COMUNI.ZET held in memory, as every front end holds
// it, beside the least a scan of the same records costs; and what the archive object pays to read
// a changed file and to find an unchanged one unchanged. The archive is taken from
// $ZET_PROGRAM_DIR, else from ../bin beside this program.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/place_lookup.h"
#include "archive/record.h"
#include "archive/watched_archive.h"
#include "bench/program_dir.h"

namespace {

struct Real {
  std::string path;
  zet::ArchiveImage image;
  int16_t letter = 0;  // the largest group
  int first = 0;
  int end = 0;
};

const Real& Archive() {
  static const Real real = [] {
    const std::string folder = ProgramDir();
    const zet::OpenResult opened = zet::OpenArchive(folder);
    zet::LoadResult loaded;
    if (opened.archive) loaded = zet::LoadArchive(opened.archive->ArchivePath);
    if (!loaded.image) {
      std::cerr << "no archive in " << folder << "\n";
      std::exit(1);
    }
    Real r;
    r.path = opened.archive->ArchivePath;
    r.image = std::move(*loaded.image);
    const auto& index = r.image.header.LetterIndex;
    for (int p = 1; p <= 26; ++p) {
      if (index[p] - index[p - 1] > r.end - r.first) {
        r.letter = static_cast<int16_t>(p);
        r.first = index[p - 1];
        r.end = index[p];
      }
    }
    return r;
  }();
  return real;
}

std::string Letter(const Real& r) { return std::string(1, static_cast<char>('A' + r.letter - 1)); }

void Search(benchmark::State& state, const std::string& text, std::size_t expected) {
  const Real& r = Archive();
  for (auto _ : state) {
    zet::SearchResult found = zet::SearchComune(r.image, text, "", false, r.letter);
    if (found.size() != expected) state.SkipWithError("unexpected number of lines");
    benchmark::DoNotOptimize(found);
  }
}

// The least a scan does: the first letter of each of `records` names from the group's first,
// counted where it is the search's.
void Floor(benchmark::State& state, int records) {
  const Real& r = Archive();
  const char letter = Letter(r)[0];
  const char* at = r.image.bytes.data() + static_cast<std::size_t>(r.first - 1) * zet::kRecordSize;
  for (auto _ : state) {
    int fitting = 0;
    for (int k = 0; k < records; ++k) {
      fitting += at[static_cast<std::size_t>(k) * zet::kRecordSize + zet::kNameAt] == letter;
    }
    benchmark::DoNotOptimize(fitting);
  }
}

// The largest group, every record compared because nothing fits.
void BM_SearchLargestGroupNothingFits(benchmark::State& state) {
  const Real& r = Archive();
  state.SetLabel(Letter(r) + ": " + std::to_string(r.end - r.first) + " records");
  Search(state, Letter(r) + "#", 0);
}
BENCHMARK(BM_SearchLargestGroupNothingFits)->Unit(benchmark::kMicrosecond);

void BM_FloorLargestGroup(benchmark::State& state) {
  const Real& r = Archive();
  Floor(state, r.end - r.first);
}
BENCHMARK(BM_FloorLargestGroup)->Unit(benchmark::kMicrosecond);

// The letter alone: every record fits, the scan stops at the 1002nd.
void BM_SearchStopsAt1001Lines(benchmark::State& state) {
  const Real& r = Archive();
  Search(state, Letter(r), zet::kMaxListed);
}
BENCHMARK(BM_SearchStopsAt1001Lines)->Unit(benchmark::kMicrosecond);

void BM_Floor1002Records(benchmark::State& state) { Floor(state, zet::kMaxListed + 1); }
BENCHMARK(BM_Floor1002Records)->Unit(benchmark::kMicrosecond);

// The part of the 1001-line search that is its result alone: 1001 lines of 66 characters.
void BM_Only1001LinesMade(benchmark::State& state) {
  const std::string line(66, 'C');
  for (auto _ : state) {
    std::vector<std::string> lines;
    lines.reserve(zet::kMaxListed);
    for (int k = 0; k < zet::kMaxListed; ++k) lines.emplace_back(line.data(), line.size());
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_Only1001LinesMade)->Unit(benchmark::kMicrosecond);

// What a changed file costs: the whole file read and checked, and its index by place code built.
void BM_LoadAndIndex(benchmark::State& state) {
  const Real& r = Archive();
  for (auto _ : state) {
    zet::LoadResult loaded = zet::LoadArchive(r.path);
    if (!loaded.image) state.SkipWithError("archive not loaded");
    const zet::PlaceIndex index(*loaded.image);
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK(BM_LoadAndIndex)->Unit(benchmark::kMicrosecond);

// What an unchanged file costs each calculation: the archive object finds it unchanged.
void BM_CurrentUnchanged(benchmark::State& state) {
  zet::WatchedArchive watched(Archive().path);
  if (!watched.Current().archive) state.SkipWithError("archive not loaded");
  for (auto _ : state) {
    zet::WatchedArchive::Got got = watched.Current();
    benchmark::DoNotOptimize(got);
  }
}
BENCHMARK(BM_CurrentUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
