// ns per call of the calculation with each extended type, and of field text reading.
// Run: build/bench/core_bench
#include "ExtendedFormat.h"
#include "FieldText.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The fixed seed makes each call return the same 1024 inputs, so the native and soft runs time
// identical work.
std::vector<TPowerInput> Inputs()
{
    std::mt19937 random(1);
    std::vector<TPowerInput> inputs(1024);
    for (TPowerInput& in : inputs) {
        // The remainder is taken unsigned, so both stats lie in 0..2999 and the rank is at most 18
        // + 18 = 36.
        in.BoostedSag = static_cast<int32_t>(random() % 3000);
        in.BoostedInt = static_cast<int32_t>(random() % 3000);
        for (int32_t& spell : in.SpellPower)
            spell = static_cast<int32_t>(random() % 150);
    }
    return inputs;
}

// The function under test is a template argument, fixed at compile time; its inputs are built
// before the timed loop.
template <TPowerResult (*Compute)(const TPowerInput&)>
void BM_ComputePower(benchmark::State& state)
{
    const std::vector<TPowerInput> inputs = Inputs();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Compute(inputs[i]));
        i = (i + 1) % inputs.size();
    }
}
#if PUISSANCE_HAS_NATIVE_EXTENDED
BENCHMARK(BM_ComputePower<ComputePowerNative>)->Name("ComputePower/native");
#endif
BENCHMARK(BM_ComputePower<ComputePowerSoft>)->Name("ComputePower/soft");

void BM_FieldTextToInt(benchmark::State& state)
{
    // The time reported is an average over this mix. Nothing here catches, so each text must be
    // one that FieldTextToInt accepts.
    const std::vector<std::string> texts = {"0", "420", "-2147483648", " 1818", "$1F", "0x7FFFFFFF", "12"};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FieldTextToInt(texts[i]));
        i = (i + 1) % texts.size();
    }
}
BENCHMARK(BM_FieldTextToInt);

void BM_FieldTextToIntRejected(benchmark::State& state)
{
    const std::string text = "12abc";
    for (auto _ : state) {
        // The try sits inside the loop so that each iteration pays for its own throw and catch.
        try {
            FieldTextToInt(text);
        } catch (const std::exception& error) {
            benchmark::DoNotOptimize(error.what());
        }
    }
}
BENCHMARK(BM_FieldTextToIntRejected);

} // namespace
