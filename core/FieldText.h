#pragma once
// Integer field text: the only way a number enters or leaves an entry field.
// Reading accepts exactly the forms below and nothing else; it never looks at the
// locale and never trims. Writing gives plain decimal digits.

#include <cstdint>
#include <string>
#include <string_view>

// Reads `text` as a 32-bit signed integer:
//   - any number of leading spaces (code 32 only; a tab is an error),
//   - then either an optional "+"/"-" and decimal digits, bounded to
//     -2147483648..2147483647 (no wrap-around),
//   - or a "$", "x", "X", "0x" or "0X" prefix and hexadecimal digits up to FFFFFFFF,
//     read as two's complement ("$FFFFFFFF" is -1); no sign before a prefix,
//   - and nothing after the digits, not even a space.
// On failure throws EConvertError with the message
//   '<text>' n'est pas une valeur entière correcte
// quoting the whole text unchanged (a "%" in it is copied as is).
int32_t FieldTextToInt(std::string_view text);

// Decimal digits with a leading "-" for negative values; never fails.
std::string IntToFieldText(int32_t value);
std::string IntToFieldText(int64_t value);

// The message FieldTextToInt raises for `text`.
std::string NotAnIntegerMessage(std::string_view text);
