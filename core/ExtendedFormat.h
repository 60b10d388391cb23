#pragma once
// The types that carry the 64-bit-significand format of the power calculation, and the
// few operations the calculation needs on them, written so that every operation rounds
// once, to nearest with ties to even, whatever the processor's rounding mode.
//
// TNativeExtended: long double where it is the x87 extended format (x86 with GCC or
// Clang). TSoftExtended: a software binary float with the same significand and exponent
// range, everywhere else, and on x86 too when PUISSANCE_SOFT_EXTENDED is set.
// ComputePowerNative and ComputePowerSoft are the calculation with each; ComputePower
// calls the one for TExtended.
//
// The build defines PUISSANCE_HAS_SOFT_EXTENDED to 1 where the software type is compiled:
// wherever it carries the calculation, and on x86 for the tests, benchmarks and fuzzers
// that compare it with the native type. The program alone on x86 leaves it out, and
// needs no Boost.

#include "ElementalPower.h"

#if PUISSANCE_HAS_SOFT_EXTENDED
#include <boost/multiprecision/cpp_bin_float.hpp>
#endif

#include <cstdint>
#include <limits>

// "Is this x86?" is also decided in core/CMakeLists.txt, scripts/setup.sh and scripts/test.sh.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define PUISSANCE_HAS_NATIVE_EXTENDED 1
#else
#define PUISSANCE_HAS_NATIVE_EXTENDED 0
#endif

#if PUISSANCE_HAS_NATIVE_EXTENDED
// The calculation's exactness rests on long double being the x87 80-bit format here.
static_assert(std::numeric_limits<long double>::radix == 2 && std::numeric_limits<long double>::digits == 64
                  && std::numeric_limits<long double>::max_exponent == 16384,
              "long double is expected to be the x87 extended format on x86 with GCC or Clang");
using TNativeExtended = long double;
#endif

#if PUISSANCE_HAS_SOFT_EXTENDED
// 64 significand bits, exponent range of the x87 format. Expression templates are off so
// that each operator is one rounded operation, as in the native type.
using TSoftExtended = boost::multiprecision::number<
    boost::multiprecision::cpp_bin_float<64, boost::multiprecision::digit_base_2, void, std::int16_t, -16382, 16383>,
    boost::multiprecision::et_off>;
#endif

#if PUISSANCE_HAS_NATIVE_EXTENDED && !defined(PUISSANCE_SOFT_EXTENDED)
using TExtended = TNativeExtended;
#elif PUISSANCE_HAS_SOFT_EXTENDED
using TExtended = TSoftExtended;
#else
#error "long double is not the x87 extended format here: configure with -DPUISSANCE_SOFT_EXTENDED=ON"
#endif

// Both run in a floating-point environment of their own (round to nearest, exceptions
// masked; on x86 the x87 at 64-bit precision) and restore the caller's, flags included,
// before they return.
#if PUISSANCE_HAS_NATIVE_EXTENDED
TPowerResult ComputePowerNative(const TPowerInput& input);
#endif
#if PUISSANCE_HAS_SOFT_EXTENDED
TPowerResult ComputePowerSoft(const TPowerInput& input);

// Rounds a finite value to the nearest double, ties to even, in one step (subnormal
// results included), keeping the sign of zero.
double ToDouble(const TSoftExtended& value);
#endif
