// Test vectors for the core, one case a line in plain text, so that a build on one
// processor can be held to the results of another, case for case.
//
//   core_vectors write FILE                 computes every case with this build, writes FILE
//   core_vectors check FILE [--written-with CARRIER]
//                                           computes each case of FILE again and compares
//                                           the whole line: the same bits, the same messages,
//                                           the same failures
//   core_vectors bench FILE                 times the calculation over FILE's power cases
//
// CARRIER is "x87" or "software", the extended type of the build that wrote the file.
// Lines (texts and messages in double quotes, every byte outside "!".."~" and the
// backslash written \xHH, the backslash \\; doubles as the hexadecimal of their bits):
//   P family sag int spell×6 = rank power×6 largest shown×6 ; percent:gauge… ; outcome
//       outcome: "ok", or the failure, the element it stopped at and its message
//   D significand exponent sign = double     one rounding from the extended format
//   T "text" = value | T "text" ! "message"  reading an integer field text
//   W value "text" | L value "text"          writing a 32-bit or a 64-bit integer
#include "Errors.h"
#include "ExtendedFormat.h"
#include "FieldText.h"
#include "PowerCases.h"

#include <array>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

constexpr std::string_view Magic = "puissance-core-vectors 1";

constexpr int PowerCasesPerFamily = 30000;
constexpr int RoundingCases = 20000;
constexpr int ReadTextCases = 60000;
constexpr int WrittenCases = 10000;

std::string_view Carrier()
{
    return std::is_same_v<TExtended, TSoftExtended> ? "software" : "x87";
}

std::string_view Processor()
{
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__i386__)
    return "i386";
#elif defined(__aarch64__)
    return "aarch64";
#elif defined(__s390x__)
    return "s390x";
#else
    return "other";
#endif
}

std::string_view ByteOrder()
{
    return std::endian::native == std::endian::big ? "big-endian" : "little-endian";
}

std::string Quote(std::string_view bytes)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (const char c : bytes) {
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

std::string Bits(double value)
{
    // Copied rather than std::bit_cast, which the libc++ of the WebAssembly build lacks.
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char text[17];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(bits));
    return text;
}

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

std::string_view ElementName(TElement element)
{
    static constexpr std::array<std::string_view, ElementCount> Names = {"Terre", "Feu",     "Air",
                                                                         "Eau",   "Lumiere", "Necro"};
    return Names[Index(element)];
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
    const size_t done = r.Failure == TFailure::None ? ElementCount : Index(r.FailedAt);
    for (size_t i = 0; i < done; ++i)
        line += ' ' + std::to_string(r.Percent[i]) + ':' + std::to_string(r.GaugePosition[i]);
    line += " ;";
    if (r.Failure == TFailure::None)
        return line + " ok";
    try {
        RaiseFailure(r);
        line += " unraised";
    } catch (const EInvalidOp& error) {
        line += " invalid-operation " + std::string(ElementName(r.FailedAt)) + ' ' + Quote(error.GetMessage());
    } catch (const EZeroDivide& error) {
        line += " zero-divide " + std::string(ElementName(r.FailedAt)) + ' ' + Quote(error.GetMessage());
    }
    return line;
}

double RoundToDouble(const TExtendedValue& value)
{
    using std::ldexp;
    TExtended extended = ldexp(TExtended(value.Significand), value.Exponent);
    if (value.Negative)
        extended = -extended;
    if constexpr (std::is_same_v<TExtended, TSoftExtended>)
        return ToDouble(extended);
    else
        return static_cast<double>(extended); // the x87 rounds to nearest here
}

std::string RoundingLine(const TExtendedValue& value)
{
    char text[64];
    std::snprintf(text, sizeof text, "D %016llX %d %c = ", static_cast<unsigned long long>(value.Significand),
                  value.Exponent, value.Negative ? '-' : '+');
    return text + Bits(RoundToDouble(value));
}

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

std::string WrittenLine(int64_t value)
{
    return "L " + std::to_string(value) + ' ' + Quote(IntToFieldText(value));
}

// ---- writing ----

// Field texts: every accepted form of random values, the texts at the range's edges,
// and these with a byte inserted, dropped or replaced, most of which are rejected.
class TTextCases {
public:
    explicit TTextCases(uint64_t seed) : Random(seed) {}

    std::string Next(int k)
    {
        switch (k % 4) {
        case 0: return Accepted();
        case 1: return Mutated(Accepted());
        case 2: return Mutated(Edge());
        default: return Noise();
        }
    }

private:
    int32_t Value()
    {
        switch (Random() % 4) {
        case 0: return static_cast<int32_t>(Random() % 2001) - 1000;
        case 1: return static_cast<int32_t>(Random() % 100) - 50 + (Random() % 2 ? INT32_MAX - 49 : INT32_MIN + 50);
        default: return static_cast<int32_t>(static_cast<uint32_t>(Random()));
        }
    }

    std::string Accepted()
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

    std::string Edge()
    {
        static constexpr const char* Edges[] = {
            "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967295", "4294967296",
            "$FFFFFFFF",  "$100000000", "$7FFFFFFF",   "$80000000",   "0x0",        "-0",
            "+0",         "0",          "",            " ",           "$",          "0x",
            "-",          "+",          "214748364",   "-214748364",  "99999999999", "xFFFFFFFF0"};
        return Edges[Random() % std::size(Edges)];
    }

    char Byte()
    {
        // Digits, prefixes, signs, spaces and what resembles them, bytes of UTF-8, and
        // the terminating zero byte too.
        static constexpr char Pool[] = "0123456789abcdefABCDEFgGxX$+- \t\n%.,'\"\\\x7F\x80\xA0\xC2\xC3\xA9\xFF";
        return Pool[Random() % sizeof Pool];
    }

    std::string Mutated(std::string text)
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

    std::string Noise()
    {
        std::string text;
        const size_t length = Random() % 13;
        for (size_t i = 0; i < length; ++i)
            text += Byte();
        return text;
    }

    std::mt19937_64 Random;
};

int Write(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << Magic << ' ' << Carrier() << ' ' << Processor() << ' ' << ByteOrder() << '\n';
    size_t count = 0;
    const auto emit = [&](const std::string& line) {
        out << line << '\n';
        ++count;
    };

    TPowerCases powers(20261215);
    for (int k = 0; k < PowerCasesPerFamily; ++k)
        for (const TPowerFamily family : AllPowerFamilies)
            emit(PowerLine(family, powers.Next(family)));

    std::mt19937_64 random(1215);
    for (int k = 0; k < RoundingCases; ++k)
        emit(RoundingLine(NextRoundingCase(random, k)));

    TTextCases texts(3112);
    for (int k = 0; k < ReadTextCases; ++k)
        emit(ReadLine(texts.Next(k)));

    const int32_t edges32[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX};
    const int64_t edges64[] = {INT64_MIN, INT64_MIN + 1, int64_t(INT32_MIN) - 1, -1, 0, 1, int64_t(INT32_MAX) + 1, INT64_MAX};
    for (const int32_t value : edges32)
        emit(WrittenLine(value));
    for (const int64_t value : edges64)
        emit(WrittenLine(value));
    for (int k = 0; k < WrittenCases; ++k) {
        // Every length of digits: a random value shifted right by a random amount.
        const uint64_t bits = random();
        emit(WrittenLine(static_cast<int32_t>(static_cast<uint32_t>(bits)) >> (random() % 32)));
        emit(WrittenLine(static_cast<int64_t>(bits) >> (random() % 64)));
    }

    out << "end " << count << '\n';
    out.close();
    if (!out) {
        std::cerr << "core_vectors: cannot write " << path << '\n';
        return 2;
    }
    std::cout << "wrote " << count << " cases to " << path << " (" << Carrier() << ", " << Processor() << ")\n";
    return 0;
}

// ---- reading back ----

std::optional<TPowerFamily> FamilyNamed(std::string_view name)
{
    for (const TPowerFamily family : AllPowerFamilies)
        if (FamilyName(family) == name)
            return family;
    return std::nullopt;
}

struct TPowerCase {
    TPowerFamily Family;
    TPowerInput In;
};

std::optional<TPowerCase> ParsePower(const std::vector<std::string_view>& t)
{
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

// The line this build computes for the inputs of `line`, or nothing if it is malformed.
std::optional<std::string> Recompute(std::string_view line)
{
    const std::vector<std::string_view> t = Split(line);
    if (t[0] == "P") {
        const auto c = ParsePower(t);
        if (!c)
            return std::nullopt;
        return PowerLine(c->Family, c->In);
    }
    if (t[0] == "D" && t.size() >= 4) {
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

// What the file's expected results reach; a file that misses a path proves little.
struct TCoverage {
    std::map<std::string, size_t, std::less<>> Families;
    size_t PowerOk = 0, InvalidOp = 0, ZeroDivide = 0, FailedAfterTerre = 0;
    size_t Rounding = 0, Accepted = 0, Rejected = 0, Written32 = 0, Written64 = 0;

    void Count(std::string_view line)
    {
        const std::vector<std::string_view> t = Split(line);
        if (t[0] == "P" && t.size() > 1) {
            ++Families[std::string(t[1])];
            const size_t outcome = line.rfind(" ; ");
            const std::vector<std::string_view> o = Split(line.substr(outcome + 3));
            PowerOk += o[0] == "ok";
            InvalidOp += o[0] == "invalid-operation";
            ZeroDivide += o[0] == "zero-divide";
            FailedAfterTerre += o[0] != "ok" && o.size() > 1 && o[1] != "Terre";
        }
        Rounding += t[0] == "D";
        Accepted += t[0] == "T" && t.size() > 2 && t[2] == "=";
        Rejected += t[0] == "T" && t.size() > 2 && t[2] == "!";
        Written32 += t[0] == "W";
        Written64 += t[0] == "L";
    }

    // Names each path reached fewer than `least` times.
    std::vector<std::string> Missing(size_t least) const
    {
        std::vector<std::string> missing;
        const auto need = [&](size_t count, std::string name) {
            if (count < least)
                missing.push_back(std::move(name) + " (" + std::to_string(count) + ")");
        };
        for (const TPowerFamily family : AllPowerFamilies) {
            const auto found = Families.find(FamilyName(family));
            need(found == Families.end() ? 0 : found->second, std::string(FamilyName(family)));
        }
        need(PowerOk, "calculations that succeed");
        need(InvalidOp, "invalid operations");
        need(ZeroDivide, "divisions by zero");
        need(FailedAfterTerre, "failures after Terre");
        need(Rounding, "roundings to double");
        need(Accepted, "accepted texts");
        need(Rejected, "rejected texts");
        need(Written32, "written 32-bit integers");
        need(Written64, "written 64-bit integers");
        return missing;
    }
};

struct TVectorFile {
    std::vector<std::string> Header;
    std::vector<std::string> Lines;
    std::optional<size_t> DeclaredCount;
};

std::optional<TVectorFile> Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "core_vectors: cannot read " << path << '\n';
        return std::nullopt;
    }
    TVectorFile file;
    std::string line;
    if (!std::getline(in, line) || line.compare(0, Magic.size(), Magic) != 0) {
        std::cerr << "core_vectors: " << path << " is not a vector file\n";
        return std::nullopt;
    }
    for (const std::string_view word : Split(std::string_view(line).substr(Magic.size() + 1)))
        file.Header.emplace_back(word);
    while (std::getline(in, line)) {
        if (line.compare(0, 4, "end ") == 0) {
            file.DeclaredCount = Number<size_t>(std::string_view(line).substr(4));
            break;
        }
        file.Lines.push_back(line);
    }
    return file;
}

int Check(const std::string& path, std::optional<std::string_view> writtenWith)
{
    const std::optional<TVectorFile> file = Load(path);
    if (!file)
        return 2;
    const std::string writer = file->Header.empty() ? "?" : file->Header[0];
    std::cout << "vectors written with the " << writer << " type on "
              << (file->Header.size() > 2 ? file->Header[1] + " (" + file->Header[2] + ")" : "?")
              << ", checked with the " << Carrier() << " type on " << Processor() << " (" << ByteOrder() << ")\n";
    bool fine = true;
    if (writtenWith && writer != *writtenWith) {
        std::cout << "the file was to be written with the " << *writtenWith << " type\n";
        fine = false;
    }
    if (file->DeclaredCount != file->Lines.size()) {
        std::cout << "the file is cut short: " << file->Lines.size() << " cases before its end line\n";
        fine = false;
    }

    TCoverage coverage;
    size_t differed = 0;
    constexpr size_t Shown = 10;
    std::vector<size_t> firstDiffering;
    for (size_t i = 0; i < file->Lines.size(); ++i) {
        const std::string& expected = file->Lines[i];
        const std::optional<std::string> got = Recompute(expected);
        coverage.Count(expected);
        if (got == expected)
            continue;
        if (++differed <= Shown) {
            firstDiffering.push_back(i + 1);
            std::cout << "case " << i + 1 << " differs\n  expected: " << expected
                      << "\n  got:      " << (got ? *got : "(malformed line)") << '\n';
        }
    }

    std::cout << "power:";
    for (const TPowerFamily family : AllPowerFamilies) {
        const auto found = coverage.Families.find(FamilyName(family));
        std::cout << ' ' << FamilyName(family) << ' ' << (found == coverage.Families.end() ? 0 : found->second);
    }
    std::cout << "\n  " << coverage.PowerOk << " succeed, " << coverage.InvalidOp << " invalid operations, "
              << coverage.ZeroDivide << " divisions by zero, " << coverage.FailedAfterTerre << " failing after Terre\n"
              << "rounding to double: " << coverage.Rounding << "\n"
              << "field texts: " << coverage.Accepted << " accepted, " << coverage.Rejected << " rejected, "
              << coverage.Written32 + coverage.Written64 << " written\n";
    for (const std::string& missing : coverage.Missing(100)) {
        std::cout << "too few " << missing << '\n';
        fine = false;
    }
    // One line that says it all: "4 of 5 cases: 1 agreed, 3 differed (cases 2 3 4)".
    std::cout << file->Lines.size();
    if (file->DeclaredCount != file->Lines.size())
        std::cout << " of " << (file->DeclaredCount ? std::to_string(*file->DeclaredCount) : "?");
    std::cout << " cases: " << file->Lines.size() - differed << " agreed, " << differed << " differed";
    if (differed != 0) {
        std::cout << " (cases";
        for (const size_t number : firstDiffering)
            std::cout << ' ' << number;
        std::cout << (differed > firstDiffering.size() ? " ...)" : ")");
    }
    std::cout << '\n';
    return fine && differed == 0 ? 0 : 1;
}

int Bench(const std::string& path)
{
    const std::optional<TVectorFile> file = Load(path);
    if (!file)
        return 2;
    std::vector<TPowerInput> inputs;
    for (const std::string& line : file->Lines)
        if (line.compare(0, 2, "P ") == 0)
            if (const auto c = ParsePower(Split(line)))
                inputs.push_back(c->In);
    if (inputs.empty())
        return 2;
    const auto time = [&](std::string_view name, TPowerResult (*compute)(const TPowerInput&)) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        int64_t sink = 0;
        size_t calculations = 0;
        do {
            for (const TPowerInput& in : inputs)
                sink += compute(in).ShownPower[0];
            calculations += inputs.size();
        } while (Clock::now() - start < std::chrono::seconds(2));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::cout << name << " type on " << Processor() << ": " << calculations << " calculations in " << seconds
                  << " s, " << seconds / static_cast<double>(calculations) * 1e6 << " us each (" << (sink & 1)
                  << ")\n";
    };
    time("software", ComputePowerSoft);
#if PUISSANCE_HAS_NATIVE_EXTENDED
    time("x87", ComputePowerNative);
#endif
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "write")
        return Write(args[1]);
    if (args.size() == 2 && args[0] == "check")
        return Check(args[1], std::nullopt);
    if (args.size() == 4 && args[0] == "check" && args[2] == "--written-with")
        return Check(args[1], args[3]);
    if (args.size() == 2 && args[0] == "bench")
        return Bench(args[1]);
    std::cerr << "usage: core_vectors write FILE | check FILE [--written-with x87|software] | bench FILE\n";
    return 2;
}
