/*
 * Turns inputs and their computed results into single text lines, and recomputes such a line from
 * the inputs written in it. A leading letter picks the kind, the inputs come next and the results
 * last, so Recompute can split a line at its spaces, parse the first tokens, ignore the old
 * results and hand the inputs to the same writer again. This needs inputs without bare spaces,
 * which Quote ensures for texts.
 */
#include "VectorLines.h"

#include "Errors.h"
#include "ExtendedFormat.h"
#include "FieldText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace {

std::string_view ElementName(TElement element)
{
    // The names stand in the order of Index, so the two must change together.
    static constexpr std::array<std::string_view, ElementCount> Names = {"Terre", "Feu",     "Air",
                                                                         "Eau",   "Lumiere", "Necro"};
    return Names[Index(element)];
}

double RoundToDouble(const TExtendedValue& value)
{
    using std::ldexp;
    // The call is unqualified so that it finds std::ldexp for a built-in type and, by
    // argument-dependent lookup, the overload that belongs to a class type.
    TExtended extended = ldexp(TExtended(value.Significand), value.Exponent);
    if (value.Negative)
        extended = -extended;
    if constexpr (std::is_same_v<TExtended, TSoftExtended>)
        return ToDouble(extended);
    else
        return static_cast<double>(extended); // the x87 rounds to nearest here
}

std::optional<TPowerFamily> FamilyNamed(std::string_view name)
{
    // Compares with FamilyName itself, so there is no second list of names to keep in step.
    for (const TPowerFamily family : AllPowerFamilies)
        if (FamilyName(family) == name)
            return family;
    return std::nullopt;
}

} // namespace

// Keeps visible ASCII and writes other bytes, the space and the double quote as \x and two hex
// digits, so the result is one token for Split and has no bare quote inside. A dollar sign, a
// space and an A become "$\x20A".
std::string Quote(std::string_view bytes)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (const char c : bytes) {
        // A plain char may be signed; without this, a byte such as 0xC2 could be negative and give
        // a wrong index into Hex.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte > ' ' && byte <= '~' && byte != '"') {
            out += c;
        } else {
            out += "\\x";
            out += Hex[byte >> 4];
            out += Hex[byte & 15];
        }
    }
    return out + '"';
}

std::optional<std::string> Unquote(std::string_view token)
{
    // The size test rejects a lone quote, which would otherwise serve as both the opening and the
    // closing one.
    if (token.size() < 2 || token.front() != '"' || token.back() != '"')
        return std::nullopt;
    token = token.substr(1, token.size() - 2);
    std::string out;
    for (size_t i = 0; i < token.size(); ++i) {
        if (token[i] != '\\') {
            out += token[i];
        } else if (i + 1 < token.size() && token[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (i + 3 < token.size() && token[i + 1] == 'x') {
            unsigned value = 0;
            const char* first = token.data() + i + 2;
            // Both digits must be consumed: for \x4G the parse stops after the 4, and the token is
            // refused.
            if (std::from_chars(first, first + 2, value, 16).ptr != first + 2)
                return std::nullopt;
            out += static_cast<char>(value);
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Sixteen hex digits show the exact double, so even a difference in the last place or in the sign
// of zero is visible. 1.0 gives 3FF0000000000000.
std::string Bits(double value)
{
    char text[17];
    // Copied rather than std::bit_cast, which the libc++ of the WebAssembly build lacks.
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(bits));
    return text;
}

// Each single space separates, so two in a row give an empty token, and an empty line gives one
// empty token; the result is never empty. The tokens are views into the line, which must outlive
// them.
std::vector<std::string_view> Split(std::string_view line)
{
    std::vector<std::string_view> tokens;
    size_t start = 0;
    while (start <= line.size()) {
        const size_t end = std::min(line.find(' ', start), line.size());
        tokens.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return tokens;
}

std::string PowerLine(TPowerFamily family, const TPowerInput& in)
{
    const TPowerResult r = ComputePower(in);
    std::string line = "P ";
    line += FamilyName(family);
    line += ' ' + std::to_string(in.BoostedSag) + ' ' + std::to_string(in.BoostedInt);
    for (const int32_t spell : in.SpellPower)
        line += ' ' + std::to_string(spell);
    line += " = " + std::to_string(r.Rank);
    for (const double power : r.Power)
        line += ' ' + Bits(power);
    line += ' ' + Bits(r.Largest);
    for (const int64_t shown : r.ShownPower)
        line += ' ' + std::to_string(shown);
    line += " ;";
    // After a failure, only the elements before the failing one are written: with FailedAt at
    // index 1, a single pair.
    const size_t done = r.Failure == TFailure::None ? ElementCount : Index(r.FailedAt);
    for (size_t i = 0; i < done; ++i)
        line += ' ' + std::to_string(r.Percent[i]) + ':' + std::to_string(r.GaugePosition[i]);
    line += " ;";
    if (r.Failure == TFailure::None)
        return line + " ok";
    try {
        // Raises the recorded failure to capture its message; if nothing is thrown, the line says
        // "unraised".
        RaiseFailure(r);
        line += " unraised";
    } catch (const EInvalidOp& error) {
        line += " invalid-operation " + std::string(ElementName(r.FailedAt)) + ' ' + Quote(error.GetMessage());
    } catch (const EZeroDivide& error) {
        line += " zero-divide " + std::string(ElementName(r.FailedAt)) + ' ' + Quote(error.GetMessage());
    }
    return line;
}

std::string RoundingLine(const TExtendedValue& value)
{
    char text[64];
    std::snprintf(text, sizeof text, "D %016llX %d %c = ", static_cast<unsigned long long>(value.Significand),
                  value.Exponent, value.Negative ? '-' : '+');
    return text + Bits(RoundToDouble(value));
}

// An equals sign introduces the value read and an exclamation mark the conversion error, so a
// rejected text is a result like any other.
std::string ReadLine(std::string_view text)
{
    std::string line = "T " + Quote(text);
    try {
        return line + " = " + std::to_string(FieldTextToInt(text));
    } catch (const EConvertError& error) {
        return line + " ! " + Quote(error.GetMessage());
    }
}

std::string WrittenLine(int32_t value)
{
    return "W " + std::to_string(value) + ' ' + Quote(IntToFieldText(value));
}

// The letter differs from the 32-bit overload's so that Recompute knows which width to parse.
std::string WrittenLine(int64_t value)
{
    return "L " + std::to_string(value) + ' ' + Quote(IntToFieldText(value));
}

std::optional<TPowerCase> ParsePower(const std::vector<std::string_view>& t)
{
    // The letter, the family and eight numbers make ten tokens; the eleventh is the equals sign in
    // a line written by PowerLine, and its content is not checked.
    if (t.size() < 11)
        return std::nullopt;
    const auto family = FamilyNamed(t[1]);
    std::array<std::optional<int32_t>, 8> values;
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = Number<int32_t>(t[2 + i]);
    if (!family)
        return std::nullopt;
    for (const auto& value : values)
        if (!value)
            return std::nullopt;
    TPowerCase c{*family, {}};
    c.In.BoostedSag = *values[0];
    c.In.BoostedInt = *values[1];
    for (size_t i = 0; i < ElementCount; ++i)
        c.In.SpellPower[i] = *values[2 + i];
    return c;
}

std::optional<std::string> Recompute(std::string_view line)
{
    const std::vector<std::string_view> t = Split(line);
    // Split returns at least one token, so t[0] exists even for an empty line.
    if (t[0] == "P") {
        const auto c = ParsePower(t);
        if (!c)
            return std::nullopt;
        return PowerLine(c->Family, c->In);
    }
    if (t[0] == "D" && t.size() >= 4) {
        // Parsed in base 16, as RoundingLine writes the significand in hex but the exponent in
        // decimal.
        const auto significand = Number<uint64_t>(t[1], 16);
        const auto exponent = Number<int>(t[2]);
        if (!significand || !exponent || (t[3] != "+" && t[3] != "-"))
            return std::nullopt;
        return RoundingLine({*significand, *exponent, t[3] == "-"});
    }
    if (t[0] == "T" && t.size() >= 2) {
        const auto text = Unquote(t[1]);
        if (!text)
            return std::nullopt;
        return ReadLine(*text);
    }
    if (t[0] == "W" && t.size() >= 2) {
        const auto value = Number<int32_t>(t[1]);
        if (!value)
            return std::nullopt;
        return WrittenLine(*value);
    }
    if (t[0] == "L" && t.size() >= 2) {
        const auto value = Number<int64_t>(t[1]);
        if (!value)
            return std::nullopt;
        return WrittenLine(*value);
    }
    return std::nullopt;
}
