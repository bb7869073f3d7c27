// Cost of one person: validation of the six typed fields and composition of the code.
#include <benchmark/benchmark.h>

#include "engine/fiscal_code.h"

namespace {

// The inputs need normalising: blanks around the surname, an apostrophe, a dotted date, lower-case
// sex and province, and a comune ending in "|". The place code is passed directly, so no archive
// search is timed.
void BM_ValidateAndBuild(benchmark::State& state) {
  // One InputState is reused by every iteration: ValidateInput fills it and BuildCode reads its
  // person.
  zet::InputState input;
  for (auto _ : state) {
    const int16_t err =
        zet::ValidateInput(" d'Annunzio ", "Gianfranco", "29.02.00", "m", "Pescara|", "pe", input);
    benchmark::DoNotOptimize(err);
    std::string code = zet::BuildCode(input.person, "G482");
    benchmark::DoNotOptimize(code);
  }
}
BENCHMARK(BM_ValidateAndBuild);

// The same steps, with accented letters in the names.
void BM_ValidateAndBuildAccented(benchmark::State& state) {
  zet::InputState input;
  for (auto _ : state) {
    const int16_t err = zet::ValidateInput("Nicol\xF2 Cant\xF9", "Maria Ang\xE8le", "01/01/80", "F",
                                           "Sant'Angelo dei Lombardi", "AV", input);
    benchmark::DoNotOptimize(err);
    std::string code = zet::BuildCode(input.person, "I281");
    benchmark::DoNotOptimize(code);
  }
}
BENCHMARK(BM_ValidateAndBuildAccented);

}  // namespace

BENCHMARK_MAIN();
