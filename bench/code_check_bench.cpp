// Checking a code: verify and decode one code, list its variants, and look its place up in the
// real COMUNI.ZET (taken from $ZET_PROGRAM_DIR, else from ../bin beside this program).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "archive/place_lookup.h"
#include "bench/program_dir.h"
#include "engine/code_check.h"
#include "engine/text1252.h"

namespace {

constexpr zet::CivilDate kToday{2026, 12, 13};

void BM_CheckAndDecode(benchmark::State& state) {
  for (auto _ : state) {
    zet::CodeCheck check = zet::CheckCode("RSSMRA80A01H501U", kToday);
    if (!check.valid) state.SkipWithError("not valid");
    benchmark::DoNotOptimize(check);
  }
}
BENCHMARK(BM_CheckAndDecode);

// Lower case, blanks and omocodia: the longest path to a valid code.
void BM_CheckAndDecodeTypedOmocodic(benchmark::State& state) {
  for (auto _ : state) {
    zet::CodeCheck check = zet::CheckCode("rss mra ulalm hrlm d", kToday);
    if (!check.valid || !check.omocodic) state.SkipWithError("not a valid omocodic code");
    benchmark::DoNotOptimize(check);
  }
}
BENCHMARK(BM_CheckAndDecodeTypedOmocodic);

void BM_CheckInvalid(benchmark::State& state) {
  for (auto _ : state) {
    zet::CodeCheck check = zet::CheckCode("RSSMRA80A01H501X", kToday);
    benchmark::DoNotOptimize(check);
  }
}
BENCHMARK(BM_CheckInvalid);

void BM_All127Variants(benchmark::State& state) {
  for (auto _ : state) {
    auto variants = zet::OmocodicVariants("RSSMRA80A01H501U", true);
    benchmark::DoNotOptimize(variants);
  }
}
BENCHMARK(BM_All127Variants);

std::string ArchivePath() { return ProgramDir() + "/COMUNI.ZET"; }

// Every look-up scans the whole archive in memory: a code in no record is as slow as any.
void Lookup(benchmark::State& state, const char* code, std::size_t expected) {
  const zet::LoadResult loaded = zet::LoadArchive(ArchivePath());
  if (!loaded.image) {
    state.SkipWithError("no archive");
    return;
  }
  for (auto _ : state) {
    zet::PlaceLookup found = zet::LookupPlace(*loaded.image, code);
    if (found.error || found.records.size() != expected) state.SkipWithError("unexpected result");
    benchmark::DoNotOptimize(found);
  }
}
void BM_LookupRoma(benchmark::State& state) { Lookup(state, "H501", 1); }
void BM_LookupBolzanoBozen(benchmark::State& state) { Lookup(state, "A952", 2); }
void BM_LookupUnknownCode(benchmark::State& state) { Lookup(state, "Z999", 0); }
BENCHMARK(BM_LookupRoma)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupBolzanoBozen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupUnknownCode)->Unit(benchmark::kMicrosecond);

// What zet-cf verifica does for each code: check and decode it, find its place through the
// index built once per archive, and name it.
void BM_CheckDecodeAndName(benchmark::State& state) {
  const zet::LoadResult loaded = zet::LoadArchive(ArchivePath());
  if (!loaded.image) {
    state.SkipWithError("no archive");
    return;
  }
  const zet::PlaceIndex index(*loaded.image);
  const char* codes[] = {"RSSMRA80A01H501U", "VRDNNA20A41A952E", "RSSMRA50A01M436H",
                         "BNCLCU75T12F205X"};
  std::size_t k = 0;
  for (auto _ : state) {
    const zet::CodeCheck check = zet::CheckCode(codes[k++ % 4], kToday);
    const std::span<const int32_t> numbers = index.NumbersOf(check.place);
    std::string_view name;
    if (!numbers.empty()) {
      name = zet::TrimBlanks(std::string_view(loaded.image->bytes)
                                 .substr(static_cast<std::size_t>(numbers[0] - 1) * 62 + 12, 50));
    }
    const zet::Existed existed =
        index.PlaceExistedOn(check.place, zet::CivilDate{check.years.empty() ? 0 : check.years[0],
                                                          check.month, check.day});
    benchmark::DoNotOptimize(name);
    benchmark::DoNotOptimize(existed);
  }
}
BENCHMARK(BM_CheckDecodeAndName);

// Building the index, once per archive.
void BM_BuildPlaceIndex(benchmark::State& state) {
  const zet::LoadResult loaded = zet::LoadArchive(ArchivePath());
  if (!loaded.image) {
    state.SkipWithError("no archive");
    return;
  }
  for (auto _ : state) {
    zet::PlaceIndex index(*loaded.image);
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK(BM_BuildPlaceIndex)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
