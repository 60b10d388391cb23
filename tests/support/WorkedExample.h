#pragma once
// What the tests share: the worked example that they all calculate (boosted Sag 420 and
// Int 180, spell powers 12, 0, 25, 8, 0 and 3 in window order) with the results it must
// give, and the message of a field text that holds no integer.

#include "ElementalPower.h"

#include <cstdint>
#include <string>

struct TWorkedExample {
    int32_t BoostedSag;
    int32_t BoostedInt;
    TPerElement<int32_t> SpellPower; // window order
    int32_t Rank;
    TPerElement<double> Power; // the decimals stand for the nearest doubles
    double Largest;
    TPerElement<int32_t> GaugePosition; // the gauges' positions
    TPerElement<int64_t> ShownPower;    // the power fields' numbers
};

// clang-format off
inline constexpr TWorkedExample WorkedExample = {
    420, 180, {12, 0, 25, 8, 0, 3}, 3, {408.6, 184.8, 447.6, 288, 415.2, 202.8}, 447.6,
    {91, 41, 100, 64, 93, 45},      {409, 185, 448, 288, 415, 203},
};
// clang-format on

// The error's message for `text`, quoted whole as the user typed it.
inline std::string ExpectedNotIntegerMessage(const std::string& text)
{
    return "'" + text + "' n'est pas une valeur entière correcte";
}

// The same message as the error box shows it, with its full stop.
inline std::string NotIntegerBoxText(const std::string& text)
{
    return ExpectedNotIntegerMessage(text) + ".";
}
