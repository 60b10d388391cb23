/*
 * Turns field text into 32-bit integers and integers back into text. FieldTextToInt skips the
 * leading spaces, picks the decimal or hexadecimal reader from the next one or two characters, and
 * hands it the position just past any sign or prefix. Both readers also receive the whole text, so
 * that Reject can quote it with its spaces and prefix. Writing shares one template for both
 * widths.
 */
#include "FieldText.h"

#include "Errors.h"

namespace {

[[noreturn]] void Reject(std::string_view text)
{
    throw EConvertError(NotAnIntegerMessage(text));
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The magnitude is accumulated unsigned; checking "greater than 214748364" before each
// digit keeps it below 2^32, and the sign decides the final bound. So "2147483648" is
// rejected and "-2147483648" accepted, and no value wraps.
int32_t ReadDecimal(std::string_view text, size_t position, bool negative)
{
    if (position == text.size())
        Reject(text);
    uint32_t magnitude = 0;
    for (; position < text.size(); ++position) {
        const char c = text[position];
        if (c < '0' || c > '9')
            Reject(text);
        // At 214748364 itself one more digit still fits: a final 9 gives 2147483649, which the
        // bounds after the loop reject.
        if (magnitude > 214748364u)
            Reject(text);
        magnitude = magnitude * 10u + static_cast<uint32_t>(c - '0');
    }
    if (negative) {
        if (magnitude > 2147483648u)
            Reject(text);
        return static_cast<int32_t>(0u - magnitude);
    }
    if (magnitude > 2147483647u)
        Reject(text);
    return static_cast<int32_t>(magnitude);
}

// At most eight significant digits; the 32 bits are then read as two's complement.
int32_t ReadHexadecimal(std::string_view text, size_t position)
{
    if (position == text.size())
        Reject(text);
    uint32_t value = 0;
    for (; position < text.size(); ++position) {
        const int digit = HexDigitValue(text[position]);
        if (digit < 0)
            Reject(text);
        // Above 0x0FFFFFFF the top four bits are in use and the shift would lose them. Leading
        // zeros do not count: "$000000001" is 1.
        if (value > 0x0FFFFFFFu)
            Reject(text);
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    return static_cast<int32_t>(value);
}

template <class TUnsigned, class TSigned>
std::string WriteDecimal(TSigned value)
{
    // Negating in the unsigned type keeps the most negative value exact.
    TUnsigned magnitude = static_cast<TUnsigned>(value);
    if (value < 0)
        magnitude = TUnsigned(0) - magnitude;
    char digits[24];
    char* end = digits + sizeof digits;
    char* first = end;
    // Digits come out lowest first, so they are written backwards from the end; testing after the
    // first digit makes 0 give "0".
    do {
        *--first = static_cast<char>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);
    if (value < 0)
        *--first = '-';
    return std::string(first, end);
}

} // namespace

std::string NotAnIntegerMessage(std::string_view text)
{
    std::string message;
    message.reserve(text.size() + 48);
    message += '\'';
    message += text;
    message += "' n'est pas une valeur entière correcte";
    return message;
}

int32_t FieldTextToInt(std::string_view text)
{
    size_t position = 0;
    while (position < text.size() && text[position] == ' ')
        ++position;
    if (position == text.size())
        Reject(text);

    const char first = text[position];
    if (first == '-' || first == '+')
        return ReadDecimal(text, position + 1, first == '-');
    if (first == '$' || first == 'x' || first == 'X')
        return ReadHexadecimal(text, position + 1);
    // Must come before the decimal reader, which would reject the "x". A lone "0" falls through
    // and reads as zero.
    if (first == '0' && position + 1 < text.size() && (text[position + 1] == 'x' || text[position + 1] == 'X'))
        return ReadHexadecimal(text, position + 2);
    return ReadDecimal(text, position, false);
}

std::string IntToFieldText(int32_t value)
{
    return WriteDecimal<uint32_t>(value);
}

std::string IntToFieldText(int64_t value)
{
    return WriteDecimal<uint64_t>(value);
}
