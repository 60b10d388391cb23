#pragma once
// What every result of the calculation keeps, whatever its input: the rank, finite
// powers below 2^57, shown powers that are the powers rounded, the largest power, and
// the failures and percentages that follow from it. The fuzzer checks any input with it,
// the suite every power case.

#include "ElementalPower.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

// The first invariant that `r`, computed for `in`, breaks, in words; empty when it keeps
// them all.
inline std::string BrokenInvariant(const TPowerInput& in, const TPowerResult& r)
{
    if (r.Rank != ComputeRank(in.BoostedSag, in.BoostedInt))
        return "the rank is not the two truncated quotients";
    const auto element = [](size_t i) { return "element " + std::to_string(i) + ": "; };
    double largest = r.Power[0];
    for (size_t i = 0; i < ElementCount; ++i) {
        if (!std::isfinite(r.Power[i]))
            return element(i) + "the power is not finite";
        if (!(std::fabs(r.Power[i]) < std::ldexp(1.0, 57)))
            return element(i) + "the power reaches 2^57";
        if (r.ShownPower[i] != static_cast<int64_t>(std::nearbyint(r.Power[i])))
            return element(i) + "the shown power is not the power rounded";
        largest = std::fmax(largest, r.Power[i]);
    }
    if (r.Largest != largest)
        return "the largest power is not the largest";
    if (r.Largest == 0) {
        // A zero largest fails at once, at Terre, and with the kind its power decides.
        if (r.Failure == TFailure::None || r.FailedAt != TElement::Terre)
            return "a zero largest power did not fail at Terre";
        if (r.Failure != (r.Power[0] == 0 ? TFailure::InvalidOp : TFailure::ZeroDivide))
            return "a zero largest power failed with the wrong kind";
        return {};
    }
    // Otherwise only a percentage beyond 64 bits fails.
    if (r.Failure == TFailure::ZeroDivide)
        return "a division by zero with a largest power that is not zero";
    const size_t done = r.Failure == TFailure::None ? ElementCount : Index(r.FailedAt);
    for (size_t i = 0; i < done; ++i) {
        if (r.GaugePosition[i] < 0 || r.GaugePosition[i] > 100)
            return element(i) + "the gauge is outside 0..100";
        if (r.Power[i] == r.Largest && r.Percent[i] != 100)
            return element(i) + "the largest power is not 100 %";
        if (r.Largest < 0 && r.Percent[i] < 100)
            return element(i) + "below 100 % of a negative largest power";
    }
    return {};
}
