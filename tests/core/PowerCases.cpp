#include "PowerCases.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <numeric>

namespace {

// Spells that make one factor exactly zero for some element (-100 × its weight), and
// their neighbours.
constexpr int32_t FactorZeroSpells[] = {-66, -33, -2, -98, -49, -51, -25, -75, -100, 0, -67, -65, -1, -99};

// Values where a quotient, a sign, a factor or the 32-bit range changes.
// clang-format off
constexpr int32_t LimitValues[] = {
    std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min() + 1, -13421772 * 160, -161, -160, -159,
    -100, -66, -50, -1, 0, 1, 2, 49, 100, 159, 160, 161, 13421772 * 160, std::numeric_limits<int32_t>::max() - 1,
    std::numeric_limits<int32_t>::max()};
// clang-format on

// The weight in hundredths: "0.66" gives 66.
int32_t Hundredths(const TWeight& weight)
{
    return std::atoi(weight.Decimal + 2);
}

} // namespace

std::string_view FamilyName(TPowerFamily family)
{
    switch (family) {
    case TPowerFamily::Whole32BitRange: return "whole-32-bit-range";
    case TPowerFamily::Realistic: return "realistic";
    case TPowerFamily::FactorZero: return "factor-zero";
    case TPowerFamily::TinyLargest: return "tiny-largest";
    case TPowerFamily::ZeroLargest: return "zero-largest";
    case TPowerFamily::Mixed: return "mixed";
    case TPowerFamily::Limits: return "limits";
    }
    return "?";
}

int32_t TPowerCases::Any32()
{
    return static_cast<int32_t>(static_cast<uint32_t>(Random()));
}

int32_t TPowerCases::Between(int32_t low, int32_t high)
{
    return static_cast<int32_t>(low + static_cast<int64_t>(Random() % static_cast<uint64_t>(int64_t(high) - low + 1)));
}

int32_t TPowerCases::FactorZeroSpell()
{
    return FactorZeroSpells[Random() % std::size(FactorZeroSpells)];
}

// For an element with weights a and b (hundredths) and a spell of -p, a < p < b or
// b < p < a, the statistics (b - p) m and (p - a) m make the two terms cancel in
// decimals; only the rounding of the weights and of p / 100 is left, a power of a few
// units in the last place or exactly zero. Every other element gets a clearly negative
// power, so that tiny power is the largest, and the next percentage is far beyond the
// 64-bit range. With the tiny one at Terre, the calculation fails after Terre.
TPowerInput TPowerCases::TinyLargest()
{
    const TElement element = Random() % 2 ? TElement::Terre : AllElements[Random() % ElementCount];
    const TElementCoefficients& weights = ElementCoefficients[Index(element)];
    const int32_t a = Hundredths(weights.SagWeight);
    const int32_t b = Hundredths(weights.IntWeight);
    const int32_t p = Between(std::min(a, b) + 1, std::max(a, b) - 1);
    const int32_t g = std::gcd(b - p, p - a);
    const int32_t sagStep = (b - p) / g;
    const int32_t intStep = (p - a) / g;
    const int32_t widest = std::max(std::abs(sagStep), std::abs(intStep));
    const int32_t most = Random() % 4 == 0 ? std::numeric_limits<int32_t>::max() / widest
                                           : std::min(1000000, std::numeric_limits<int32_t>::max() / widest);
    const int32_t m = Between(1, most) * (Random() % 2 ? 1 : -1);

    TPowerInput in;
    in.BoostedSag = sagStep * m;
    in.BoostedInt = intStep * m;
    const bool positiveStatistics = in.BoostedSag > 0;
    for (const TElement other : AllElements) {
        // Both statistics share a sign: a factor of the other sign makes a negative power.
        in.SpellPower[Index(other)] = positiveStatistics ? -100 - Between(0, 200) : Between(0, 200);
    }
    in.SpellPower[Index(element)] = -p;
    return in;
}

TPowerInput TPowerCases::Next(TPowerFamily family)
{
    TPowerInput in;
    switch (family) {
    case TPowerFamily::Whole32BitRange:
        in.BoostedSag = Any32();
        in.BoostedInt = Any32();
        for (int32_t& spell : in.SpellPower)
            spell = Any32();
        break;
    case TPowerFamily::Realistic:
        in.BoostedSag = Between(0, 3000);
        in.BoostedInt = Between(0, 3000);
        for (int32_t& spell : in.SpellPower)
            spell = Between(-20, 150);
        break;
    case TPowerFamily::FactorZero: {
        const bool small = Random() % 2 != 0;
        in.BoostedSag = small ? Between(-200, 200) : Any32();
        in.BoostedInt = small ? Between(-200, 200) : Any32();
        for (int32_t& spell : in.SpellPower)
            spell = FactorZeroSpell();
        break;
    }
    case TPowerFamily::TinyLargest: return TinyLargest();
    case TPowerFamily::ZeroLargest:
        in.BoostedSag = Random() % 2 ? 0 : Between(-3, 3);
        in.BoostedInt = Random() % 2 ? 0 : Between(-3, 3);
        for (int32_t& spell : in.SpellPower)
            spell = FactorZeroSpell();
        break;
    case TPowerFamily::Mixed:
        in.BoostedSag = Between(-100, 100);
        in.BoostedInt = Between(-100, 100);
        for (int32_t& spell : in.SpellPower)
            spell = Random() % 3 == 0 ? Any32() : Between(-200, 200);
        break;
    case TPowerFamily::Limits:
        in.BoostedSag = LimitValues[Random() % std::size(LimitValues)];
        in.BoostedInt = LimitValues[Random() % std::size(LimitValues)];
        for (int32_t& spell : in.SpellPower)
            spell = LimitValues[Random() % std::size(LimitValues)];
        break;
    }
    return in;
}

TExtendedValue NextRoundingCase(std::mt19937_64& random, int k)
{
    uint64_t significand = random() | (uint64_t(1) << 63);
    switch (k % 4) {
    case 0: significand = (significand & ~uint64_t(0x7FF)) | 0x400; break; // exact tie
    case 1: significand = (significand & ~uint64_t(0x7FF)) | 0x3FF; break; // just below
    case 2: significand = (significand & ~uint64_t(0x7FF)) | 0x401; break; // just above
    default: break;
    }
    const int exponent =
        k % 10 == 0 ? -1150 + static_cast<int>(random() % 140) : -200 + static_cast<int>(random() % 400);
    const bool negative = (random() & 1) != 0;
    return {significand, exponent, negative};
}

std::string TTextCases::Next(int k)
{
    switch (k % 4) {
    case 0: return Accepted();
    case 1: return Mutated(Accepted());
    case 2: return Mutated(Edge());
    default: return Noise();
    }
}

int32_t TTextCases::Value()
{
    switch (Random() % 4) {
    case 0: return static_cast<int32_t>(Random() % 2001) - 1000;
    case 1: return static_cast<int32_t>(Random() % 100) - 50 + (Random() % 2 ? INT32_MAX - 49 : INT32_MIN + 50);
    default: return static_cast<int32_t>(static_cast<uint32_t>(Random()));
    }
}

std::string TTextCases::Accepted()
{
    const int32_t value = Value();
    std::string text(Random() % 4, ' ');
    if (Random() % 2) {
        if (value >= 0 && Random() % 3 == 0)
            text += '+';
        const std::string digits = std::to_string(value);
        const bool negative = value < 0;
        if (negative)
            text += '-';
        text += std::string(Random() % 3, '0');
        text += digits.substr(negative ? 1 : 0);
        return text;
    }
    static constexpr const char* Prefixes[] = {"$", "x", "X", "0x", "0X"};
    text += Prefixes[Random() % std::size(Prefixes)];
    text += std::string(Random() % 3, '0');
    char hex[9];
    std::snprintf(hex, sizeof hex, Random() % 2 ? "%X" : "%x", static_cast<uint32_t>(value));
    return text + hex;
}

std::string TTextCases::Edge()
{
    // clang-format off
    static constexpr const char* Edges[] = {
        "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967295", "4294967296",
        "$FFFFFFFF",  "$100000000", "$7FFFFFFF",   "$80000000",   "0x0",        "-0",
        "+0",         "0",          "",            " ",           "$",          "0x",
        "-",          "+",          "214748364",   "-214748364",  "99999999999", "xFFFFFFFF0"};
    // clang-format on
    return Edges[Random() % std::size(Edges)];
}

char TTextCases::Byte()
{
    // Digits, prefixes, signs, spaces and what resembles them, bytes of UTF-8, and
    // the terminating zero byte too.
    static constexpr char Pool[] = "0123456789abcdefABCDEFgGxX$+- \t\n%.,'\"\\\x7F\x80\xA0\xC2\xC3\xA9\xFF";
    return Pool[Random() % sizeof Pool];
}

std::string TTextCases::Mutated(std::string text)
{
    const size_t changes = 1 + Random() % 2;
    for (size_t c = 0; c < changes; ++c) {
        const size_t at = text.empty() ? 0 : Random() % (text.size() + 1);
        switch (Random() % 3) {
        case 0: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), Byte()); break;
        case 1:
            if (at < text.size())
                text.erase(at, 1);
            break;
        default:
            if (at < text.size())
                text[at] = Byte();
            break;
        }
    }
    return text;
}

std::string TTextCases::Noise()
{
    std::string text;
    const size_t length = Random() % 13;
    for (size_t i = 0; i < length; ++i)
        text += Byte();
    return text;
}
