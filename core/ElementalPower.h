#pragma once
// The calculation behind "Calculer": the raw magic power rank and, per element, a power,
// its whole percentage of the largest power (which sets the bar gauge) and the whole
// number shown in the power field. Pure functions: no fields, no window, no state, and
// nothing read from or left in the floating-point unit's modes and flags.
//
// All real arithmetic is done in a binary format with a 64-bit significand (the x87
// "extended" format), each step rounded to nearest, ties to even; each power is then
// rounded once to a double. ExtendedFormat.h says which type carries that format.

#include <array>
#include <cstddef>
#include <cstdint>

// Window order: the order of the rows of the bottom group, of the gauges and of the
// power fields. The spell-power fields are read, and the largest power is sought, in
// ReadingOrder instead.
enum class TElement : uint8_t { Terre, Feu, Air, Eau, Lumiere, Necro };

inline constexpr size_t ElementCount = 6;
// clang-format off
inline constexpr std::array<TElement, ElementCount> AllElements = {
    TElement::Terre, TElement::Feu, TElement::Air, TElement::Eau, TElement::Lumiere, TElement::Necro};
inline constexpr std::array<TElement, ElementCount> ReadingOrder = {
    TElement::Terre, TElement::Feu, TElement::Necro, TElement::Lumiere, TElement::Air, TElement::Eau};
// clang-format on

constexpr size_t Index(TElement element)
{
    return static_cast<size_t>(element);
}

template <class T>
using TPerElement = std::array<T, ElementCount>;

// Each weight is the extended-format number nearest to a two-digit decimal, written
// as significand × 2^exponent so that every extended type starts from the same bits.
struct TWeight {
    uint64_t Significand;
    int Exponent;
    const char* Decimal; // the decimal the weight stands nearest to
};

struct TElementCoefficients {
    TWeight SagWeight;
    TWeight IntWeight;
};

extern const TPerElement<TElementCoefficients> ElementCoefficients;

struct TPowerInput {
    int32_t BoostedSag = 0;
    int32_t BoostedInt = 0;
    TPerElement<int32_t> SpellPower{}; // percent bonus per element, window order
};

enum class TFailure : uint8_t { None, InvalidOp, ZeroDivide };

struct TPowerResult {
    int32_t Rank = 0;
    TPerElement<double> Power{};
    double Largest = 0;
    // Percent and GaugePosition hold values only for the elements before FailedAt
    // (window order), and for all six when Failure is None.
    TPerElement<int64_t> Percent{};
    TPerElement<int32_t> GaugePosition{};
    TPerElement<int64_t> ShownPower{};
    TFailure Failure = TFailure::None;
    TElement FailedAt = TElement::Terre;
};

// (BoostedSag / 160) + (BoostedInt / 160), each quotient truncated toward zero.
int32_t ComputeRank(int32_t boostedSag, int32_t boostedInt);

// Never throws: a failure is returned in Failure and FailedAt. Uses the extended type
// chosen at build time (ExtendedFormat.h).
TPowerResult ComputePower(const TPowerInput& input);

// Throws the error that `result.Failure` stands for (EInvalidOp or EZeroDivide); does
// nothing when it is None.
void RaiseFailure(const TPowerResult& result);
