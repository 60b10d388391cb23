// The two carriers of the 64-bit-significand format must agree bit for bit, and the
// native one must not depend on the caller's floating-point modes.
#include "ExtendedFormat.h"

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

#if PUISSANCE_HAS_NATIVE_EXTENDED
TEST(ExtendedFormatTest, WeightsMatchTheCompilersLiterals)
{
    const long double literals[6][2] = {{0.66L, 0.33L}, {0.02L, 0.98L}, {0.49L, 0.51L},
                                        {0.25L, 0.75L}, {0.98L, 0.02L}, {0.02L, 0.98L}};
    for (size_t i = 0; i < 6; ++i) {
        const TElementCoefficients& c = ElementCoefficients[i];
        EXPECT_EQ(std::ldexp(static_cast<long double>(c.SagWeight.Significand), c.SagWeight.Exponent), literals[i][0]);
        EXPECT_EQ(std::ldexp(static_cast<long double>(c.IntWeight.Significand), c.IntWeight.Exponent), literals[i][1]);
    }
}

TEST(ExtendedFormatTest, SoftwareToDoubleRoundsOnceLikeTheX87)
{
    std::mt19937_64 random(20261215);
    for (int k = 0; k < 200000; ++k) {
        uint64_t significand = random() | (uint64_t(1) << 63);
        switch (k % 4) {
        case 0: significand = (significand & ~uint64_t(0x7FF)) | 0x400; break; // exact tie
        case 1: significand = (significand & ~uint64_t(0x7FF)) | 0x3FF; break; // just below
        case 2: significand = (significand & ~uint64_t(0x7FF)) | 0x401; break; // just above
        default: break;
        }
        // Mostly ordinary exponents, some in and around the subnormal range of double.
        const int exponent = k % 10 == 0 ? -1150 + static_cast<int>(random() % 140)
                                         : -200 + static_cast<int>(random() % 400);
        const bool negative = (random() & 1) != 0;
        long double native = std::ldexp(static_cast<long double>(significand), exponent);
        TSoftExtended soft = ldexp(TSoftExtended(significand), exponent);
        if (negative) {
            native = -native;
            soft = -soft;
        }
        const double expected = static_cast<double>(native);
        ASSERT_EQ(std::bit_cast<uint64_t>(ToDouble(soft)), std::bit_cast<uint64_t>(expected))
            << std::hex << significand << " × 2^" << std::dec << exponent;
    }
    EXPECT_EQ(std::bit_cast<uint64_t>(ToDouble(TSoftExtended(0))), 0u);
    EXPECT_EQ(std::bit_cast<uint64_t>(ToDouble(-TSoftExtended(0))), std::bit_cast<uint64_t>(-0.0));
}

void ExpectSameBits(const TPowerResult& a, const TPowerResult& b, const TPowerInput& in)
{
    const auto describe = [&] {
        std::string s = std::to_string(in.BoostedSag) + " " + std::to_string(in.BoostedInt);
        for (int32_t spell : in.SpellPower)
            s += " " + std::to_string(spell);
        return s;
    };
    ASSERT_EQ(a.Rank, b.Rank) << describe();
    for (size_t i = 0; i < 6; ++i) {
        ASSERT_EQ(std::bit_cast<uint64_t>(a.Power[i]), std::bit_cast<uint64_t>(b.Power[i])) << describe();
        ASSERT_EQ(a.ShownPower[i], b.ShownPower[i]) << describe();
    }
    ASSERT_EQ(std::bit_cast<uint64_t>(a.Largest), std::bit_cast<uint64_t>(b.Largest)) << describe();
    ASSERT_EQ(a.Failure, b.Failure) << describe();
    size_t done = 6;
    if (a.Failure != TFailure::None) {
        ASSERT_EQ(a.FailedAt, b.FailedAt) << describe();
        done = Index(a.FailedAt);
    }
    for (size_t i = 0; i < done; ++i) {
        ASSERT_EQ(a.Percent[i], b.Percent[i]) << describe();
        ASSERT_EQ(a.GaugePosition[i], b.GaugePosition[i]) << describe();
    }
}

TEST(ExtendedFormatTest, NativeAndSoftwareAgreeBitForBit)
{
    std::mt19937_64 random(424242);
    const auto any32 = [&] { return static_cast<int32_t>(static_cast<uint32_t>(random())); };
    const auto between = [&](int32_t low, int32_t high) {
        return static_cast<int32_t>(low + static_cast<int64_t>(random() % static_cast<uint64_t>(high - low + 1)));
    };
    // Spells that make one factor exactly zero for some element, and their neighbours.
    const int32_t zeroing[] = {-66, -33, -2, -98, -49, -51, -25, -75, -100, 0, -67, -65, -1, -99};
    TPowerInput in;
    size_t failures = 0;
    size_t failuresAfterTerre = 0;
    constexpr int Count = 120000;
    for (int k = 0; k < Count; ++k) {
        switch (k % 4) {
        case 0: // the whole 32-bit range
            in.BoostedSag = any32();
            in.BoostedInt = any32();
            for (int32_t& spell : in.SpellPower)
                spell = any32();
            break;
        case 1: // what players type
            in.BoostedSag = between(0, 3000);
            in.BoostedInt = between(0, 3000);
            for (int32_t& spell : in.SpellPower)
                spell = between(-20, 150);
            break;
        case 2: // factors that vanish, small and large statistics
            in.BoostedSag = k % 8 == 2 ? between(-200, 200) : any32();
            in.BoostedInt = k % 8 == 2 ? between(-200, 200) : any32();
            for (int32_t& spell : in.SpellPower)
                spell = zeroing[random() % std::size(zeroing)];
            break;
        case 3:
            if (k % 8 == 3) {
                // Sag × 0.16 against Int × 0.17 at Terre: a tiny largest power, so the
                // next percentage leaves the 64-bit range after Terre's succeeded.
                const int32_t m = between(1, 1000000);
                in.BoostedSag = 17 * m;
                in.BoostedInt = 16 * m;
                in.SpellPower[0] = -50;
                for (size_t i = 1; i < 6; ++i)
                    in.SpellPower[i] = -100 - between(0, 200);
            } else {
                // Zero statistics, and spells that zero a factor: largest powers of zero.
                in.BoostedSag = random() % 2 ? 0 : between(-3, 3);
                in.BoostedInt = random() % 2 ? 0 : between(-3, 3);
                for (int32_t& spell : in.SpellPower)
                    spell = zeroing[random() % std::size(zeroing)];
            }
            break;
        default: // mixed magnitudes
            in.BoostedSag = between(-100, 100);
            in.BoostedInt = between(-100, 100);
            for (int32_t& spell : in.SpellPower)
                spell = random() % 3 == 0 ? any32() : between(-200, 200);
            break;
        }
        const TPowerResult native = ComputePowerNative(in);
        const TPowerResult soft = ComputePowerSoft(in);
        ExpectSameBits(native, soft, in);
        if (HasFatalFailure())
            return;
        failures += native.Failure != TFailure::None;
        failuresAfterTerre += native.Failure != TFailure::None && native.FailedAt != TElement::Terre;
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
    const TPowerInput ordinary = [] {
        TPowerInput in;
        in.BoostedSag = 1818;
        in.BoostedInt = 1093;
        in.SpellPower = {12, 0, 25, 8, -66, 3};
        return in;
    }();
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

TEST(ExtendedFormatTest, NothingCarriesOverBetweenCalculations)
{
    TPowerInput failing; // all zero: fails with an invalid operation
    TPowerInput ordinary;
    ordinary.BoostedSag = 420;
    ordinary.BoostedInt = 180;
    ordinary.SpellPower = {12, 0, 25, 8, 0, 3};
    const TPowerResult before = ComputePower(ordinary);
    ASSERT_EQ(ComputePower(failing).Failure, TFailure::InvalidOp);
    const TPowerResult after = ComputePower(ordinary);
    EXPECT_EQ(after.Failure, TFailure::None);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(std::bit_cast<uint64_t>(after.Power[i]), std::bit_cast<uint64_t>(before.Power[i]));
        EXPECT_EQ(after.Percent[i], before.Percent[i]);
    }
}

} // namespace
