#include "ElementalPower.h"

#include "Errors.h"
#include "ExtendedFormat.h"

#include <cfenv>
#include <cmath>

// Weights in window order. 0.25 and 0.75 are exact; the others are the extended numbers
// nearest to their decimals (the tests check both claims).
const TPerElement<TElementCoefficients> ElementCoefficients = {{
    {{0xA8F5C28F5C28F5C3u, -64, "0.66"}, {0xA8F5C28F5C28F5C3u, -65, "0.33"}}, // Terre
    {{0xA3D70A3D70A3D70Au, -69, "0.02"}, {0xFAE147AE147AE148u, -64, "0.98"}}, // Feu
    {{0xFAE147AE147AE148u, -65, "0.49"}, {0x828F5C28F5C28F5Cu, -64, "0.51"}}, // Air
    {{0x8000000000000000u, -65, "0.25"}, {0xC000000000000000u, -64, "0.75"}}, // Eau
    {{0xFAE147AE147AE148u, -64, "0.98"}, {0xA3D70A3D70A3D70Au, -69, "0.02"}}, // Lumiere
    {{0xA3D70A3D70A3D70Au, -69, "0.02"}, {0xFAE147AE147AE148u, -64, "0.98"}}, // Necro
}};

int32_t ComputeRank(int32_t boostedSag, int32_t boostedInt)
{
    // C++ division truncates toward zero; each quotient is at most 13421772 in
    // magnitude, so the sum cannot overflow.
    return boostedSag / 160 + boostedInt / 160;
}

void RaiseFailure(const TPowerResult& result)
{
    switch (result.Failure) {
    case TFailure::None: return;
    case TFailure::InvalidOp: throw EInvalidOp();
    case TFailure::ZeroDivide: throw EZeroDivide();
    }
}

namespace {

// The few operations that differ between long double and the software type. Both
// std:: and boost::multiprecision overloads are found by name lookup on the argument.
using std::frexp;
using std::ldexp;
using std::trunc;

template <class T>
T FromWeight(const TWeight& weight)
{
    return ldexp(T(weight.Significand), weight.Exponent);
}

int64_t ToInt64(double value)
{
    return static_cast<int64_t>(value);
}

#if PUISSANCE_HAS_NATIVE_EXTENDED
int64_t ToInt64(long double value)
{
    return static_cast<int64_t>(value);
}

// Inside ComputePowerNative the x87 rounding mode is pinned to nearest, so the store to
// a double is the one rounding that the calculation allows.
double ToDouble(long double value)
{
    return static_cast<double>(value);
}
#endif
#if PUISSANCE_HAS_SOFT_EXTENDED
int64_t ToInt64(const TSoftExtended& value)
{
    return value.template convert_to<int64_t>();
}
using ::ToDouble; // the software type's, declared in ExtendedFormat.h
#endif

// Nearest integer, ties to even, from exact steps only (truncation, the subtraction of
// the integer part, comparisons), so it does not depend on the rounding mode: 2.5 gives
// 2, 3.5 gives 4, -0.5 gives -0.
template <class T>
T RoundTiesToEven(const T& value)
{
    const T whole = trunc(value);
    T fraction = value - whole;
    if (fraction < 0)
        fraction = -fraction;
    const T half = T(0.5);
    bool awayFromZero = fraction > half;
    if (fraction == half) {
        const T halfWhole = whole / T(2);
        awayFromZero = trunc(halfWhole) != halfWhole; // whole is odd
    }
    if (!awayFromZero)
        return whole;
    return value < 0 ? whole - T(1) : whole + T(1);
}

template <class T>
TPowerResult Calculate(const TPowerInput& input)
{
    struct TWeights {
        TPerElement<T> Sag, Int;
    };
    static const TWeights weights = [] {
        TWeights w;
        for (const TElement element : AllElements) {
            w.Sag[Index(element)] = FromWeight<T>(ElementCoefficients[Index(element)].SagWeight);
            w.Int[Index(element)] = FromWeight<T>(ElementCoefficients[Index(element)].IntWeight);
        }
        return w;
    }();

    TPowerResult result;
    result.Rank = ComputeRank(input.BoostedSag, input.BoostedInt);

    const T sag(input.BoostedSag);
    const T intelligence(input.BoostedInt);
    const T hundred(100);
    for (const TElement element : AllElements) {
        const size_t i = Index(element);
        // One rounded operation per line, in this order; nothing may be fused.
        const T q = T(input.SpellPower[i]) / hundred;
        const T u = q + weights.Sag[i];
        const T x = sag * u;
        const T v = q + weights.Int[i];
        const T y = intelligence * v;
        const T power = y + x;
        result.Power[i] = ToDouble(power);
        result.ShownPower[i] = ToInt64(RoundTiesToEven(result.Power[i]));
    }

    // Strictly greater replaces: an equal value, -0 against +0 included, keeps the
    // running one.
    double largest = result.Power[Index(ReadingOrder[0])];
    for (size_t k = 1; k < ReadingOrder.size(); ++k) {
        const double power = result.Power[Index(ReadingOrder[k])];
        if (power > largest)
            largest = power;
    }
    result.Largest = largest;

    const T divisor(largest);
    const T limit = ldexp(T(1), 63);
    for (const TElement element : AllElements) {
        const size_t i = Index(element);
        // A double times 100 needs at most 60 significant bits: exact here.
        const T n = T(result.Power[i]) * hundred;
        if (largest == 0) {
            result.Failure = n == 0 ? TFailure::InvalidOp : TFailure::ZeroDivide;
            result.FailedAt = element;
            return result;
        }
        const T rounded = RoundTiesToEven(n / divisor);
        if (rounded < -limit || rounded >= limit) {
            result.Failure = TFailure::InvalidOp;
            result.FailedAt = element;
            return result;
        }
        const int64_t percent = ToInt64(rounded);
        result.Percent[i] = percent;
        // The gauge position: the low 32 bits as a signed number, brought into 0..100.
        const auto low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(percent)));
        result.GaugePosition[i] = low < 0 ? 0 : low > 100 ? 100 : low;
    }
    return result;
}

// Runs `calculate` in a known floating-point environment and gives the caller's back
// afterwards, flags included: round to nearest, every exception masked, and on x86 the
// x87 at 64-bit precision and SSE without flush-to-zero. Whatever the calculation raises
// (inexact, from truncations) is gone when it returns.
template <class TCalculate>
TPowerResult InKnownEnvironment(TCalculate calculate, const TPowerInput& input)
{
#if PUISSANCE_HAS_NATIVE_EXTENDED
    struct TX87Environment { // protected-mode layout: control, status and tag words, pointers
        unsigned char Bytes[28];
    };
    constexpr unsigned short ControlWord = 0x037F; // nearest, 64-bit precision, all masked
    constexpr unsigned int Mxcsr = 0x1F80;         // nearest, all masked, no FTZ/DAZ
    TX87Environment savedX87;
    unsigned int savedMxcsr = 0;
    asm volatile("fnstenv %0" : "=m"(savedX87) : : "memory");
    asm volatile("stmxcsr %0" : "=m"(savedMxcsr) : : "memory");
    asm volatile("fldcw %0" : : "m"(ControlWord) : "memory");
    asm volatile("ldmxcsr %0" : : "m"(Mxcsr) : "memory");
    TPowerResult result = calculate(input);
    asm volatile("ldmxcsr %0" : : "m"(savedMxcsr) : "memory");
    asm volatile("fldenv %0" : : "m"(savedX87) : "memory");
    return result;
#else
    std::fenv_t saved;
    std::feholdexcept(&saved); // saves, clears the flags, masks every exception
    std::fesetround(FE_TONEAREST);
    TPowerResult result = calculate(input);
    std::fesetenv(&saved);
    return result;
#endif
}

// Out of line so that no x87 register is live across the environment switch: the x87
// stack is empty at every call boundary.
#if PUISSANCE_HAS_NATIVE_EXTENDED
[[gnu::noinline]] TPowerResult CalculateNative(const TPowerInput& input)
{
    return Calculate<long double>(input);
}
#endif

#if PUISSANCE_HAS_SOFT_EXTENDED
[[gnu::noinline]] TPowerResult CalculateSoft(const TPowerInput& input)
{
    return Calculate<TSoftExtended>(input);
}
#endif

} // namespace

#if PUISSANCE_HAS_SOFT_EXTENDED
double ToDouble(const TSoftExtended& value)
{
    if (value == 0)
        return boost::multiprecision::signbit(value) ? -0.0 : 0.0;

    int exponent = 0;
    TSoftExtended fraction = frexp(value, &exponent); // value = fraction × 2^exponent, 0.5 <= |fraction| < 1
    const bool negative = fraction < 0;
    if (negative)
        fraction = -fraction;
    // All 64 bits of the significand, the top one set: value = significand × 2^(exponent - 64).
    const uint64_t significand = ldexp(fraction, 64).convert_to<uint64_t>();

    // A normal double keeps 53 bits; below 2^-1022 it keeps fewer, and none below 2^-1075.
    int kept = 53;
    if (exponent - 1 < -1022)
        kept = 53 - (-1022 - (exponent - 1));
    if (kept < 0)
        return negative ? -0.0 : 0.0;
    const int dropped = 64 - kept;
    uint64_t rounded = dropped == 64 ? 0 : significand >> dropped;
    const uint64_t remainder = dropped == 64 ? significand : significand & ((uint64_t(1) << dropped) - 1);
    const uint64_t half = uint64_t(1) << (dropped - 1);
    if (remainder > half || (remainder == half && (rounded & 1u) != 0))
        ++rounded; // may carry into a new top bit; the scaling below stays exact
    const double magnitude = std::ldexp(static_cast<double>(rounded), exponent - 64 + dropped);
    return negative ? -magnitude : magnitude;
}
#endif

#if PUISSANCE_HAS_NATIVE_EXTENDED
TPowerResult ComputePowerNative(const TPowerInput& input)
{
    return InKnownEnvironment(CalculateNative, input);
}
#endif

#if PUISSANCE_HAS_SOFT_EXTENDED
TPowerResult ComputePowerSoft(const TPowerInput& input)
{
    return InKnownEnvironment(CalculateSoft, input);
}
#endif

TPowerResult ComputePower(const TPowerInput& input)
{
#if PUISSANCE_HAS_NATIVE_EXTENDED && !defined(PUISSANCE_SOFT_EXTENDED)
    return ComputePowerNative(input);
#else
    return ComputePowerSoft(input);
#endif
}
