#pragma once
// One case of the core's test vectors as a line of plain text: the line this build
// computes for given inputs, and the inputs read back from a line, so that the line can
// be computed again and compared whole (CoreVectors.cpp writes and checks the files).
//
// Lines (texts and messages in double quotes, every byte outside "!".."~" and the
// backslash written \xHH, the backslash \\; doubles as the hexadecimal of their bits):
//   P family sag int spell×6 = rank power×6 largest shown×6 ; percent:gauge… ; outcome
//       outcome: "ok", or the failure, the element it stopped at and its message
//   D significand exponent sign = double     one rounding from the extended format
//   T "text" = value | T "text" ! "message"  reading an integer field text
//   W value "text" | L value "text"          writing a 32-bit or a 64-bit integer

#include "ElementalPower.h"
#include "PowerCases.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// ---- the codec ----

// `bytes` in double quotes, written as the lines write texts.
std::string Quote(std::string_view bytes);
// The bytes of a quoted token, or nothing if it is not one.
std::optional<std::string> Unquote(std::string_view token);
// A double as the sixteen hexadecimal digits of its bits.
std::string Bits(double value);
// The tokens of a line, between single spaces.
std::vector<std::string_view> Split(std::string_view line);

// A whole token as a number in `base`, or nothing.
template <class T>
std::optional<T> Number(std::string_view token, int base = 10)
{
    T value{};
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value, base);
    if (error != std::errc() || end != token.data() + token.size())
        return std::nullopt;
    return value;
}

// ---- the lines, computed by this build ----

std::string PowerLine(TPowerFamily family, const TPowerInput& in);
std::string RoundingLine(const TExtendedValue& value);
std::string ReadLine(std::string_view text);
std::string WrittenLine(int32_t value);
std::string WrittenLine(int64_t value);

// ---- read back ----

struct TPowerCase {
    TPowerFamily Family;
    TPowerInput In;
};

// The inputs of a "P" line, split into its tokens, or nothing if it is malformed.
std::optional<TPowerCase> ParsePower(const std::vector<std::string_view>& tokens);
// The line this build computes for the inputs of `line`, or nothing if it is malformed.
std::optional<std::string> Recompute(std::string_view line);
