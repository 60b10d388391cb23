#pragma once
// Inputs for the core, deterministic for a given seed on every processor: for the
// calculation, in families that reach its different paths (the ordinary one, vanishing
// factors, largest powers of zero and tiny largest powers whose next percentage leaves
// the 64-bit range); and field texts for the reader.

#include "ElementalPower.h"

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

enum class TPowerFamily : uint8_t {
    Whole32BitRange, // every input anywhere in the 32-bit range
    Realistic,       // what players type
    FactorZero,      // spells that make a factor exactly zero, and their neighbours
    TinyLargest,     // one element's two terms cancel but for the weights' rounding
    ZeroLargest,     // zero or tiny statistics with factor-zero spells
    Mixed,           // small statistics, spells small or anywhere
    Limits,          // each input one of the values where something changes
};

// clang-format off
inline constexpr std::array<TPowerFamily, 7> AllPowerFamilies = {
    TPowerFamily::Whole32BitRange, TPowerFamily::Realistic,   TPowerFamily::FactorZero, TPowerFamily::TinyLargest,
    TPowerFamily::ZeroLargest,     TPowerFamily::Mixed,       TPowerFamily::Limits};
// clang-format on

// One word, no spaces: "tiny-largest".
std::string_view FamilyName(TPowerFamily family);

class TPowerCases {
public:
    explicit TPowerCases(uint64_t seed) : Random(seed) {}
    TPowerInput Next(TPowerFamily family);

private:
    int32_t Any32();
    int32_t Between(int32_t low, int32_t high);
    int32_t FactorZeroSpell();
    TPowerInput TinyLargest();

    std::mt19937_64 Random;
};

// A value of the 64-bit-significand format, Significand × 2^Exponent, negated when
// Negative: the input of the one rounding to double that ends each power.
struct TExtendedValue {
    uint64_t Significand;
    int Exponent;
    bool Negative;
};

// Normalised significands whose eleven dropped bits are an exact tie, just below or
// just above one, or anything; mostly ordinary exponents, every tenth in and around
// the subnormal range of double.
TExtendedValue NextRoundingCase(std::mt19937_64& random, int k);

// Field texts: every accepted form of random values, the texts at the range's edges,
// and these with a byte inserted, dropped or replaced, most of which are rejected.
class TTextCases {
public:
    explicit TTextCases(uint64_t seed) : Random(seed) {}
    // The k-th text: accepted, an accepted one or an edge mutated, or noise, in turn.
    std::string Next(int k);

private:
    int32_t Value();
    std::string Accepted();
    std::string Edge();
    char Byte();
    std::string Mutated(std::string text);
    std::string Noise();

    std::mt19937_64 Random;
};
