// The archive's worst searches on the real COMUNI.ZET, beside the time to read the same bytes in
// one read. The archive is taken from $ZET_PROGRAM_DIR, else from ../bin beside this program.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "bench/program_dir.h"

namespace {

struct Real {
  zet::OpenedArchive archive;
  int16_t letter = 0;  // the largest group
  int first = 0;
  int end = 0;
};

const Real& Archive() {
  static const Real real = [] {
    const std::string folder = ProgramDir();
    zet::OpenResult opened = zet::OpenArchive(folder);
    if (!opened.archive) {
      std::cerr << "no archive in " << folder << "\n";
      std::exit(1);
    }
    Real r;
    r.archive = *opened.archive;
    const auto& index = r.archive.header.LetterIndex;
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
    zet::SearchResult found = zet::SearchComune(r.archive.ArchivePath, text, "", false, r.letter);
    if (found.size() != expected) state.SkipWithError("unexpected number of lines");
    benchmark::DoNotOptimize(found);
  }
}

// Open, one read of `records` records from the group's first, close.
void Floor(benchmark::State& state, int records) {
  const Real& r = Archive();
  std::vector<char> buffer(static_cast<std::size_t>(records) * zet::kRecordSize);
  for (auto _ : state) {
    const int fd = ::open(r.archive.ArchivePath.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = ::pread(fd, buffer.data(), buffer.size(),
                                static_cast<off_t>(r.first - 1) * zet::kRecordSize);
    ::close(fd);
    if (got != static_cast<ssize_t>(buffer.size())) state.SkipWithError("short read");
    benchmark::DoNotOptimize(buffer.data());
  }
}

// The largest group, every record read because nothing fits.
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

// For comparison: the largest group read one 62-byte record at a time.
void BM_LargestGroupRecordByRecord(benchmark::State& state) {
  const Real& r = Archive();
  char record[zet::kRecordSize];
  for (auto _ : state) {
    const int fd = ::open(r.archive.ArchivePath.c_str(), O_RDONLY | O_CLOEXEC);
    for (int n = r.first; n < r.end; ++n) {
      if (::pread(fd, record, sizeof record, static_cast<off_t>(n - 1) * zet::kRecordSize) !=
          zet::kRecordSize) {
        state.SkipWithError("short read");
      }
      benchmark::DoNotOptimize(record);
    }
    ::close(fd);
  }
}
BENCHMARK(BM_LargestGroupRecordByRecord)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
