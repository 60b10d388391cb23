// The two carriers of the 64-bit-significand format must agree bit for bit, and the
// calculation must not depend on the caller's floating-point modes nor change them.
#include "ExtendedFormat.h"
#include "PowerCases.h"
#include "PowerInvariants.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace {

// GCC's and Clang's 128-bit integer, a language extension.
__extension__ typedef unsigned __int128 TUint128;

TEST(ExtendedFormatTest, WeightsAreTheNearestExtendedNumbers)
{
    for (const TElementCoefficients& coefficients : ElementCoefficients) {
        for (const TWeight& weight : {coefficients.SagWeight, coefficients.IntWeight}) {
            SCOPED_TRACE(weight.Decimal);
            // The decimal is 0.DD; with w = M × 2^e, nearest means |100 M - DD × 2^-e| < 50
            // (half a unit in the last place, scaled by 100 × 2^-e; no decimal here is a tie).
            const std::string decimal = weight.Decimal;
            ASSERT_EQ(decimal.substr(0, 2), "0.");
            const TUint128 hundredths = std::stoul(decimal.substr(2));
            const TUint128 scaled = hundredths << -weight.Exponent;
            const TUint128 candidate = static_cast<TUint128>(weight.Significand) * 100;
            const TUint128 distance = candidate > scaled ? candidate - scaled : scaled - candidate;
            EXPECT_LT(distance, 50u);
            EXPECT_NE(weight.Significand >> 63, 0u) << "significand not normalised";
        }
    }
}

// An ordinary input whose powers need the extended intermediates, with a factor-zero
// spell (Terre's -66).
constexpr TPowerInput ExtendedInput = {1818, 1093, {12, 0, 25, 8, -66, 3}};

std::string Described(const TPowerInput& in)
{
    std::string s = std::to_string(in.BoostedSag) + " " + std::to_string(in.BoostedInt);
    for (int32_t spell : in.SpellPower) {
        s += ' ';
        s += std::to_string(spell);
    }
    return s;
}

void ExpectSameBits(const TPowerResult& a, const TPowerResult& b, const TPowerInput& in)
{
    ASSERT_EQ(a.Rank, b.Rank) << Described(in);
    for (size_t i = 0; i < 6; ++i) {
        ASSERT_EQ(std::bit_cast<uint64_t>(a.Power[i]), std::bit_cast<uint64_t>(b.Power[i])) << Described(in);
        ASSERT_EQ(a.ShownPower[i], b.ShownPower[i]) << Described(in);
    }
    ASSERT_EQ(std::bit_cast<uint64_t>(a.Largest), std::bit_cast<uint64_t>(b.Largest)) << Described(in);
    ASSERT_EQ(a.Failure, b.Failure) << Described(in);
    size_t done = 6;
    if (a.Failure != TFailure::None) {
        ASSERT_EQ(a.FailedAt, b.FailedAt) << Described(in);
        done = Index(a.FailedAt);
    }
    for (size_t i = 0; i < done; ++i) {
        ASSERT_EQ(a.Percent[i], b.Percent[i]) << Described(in);
        ASSERT_EQ(a.GaugePosition[i], b.GaugePosition[i]) << Described(in);
    }
}

#if PUISSANCE_HAS_NATIVE_EXTENDED
TEST(ExtendedFormatTest, SoftwareToDoubleRoundsOnceLikeTheX87)
{
    std::mt19937_64 random(20261215);
    for (int k = 0; k < 200000; ++k) {
        const TExtendedValue value = NextRoundingCase(random, k);
        long double native = std::ldexp(static_cast<long double>(value.Significand), value.Exponent);
        TSoftExtended soft = ldexp(TSoftExtended(value.Significand), value.Exponent);
        if (value.Negative) {
            native = -native;
            soft = -soft;
        }
        const double expected = static_cast<double>(native);
        ASSERT_EQ(std::bit_cast<uint64_t>(ToDouble(soft)), std::bit_cast<uint64_t>(expected))
            << std::hex << value.Significand << " × 2^" << std::dec << value.Exponent;
    }
    EXPECT_EQ(std::bit_cast<uint64_t>(ToDouble(TSoftExtended(0))), 0u);
    EXPECT_EQ(std::bit_cast<uint64_t>(ToDouble(-TSoftExtended(0))), std::bit_cast<uint64_t>(-0.0));
}

TEST(ExtendedFormatTest, NativeAndSoftwareAgreeBitForBit)
{
    TPowerCases cases(424242);
    size_t failures = 0;
    size_t failuresAfterTerre = 0;
    constexpr int PerFamily = 17000;
    for (int k = 0; k < PerFamily; ++k) {
        for (const TPowerFamily family : AllPowerFamilies) {
            const TPowerInput in = cases.Next(family);
            const TPowerResult native = ComputePowerNative(in);
            const TPowerResult soft = ComputePowerSoft(in);
            ExpectSameBits(native, soft, in);
            ASSERT_EQ(BrokenInvariant(in, native), "") << Described(in);
            if (HasFatalFailure())
                return;
            failures += native.Failure != TFailure::None;
            failuresAfterTerre += native.Failure != TFailure::None && native.FailedAt != TElement::Terre;
        }
    }
    // The set must reach the failure paths, not only the ordinary one.
    EXPECT_GT(failures, 100u);
    EXPECT_GT(failuresAfterTerre, 10u);
}

// x87 control word: rounding control in bits 10-11, precision control in bits 8-9,
// exception masks in bits 0-5.
uint16_t ReadControlWord()
{
    uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

void WriteControlWord(uint16_t word)
{
    asm volatile("fldcw %0" : : "m"(word));
}

TEST(ExtendedFormatTest, NativeIgnoresAndRestoresTheCallersModes)
{
    const TPowerInput& ordinary = ExtendedInput;
    const TPowerResult reference = ComputePowerNative(ordinary);

    const uint16_t original = ReadControlWord();
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_UPWARD);
    // Then 53-bit precision, with inexact and underflow unmasked: under these modes the
    // calculation's first inexact step would trap.
    WriteControlWord(static_cast<uint16_t>((ReadControlWord() & ~0x0330u) | 0x0200u));
    const uint16_t callers = ReadControlWord();

    const TPowerResult underHostileModes = ComputePowerNative(ordinary);
    const uint16_t after = ReadControlWord();
    const bool inexactRaised = std::fetestexcept(FE_INEXACT) != 0;
    WriteControlWord(original);
    std::fesetround(FE_TONEAREST);

    EXPECT_EQ(after, callers) << "the caller's control word was not restored";
    EXPECT_FALSE(inexactRaised) << "a flag raised inside the calculation was left behind";
    ExpectSameBits(reference, underHostileModes, ordinary);
}
#endif

// Under every rounding mode, with a flag already raised by the caller: the same bits,
// and the caller's mode and flags as they were, none added.
TEST(ExtendedFormatTest, CallersRoundingModeAndFlagsChangeNothingAndAreKept)
{
    const TPowerInput& ordinary = ExtendedInput;
    const TPowerInput failing = {17, 16, {-50, -100, -100, -100, -100, -100}}; // a tiny largest power: fails at Feu
    const TPowerResult ordinaryReference = ComputePower(ordinary);
    const TPowerResult failingReference = ComputePower(failing);
    ASSERT_EQ(failingReference.Failure, TFailure::InvalidOp);

    const int original = std::fegetround();
    for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        SCOPED_TRACE(mode);
        for (const TPowerInput* in : {&ordinary, &failing}) {
            ASSERT_EQ(std::fesetround(mode), 0);
            std::feclearexcept(FE_ALL_EXCEPT);
            std::feraiseexcept(FE_DIVBYZERO);
            const TPowerResult result = ComputePower(*in);
            const int modeAfter = std::fegetround();
            const int flagsAfter = std::fetestexcept(FE_ALL_EXCEPT);
            std::fesetround(original);
            std::feclearexcept(FE_ALL_EXCEPT);
            EXPECT_EQ(modeAfter, mode);
            EXPECT_EQ(flagsAfter, FE_DIVBYZERO);
            ExpectSameBits(in == &ordinary ? ordinaryReference : failingReference, result, *in);
        }
    }
}

} // namespace
