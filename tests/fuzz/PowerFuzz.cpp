// The calculation with the native and the software extended types: bit-identical
// results, and the invariants that every calculation keeps.
#include "ExtendedFormat.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckInvariants(const TPowerInput& in, const TPowerResult& r)
{
    Check(r.Rank == ComputeRank(in.BoostedSag, in.BoostedInt));
    double largest = r.Power[0];
    for (size_t i = 0; i < 6; ++i) {
        Check(std::isfinite(r.Power[i]));
        Check(std::fabs(r.Power[i]) < std::ldexp(1.0, 57));
        Check(r.ShownPower[i] == static_cast<int64_t>(std::nearbyint(r.Power[i])));
        largest = std::fmax(largest, r.Power[i]);
    }
    Check(r.Largest == largest);
    if (r.Largest == 0) {
        // A zero largest fails at once, at Terre, and with the kind its power decides.
        Check(r.Failure != TFailure::None && r.FailedAt == TElement::Terre);
        Check(r.Failure == (r.Power[0] == 0 ? TFailure::InvalidOp : TFailure::ZeroDivide));
        return;
    }
    // Otherwise only a percentage beyond 64 bits fails.
    Check(r.Failure != TFailure::ZeroDivide);
    const size_t done = r.Failure == TFailure::None ? 6 : Index(r.FailedAt);
    for (size_t i = 0; i < done; ++i) {
        Check(r.GaugePosition[i] >= 0 && r.GaugePosition[i] <= 100);
        if (r.Power[i] == r.Largest)
            Check(r.Percent[i] == 100);
        if (r.Largest < 0)
            Check(r.Percent[i] >= 100);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 32)
        return 0;
    int32_t values[8];
    std::memcpy(values, data, sizeof values);
    TPowerInput in;
    in.BoostedSag = values[0];
    in.BoostedInt = values[1];
    for (size_t i = 0; i < 6; ++i)
        in.SpellPower[i] = values[2 + i];

    const TPowerResult soft = ComputePowerSoft(in);
    CheckInvariants(in, soft);
#if PUISSANCE_HAS_NATIVE_EXTENDED
    const TPowerResult native = ComputePowerNative(in);
    Check(native.Failure == soft.Failure && native.Largest == soft.Largest);
    if (native.Failure != TFailure::None)
        Check(native.FailedAt == soft.FailedAt);
    const size_t done = native.Failure == TFailure::None ? 6 : Index(native.FailedAt);
    for (size_t i = 0; i < 6; ++i) {
        Check(std::bit_cast<uint64_t>(native.Power[i]) == std::bit_cast<uint64_t>(soft.Power[i]));
        Check(native.ShownPower[i] == soft.ShownPower[i]);
        if (i < done)
            Check(native.Percent[i] == soft.Percent[i] && native.GaugePosition[i] == soft.GaugePosition[i]);
    }
#endif
    return 0;
}
