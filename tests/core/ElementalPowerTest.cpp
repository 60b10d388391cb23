/*
 * Runs ComputePower on fixed statistics and spell powers and compares each part of the result with
 * tables of expected values, a trace naming the row that broke. A second calculation in plain
 * doubles acts as a contrast, showing that some chosen inputs really need wider intermediates. A
 * failed calculation comes back as data in the result; RaiseFailure, tested on a result built by
 * hand, turns it into an exception.
 */
#include "ElementalPower.h"
#include "Errors.h"
#include "WorkedExample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using TSix = std::vector<double>; // window order; empty: not checked
using TSixInt = std::vector<int64_t>;

TPowerInput Input(int32_t sag, int32_t intelligence, std::array<int32_t, 6> spells)
{
    TPowerInput input;
    input.BoostedSag = sag;
    input.BoostedInt = intelligence;
    input.SpellPower = spells;
    return input;
}

// Each statistic is divided by 160 and truncated toward zero before the sum. 159 and 159 give 0 +
// 0 = 0, where dividing their sum, 318, would give 1. -161 and -1 give -1 + 0 = -1, where rounding
// down would give -2 - 1 = -3.
TEST(ElementalPowerTest, RankTruncatesEachQuotientOnItsOwn)
{
    struct Case {
        int32_t Sag, Int, Rank;
    };
    // clang-format off
    const Case cases[] = {
        {320, 159, 2},   {159, 159, 0},           {-161, -1, -1},         {-159, 0, 0},  {160, 160, 2},
        {0, 0, 0},       {INT32_MAX, INT32_MAX, 26843544}, {INT32_MIN, INT32_MIN, -26843544},
        {1818, 1093, 17},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Sag) + ", " + std::to_string(c.Int));
        EXPECT_EQ(ComputeRank(c.Sag, c.Int), c.Rank);
        // The empty braces give six zero spells.
        EXPECT_EQ(ComputePower(Input(c.Sag, c.Int, {})).Rank, c.Rank);
    }
}

// A power is Sag × (spell / 100 + Sag weight) + Int × (spell / 100 + Int weight). With Terre's
// weights, 0.66 and 0.33, the row with 51 and 101 gives 33.66 + 33.33 = 66.99.
TEST(ElementalPowerTest, Examples)
{
    struct Case {
        const char* Name;
        TPowerInput In;
        std::optional<int32_t> Rank;
        TSix Power;
        // Compared exactly, unlike the powers; nullopt skips the check. It is the greatest signed
        // value, so -300 when the powers are -301 and -300.
        std::optional<double> Largest;
        // Power over largest, times 100, rounded with ties to even and not clamped: -34 against 98
        // is -34.69, hence -35. Two negatives give a positive: -106.59 against a largest of -4.2
        // is 2538.
        TSixInt Percent; // only the elements before FailedAt are compared
        // The percentage cut to its low 32 bits, then held within 0 to 100. -4294967200 becomes
        // -4294967200 + 4294967296 = 96 and stays 96; clamping first would give 0.
        TSixInt Gauge;
        TSixInt Shown;
        TFailure Failure;
        // Read only when Failure is not None. With a largest power of zero, a negative Terre gives
        // ZeroDivide but 0 / 0 gives InvalidOp. A percentage too big for 64 bits is InvalidOp too:
        // Feu's -16.98 over 3 × 2^-62 is about -2.6 × 10^21 percent.
        TElement FailedAt;
    };
    // clang-format off
    const Case cases[] = {
        {"starting state", Input(0, 0, {0, 0, 0, 0, 0, 0}), 0, {0, 0, 0, 0, 0, 0}, 0.0, {}, {}, {0, 0, 0, 0, 0, 0},
         TFailure::InvalidOp, TElement::Terre},
        {"worked example", Input(WorkedExample.BoostedSag, WorkedExample.BoostedInt, WorkedExample.SpellPower),
         WorkedExample.Rank, TSix(WorkedExample.Power.begin(), WorkedExample.Power.end()), WorkedExample.Largest,
         TSixInt(WorkedExample.GaugePosition.begin(), WorkedExample.GaugePosition.end()),
         TSixInt(WorkedExample.GaugePosition.begin(), WorkedExample.GaugePosition.end()),
         TSixInt(WorkedExample.ShownPower.begin(), WorkedExample.ShownPower.end()), TFailure::None, TElement::Terre},
        {"ties to even", Input(51, 101, {0, 0, 0, 0, 0, 0}), 0, {66.99, 100, 76.5, 88.5, 52, 100}, 100.0,
         {67, 100, 76, 88, 52, 100}, {67, 100, 76, 88, 52, 100}, {67, 100, 76, 88, 52, 100}, TFailure::None,
         TElement::Terre},
        // Lumiere's percentage is 12.5 and goes to 12; the Air and Eau powers 219.5 and 303.5 show as 220 and 304.
        {"ties to even, percentage and shown", Input(41, 391, {0, 0, 0, 0, 0, 0}), 2, {156.09, 384, 219.5, 303.5, 48, 384},
         384.0, {41, 100, 57, 79, 12, 100}, {41, 100, 57, 79, 12, 100}, {156, 384, 220, 304, 48, 384}, TFailure::None,
         TElement::Terre},
        {"extended intermediates", Input(1818, 1093, {0, 0, 0, 0, 0, 0}), 17,
         {1560.57, 1107.5, 1448.25, 1274.25, 1803.5, 1107.5}, 1803.5, {87, 61, 80, 71, 100, 61},
         {87, 61, 80, 71, 100, 61}, {1561, 1108, 1448, 1274, 1804, 1108}, TFailure::None, TElement::Terre},
        {"negative beside positive largest", Input(100, 0, {-100, 0, 0, 0, 0, 0}), 0, {-34, 2, 49, 25, 98, 2}, 98.0,
         {-35, 2, 50, 26, 100, 2}, {0, 2, 50, 26, 100, 2}, {-34, 2, 49, 25, 98, 2}, TFailure::None, TElement::Terre},
        {"every power negative", Input(100, 100, {-200, -200, -200, -200, -200, -200}), 0,
         {-301, -300, -300, -300, -300, -300}, -300.0, {100, 100, 100, 100, 100, 100}, {100, 100, 100, 100, 100, 100},
         {-301, -300, -300, -300, -300, -300}, TFailure::None, TElement::Terre},
        {"negative stats", Input(-161, -1, {0, 0, 0, 0, 0, 0}), -1, {}, std::nullopt,
         {2538, 100, 1890, 976, 3757, 100}, {100, 100, 100, 100, 100, 100}, {}, TFailure::None, TElement::Terre},
        {"largest zero, Terre negative", Input(100, 0, {-100, -100, -100, -25, -100, -100}), 0,
         {-34, -98, -51, 0, -2, -98}, 0.0, {}, {}, {-34, -98, -51, 0, -2, -98}, TFailure::ZeroDivide, TElement::Terre},
        {"largest zero, Terre zero", Input(100, 0, {-66, -100, -100, -25, -100, -100}), 0, {0, -98, -51, 0, -2, -98},
         0.0, {}, {}, {0, -98, -51, 0, -2, -98}, TFailure::InvalidOp, TElement::Terre},
        {"percentage beyond 64 bits", Input(17, 16, {-50, -100, -100, -100, -100, -100}), 0,
         {std::ldexp(3.0, -62), -16.98, -16.51, -16.75, -16.02, -16.98}, std::ldexp(3.0, -62), {100}, {100},
         {0, -17, -17, -17, -16, -17}, TFailure::InvalidOp, TElement::Feu},
        {"narrowing to 32 bits", Input(1, 0, {-85899410, 0, -100, -100, -100, -100}), 0,
         {-858993.44, 0.02, -0.51, -0.75, -0.02, -0.98}, 0.02, {-4294967200, 100, -2550, -3750, -100, -4900},
         {96, 100, 0, 0, 0, 0}, {-858993, 0, -1, -1, 0, -1}, TFailure::None, TElement::Terre},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPowerResult r = ComputePower(c.In);
        if (c.Rank) {
            EXPECT_EQ(r.Rank, *c.Rank);
        }
        for (size_t i = 0; i < c.Power.size(); ++i) {
            // The decimals stand for the nearest doubles: agree to twelve significant
            // digits, however small the power (3 × 2^-62 included).
            const double tolerance = std::abs(c.Power[i]) * 1e-12;
            // An expected power of 0 makes the tolerance 0, so it must match exactly.
            EXPECT_NEAR(r.Power[i], c.Power[i], tolerance) << "power " << i;
        }
        if (c.Largest) {
            EXPECT_EQ(r.Largest, *c.Largest);
        }
        EXPECT_EQ(r.Failure, c.Failure);
        if (c.Failure != TFailure::None) {
            EXPECT_EQ(r.FailedAt, c.FailedAt);
        }
        // A failure at Feu leaves only Terre's percentage and gauge to compare; a failure at Terre
        // leaves none.
        const size_t done = c.Failure == TFailure::None ? 6 : Index(c.FailedAt);
        for (size_t i = 0; i < c.Percent.size() && i < done; ++i)
            EXPECT_EQ(r.Percent[i], c.Percent[i]) << "percent " << i;
        for (size_t i = 0; i < c.Gauge.size() && i < done; ++i)
            EXPECT_EQ(r.GaugePosition[i], c.Gauge[i]) << "gauge " << i;
        // Not limited by done: the shown powers do not depend on the division by the largest, so
        // rows that fail expect them as well.
        for (size_t i = 0; i < c.Shown.size(); ++i)
            EXPECT_EQ(r.ShownPower[i], c.Shown[i]) << "shown " << i;
    }
}

// The same steps in double precision: a second method that must disagree where the
// 64-bit significand matters, showing the calculation is not done in doubles.
double PowerInDoubles(int32_t sag, int32_t intelligence, int32_t spell, double sagWeight, double intWeight)
{
    // volatile forces each intermediate to be stored as a 64-bit double. Without it the compiler
    // may keep wider registers or fuse a multiplication with an addition, and the contrast could
    // vanish.
    const volatile double q = spell / 100.0;
    const volatile double u = q + sagWeight;
    const volatile double x = sag * u;
    const volatile double v = q + intWeight;
    const volatile double y = intelligence * v;
    return y + x;
}

// Feu is 1818 × 0.02 + 1093 × 0.98 = 36.36 + 1071.14 = 1107.5, a tie that goes to the even 1108.
// Rounding every step to a double lands just under the tie and gives 1107.
TEST(ElementalPowerTest, ExtendedIntermediatesChangeWhatIsShown)
{
    const TPowerResult r = ComputePower(Input(1818, 1093, {0, 0, 0, 0, 0, 0}));
    struct Case {
        TElement Element;
        double SagWeight, IntWeight;
        int64_t Extended, Doubles;
    };
    // clang-format off
    const Case cases[] = {
        {TElement::Feu, 0.02, 0.98, 1108, 1107},
        {TElement::Lumiere, 0.98, 0.02, 1804, 1803},
        {TElement::Necro, 0.02, 0.98, 1108, 1107},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(Index(c.Element));
        EXPECT_EQ(r.ShownPower[Index(c.Element)], c.Extended);
        // nearbyint follows the current rounding mode; the expected values assume the default, to
        // nearest with ties to even.
        EXPECT_EQ(std::nearbyint(PowerInDoubles(1818, 1093, 0, c.SagWeight, c.IntWeight)), c.Doubles);
    }
}

TEST(ElementalPowerTest, FactorZeroSpellsMakeTheTermExactlyZero)
{
    // S = -100 × weight: q and the weight cancel exactly, so only the other term is left.
    struct Case {
        TElement Element;
        int32_t Spell;
        // Which weight the spell cancels: Terre's -66 cancels the Sag weight 0.66, its -33 the Int
        // weight 0.33. The matching statistic is set to 12345 so that a residue in the factor
        // would show in the power.
        bool SagFactorZero;
    };
    // clang-format off
    const Case cases[] = {
        {TElement::Terre, -66, true},   {TElement::Terre, -33, false}, {TElement::Feu, -2, true},
        {TElement::Feu, -98, false},    {TElement::Air, -49, true},    {TElement::Air, -51, false},
        {TElement::Eau, -25, true},     {TElement::Eau, -75, false},   {TElement::Lumiere, -98, true},
        {TElement::Lumiere, -2, false}, {TElement::Necro, -2, true},   {TElement::Necro, -98, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(Index(c.Element)) + " " + std::to_string(c.Spell));
        std::array<int32_t, 6> spells{};
        spells[Index(c.Element)] = c.Spell;
        // With only the zeroed statistic non-zero, the power is exactly zero.
        const TPowerResult r =
            c.SagFactorZero ? ComputePower(Input(12345, 0, spells)) : ComputePower(Input(0, 12345, spells));
        // No tolerance here, since even a tiny residue must fail; a negative zero still compares
        // equal.
        EXPECT_EQ(r.Power[Index(c.Element)], 0.0);
    }
}

// What RaiseFailure throws for a result that failed with `failure`: the kind of error
// and its message; empty when it throws nothing.
std::string Raised(TFailure failure)
{
    TPowerResult result;
    result.Failure = failure;
    try {
        RaiseFailure(result);
    } catch (const EInvalidOp& error) {
        // The prefix records which type was caught, so one string comparison checks both type and
        // message. Another exception type would escape and fail the test.
        return "EInvalidOp: " + error.GetMessage();
    } catch (const EZeroDivide& error) {
        return "EZeroDivide: " + error.GetMessage();
    }
    return {};
}

TEST(ElementalPowerTest, RaiseFailureThrowsTheMatchingError)
{
    struct Case {
        TFailure Failure;
        std::string Raised;
    };
    // clang-format off
    const Case cases[] = {
        {TFailure::None, ""},
        {TFailure::InvalidOp, "EInvalidOp: Opération en virgule flottante incorrecte"},
        {TFailure::ZeroDivide, "EZeroDivide: Division par zéro en virgule flottante"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Failure));
        EXPECT_EQ(Raised(c.Failure), c.Raised);
    }
}

} // namespace
