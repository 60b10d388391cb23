/*
 * Draws the soak run's random numbers and texts from one engine. Every draw goes through Pick and
 * advances that engine, so a seed repeats a run only while the calls keep their order. Typed and
 * pasted texts are a weighted choice between IntegerText and Characters. EnvironmentNumber stands
 * apart and touches no random state.
 */
#include "SoakRandom.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>

uint64_t EnvironmentNumber(const char* name, uint64_t fallback)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return fallback;
    char* end = nullptr;
    // strtoull sets errno on overflow but never clears it, so an old error would look like a new
    // one.
    errno = 0;
    const unsigned long long number = std::strtoull(value, &end, 10);
    // "12x" stops at the x; "-1" would otherwise be wrapped to a huge unsigned number.
    if (*end != '\0' || errno != 0 || *value == '-') {
        std::cerr << name << "=" << value << " is no number; using " << fallback << '\n';
        return fallback;
    }
    return number;
}

int TSoakRandom::Pick(int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(FEngine);
}

bool TSoakRandom::Chance(int percent)
{
    return Pick(0, 99) < percent;
}

std::string TSoakRandom::IntegerText(TRoleKind kind)
{
    int64_t value;
    if (Chance(3)) {
        const int64_t edges[] = {2147483647, -2147483647 - 1, 2147483648, -2147483649LL, 4294967295};
        value = edges[Pick(0, 4)];
    } else if (kind == TRoleKind::Pure || kind == TRoleKind::Boosted) {
        value = Chance(8) ? Pick(-50, 0) : Pick(0, 2500);
    } else if (kind == TRoleKind::Spell) {
        value = Pick(-100, 300);
    } else {
        value = Pick(-1000, 5000);
    }
    // Of twenty forms, 0 to 13 are plain decimal and 16 to 19 hexadecimal.
    const int form = Pick(0, 19);
    if (form <= 13)
        return std::to_string(value);
    if (form == 14)
        return (value >= 0 ? "+" : "") + std::to_string(value);
    if (form == 15)
        return std::string(Pick(1, 2), ' ') + std::to_string(value);
    // Hexadecimal: the two's complement of the low 32 bits.
    const char* prefixes[] = {"$", "x", "X", "0x", "0X"};
    char digits[16];
    // At most eight digits: -1 gives FFFFFFFF, and -2147483649 loses its high bits and gives
    // 7FFFFFFF.
    std::snprintf(digits, sizeof digits, Chance(50) ? "%X" : "%x", static_cast<unsigned>(static_cast<uint32_t>(value)));
    return prefixes[Pick(0, 4)] + std::string(digits);
}

std::string TSoakRandom::Characters(int length)
{
    // The digits appear twice, so 20 of the 33 characters are digits.
    static const std::string alphabet = "01234567890123456789-+$xX abfAFgz";
    std::string text;
    for (int i = 0; i < length; ++i)
        text += alphabet[static_cast<size_t>(Pick(0, static_cast<int>(alphabet.size()) - 1))];
    return text;
}

std::string TSoakRandom::TypedText(TRoleKind kind)
{
    const int form = Pick(0, 99);
    if (form < 4)
        return {};
    if (form < 70)
        return IntegerText(kind);
    return Characters(Pick(1, 5));
}

std::string TSoakRandom::PastedText(TRoleKind kind)
{
    return Chance(80) ? IntegerText(kind) : Characters(Pick(1, 8));
}
