// The calculation with the native and the software extended types: bit-identical
// results, and the invariants that every calculation keeps.
#include "ExtendedFormat.h"
#include "PowerInvariants.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

#if PUISSANCE_HAS_NATIVE_EXTENDED
// Only the comparison with the native type uses it; without that type (the software
// build, arm64, s390x, WebAssembly) it would be an unused function.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}
#endif

// Names the broken invariant before the abort that libFuzzer reports.
void CheckInvariants(const TPowerInput& in, const TPowerResult& result)
{
    const std::string broken = BrokenInvariant(in, result);
    if (!broken.empty()) {
        std::fprintf(stderr, "invariant broken: %s\n", broken.c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Eight 32-bit values take 32 bytes; a shorter input is skipped before the copy could read
    // past its end, and bytes after the 32nd are ignored.
    if (size < 32)
        return 0;
    int32_t values[8];
    // Copied rather than cast, since the input bytes need not be aligned for int32_t.
    std::memcpy(values, data, sizeof values);
    TPowerInput in;
    in.BoostedSag = values[0];
    in.BoostedInt = values[1];
    for (size_t i = 0; i < 6; ++i)
        in.SpellPower[i] = values[2 + i];

    // The software result exists in every build, so the invariants are checked on it; the native
    // one is only compared with it.
    const TPowerResult soft = ComputePowerSoft(in);
    CheckInvariants(in, soft);
#if PUISSANCE_HAS_NATIVE_EXTENDED
    const TPowerResult native = ComputePowerNative(in);
    Check(native.Failure == soft.Failure && native.Largest == soft.Largest);
    if (native.Failure != TFailure::None)
        Check(native.FailedAt == soft.FailedAt);
    // Percentages and gauges are compared only before the failing element: with a failure at index
    // 2, for 0 and 1, though powers are compared for all six.
    const size_t done = native.Failure == TFailure::None ? 6 : Index(native.FailedAt);
    for (size_t i = 0; i < 6; ++i) {
        // Compared as bits because == would take 0.0 and -0.0 as equal and a NaN as different from
        // itself.
        Check(std::bit_cast<uint64_t>(native.Power[i]) == std::bit_cast<uint64_t>(soft.Power[i]));
        Check(native.ShownPower[i] == soft.ShownPower[i]);
        if (i < done)
            Check(native.Percent[i] == soft.Percent[i] && native.GaugePosition[i] == soft.GaugePosition[i]);
    }
#endif
    return 0;
}
