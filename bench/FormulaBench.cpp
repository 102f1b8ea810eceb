// Formula benchmark: one gate's formula applied to the body's value, as the body does it when it
// passes a gate (the expression text built from the current value, then evaluated).
// Run in Release: ./build/bench/bench/engine_bench --benchmark_filter=Formula

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "player/Formula.h"

namespace {

/// The formulas levels carry most, in about the mix they carry them.
constexpr std::array<std::string_view, 8> FORMULAS = {"/2", "+30", "-20", "*2", "-30", "+20", "*3", "/3"};

/// Height and girth formulas in turn over the content's common formulas, from a current value that
/// changes with each, so no two evaluations in a row are alike.
void BM_FormulaEvaluateGateFormula(benchmark::State& state) {
    int32_t current = 2000;
    size_t next = 0;
    for (auto _ : state) {
        const std::string_view formula = FORMULAS[next % FORMULAS.size()];
        const Formula::Result result =
            next % 2 ? Formula::EvaluateWeight(current, formula) : Formula::EvaluateTall(current, formula);
        benchmark::DoNotOptimize(result.value);
        // Keep the value in the range a body has, so every evaluation stays on the ordinary path.
        current = 1000 + (current + 37 + (result.ok ? result.value % 97 : 0)) % 4000;
        ++next;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormulaEvaluateGateFormula);

}  // namespace
