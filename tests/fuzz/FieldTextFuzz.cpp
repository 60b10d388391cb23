// FieldTextToInt against a second reader written another way: the text is classified by
// a small grammar walk and the digits are read into a 128-bit number, then bounded, so
// that neither the early-rejection rule nor the unsigned wrap of the real reader is
// reused. Both must agree on the value, or on the error and its message.
#include "Errors.h"
#include "FieldText.h"
#include "WorkedExample.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

// GCC's and Clang's 128-bit integer, a language extension.
__extension__ typedef unsigned __int128 TUint128;

enum class TClass { Space, Sign, Dollar, LetterX, Zero, Decimal, HexLetter, Other };

TClass Classify(char c)
{
    switch (c) {
    case ' ': return TClass::Space;
    case '+':
    case '-': return TClass::Sign;
    case '$': return TClass::Dollar;
    case 'x':
    case 'X': return TClass::LetterX;
    case '0': return TClass::Zero;
    default: break;
    }
    if (c >= '1' && c <= '9')
        return TClass::Decimal;
    if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
        return TClass::HexLetter;
    return TClass::Other;
}

std::optional<int32_t> PlainRead(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && Classify(text[i]) == TClass::Space)
        ++i;
    bool negative = false;
    int base = 10;
    if (i < text.size() && Classify(text[i]) == TClass::Sign) {
        negative = text[i] == '-';
        ++i;
    } else if (i < text.size() && (Classify(text[i]) == TClass::Dollar || Classify(text[i]) == TClass::LetterX)) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && Classify(text[i]) == TClass::Zero && Classify(text[i + 1]) == TClass::LetterX) {
        base = 16;
        i += 2;
    }
    if (i == text.size())
        return std::nullopt; // no digit at all
    TUint128 value = 0;
    const TUint128 cap = TUint128{1} << 100; // far above any bound, no overflow
    for (; i < text.size(); ++i) {
        const TClass c = Classify(text[i]);
        int digit;
        if (c == TClass::Zero || c == TClass::Decimal)
            digit = text[i] - '0';
        else if (c == TClass::HexLetter && base == 16)
            digit = (text[i] | 0x20) - 'a' + 10;
        else
            return std::nullopt;
        value = value * base + digit;
        if (value > cap)
            value = cap;
    }
    if (base == 16) {
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
        return static_cast<int32_t>(static_cast<uint32_t>(value));
    }
    if (negative) {
        if (value > 2147483648u)
            return std::nullopt;
        return static_cast<int32_t>(-static_cast<int64_t>(value));
    }
    if (value > 2147483647u)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<int32_t> expected = PlainRead(text);
    try {
        const int32_t value = FieldTextToInt(text);
        if (!expected || *expected != value)
            std::abort();
        // A value read back from its plain writing is the same value.
        if (FieldTextToInt(IntToFieldText(value)) != value)
            std::abort();
    } catch (const EConvertError& error) {
        if (expected)
            std::abort();
        if (error.GetMessage() != ExpectedNotIntegerMessage(text))
            std::abort();
    }
    return 0;
}
