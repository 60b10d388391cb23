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
// The lines, one case each, are described in VectorLines.h.
#include "ExtendedFormat.h"
#include "PowerCases.h"
#include "VectorLines.h"

#include <bit>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

// The start of a file's first line; Load refuses a file that begins otherwise.
constexpr std::string_view Magic = "puissance-core-vectors 1";

constexpr int PowerCasesPerFamily = 30000;
constexpr int RoundingCases = 20000;
constexpr int ReadTextCases = 60000;
constexpr int WrittenCases = 10000;

// Decided at compile time by the type TExtended stands for in this build.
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

// ---- writing ----

int Write(const std::string& path)
{
    // Binary, so that a line ends in a single "\n" on every platform and the files compare byte
    // for byte.
    std::ofstream out(path, std::ios::binary);
    out << Magic << ' ' << Carrier() << ' ' << Processor() << ' ' << ByteOrder() << '\n';
    size_t count = 0;
    // Every case goes through here, so the count on the end line matches the lines written.
    const auto emit = [&](const std::string& line) {
        out << line << '\n';
        ++count;
    };

    // Fixed seeds make each run write the same inputs. Each kind of case has a generator of its
    // own, so changing the number of cases of one kind leaves the inputs of the others alone.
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
    // Besides the extremes, the first values on either side that no longer fit in 32 bits.
    const int64_t edges64[] = {INT64_MIN, INT64_MIN + 1, int64_t(INT32_MIN) - 1, -1, 0, 1, int64_t(INT32_MAX) + 1,
                               INT64_MAX};
    for (const int32_t value : edges32)
        emit(WrittenLine(value));
    for (const int64_t value : edges64)
        emit(WrittenLine(value));
    for (int k = 0; k < WrittenCases; ++k) {
        // Every length of digits: a random value shifted right by a random amount.
        const uint64_t bits = random();
        // The shift is made on the signed value, so the sign is kept: a negative value shifted by
        // 31 ends at -1, a positive one at 0. The shift amount is a further draw from the same
        // generator, so adding or removing a draw changes all later values.
        emit(WrittenLine(static_cast<int32_t>(static_cast<uint32_t>(bits)) >> (random() % 32)));
        emit(WrittenLine(static_cast<int64_t>(bits) >> (random() % 64)));
    }

    out << "end " << count << '\n';
    // Closed before the test, so that a failure to flush the last lines is noticed too.
    out.close();
    if (!out) {
        std::cerr << "core_vectors: cannot write " << path << '\n';
        return 2;
    }
    std::cout << "wrote " << count << " cases to " << path << " (" << Carrier() << ", " << Processor() << ")\n";
    return 0;
}

// ---- reading back ----

// What the file's expected results reach; a file that misses a path proves little.
struct TCoverage {
    // std::less<> allows a lookup by string_view without building a string.
    std::map<std::string, size_t, std::less<>> Families;
    size_t PowerOk = 0, InvalidOp = 0, ZeroDivide = 0, FailedAfterTerre = 0;
    size_t Rounding = 0, Accepted = 0, Rejected = 0, Written32 = 0, Written64 = 0;

    // Sorts a line by its first word: P for a calculation, D for a rounding, T for a text that was
    // read, W and L for written 32-bit and 64-bit integers. It is given the expected line, so the
    // totals describe the file and not this build's results.
    void Count(std::string_view line)
    {
        const std::vector<std::string_view> t = Split(line);
        if (t[0] == "P" && t.size() > 1) {
            ++Families[std::string(t[1])];
            // The outcome follows the last " ; " of the line; 3 is the length of that separator.
            const size_t outcome = line.rfind(" ; ");
            const std::vector<std::string_view> o = Split(line.substr(outcome + 3));
            // A comparison adds 1 when it holds and 0 otherwise.
            PowerOk += o[0] == "ok";
            InvalidOp += o[0] == "invalid-operation";
            ZeroDivide += o[0] == "zero-divide";
            // The second word of a failed outcome decides: "zero-divide Terre" counts as a
            // division by zero but not here, while any other second word counts in both.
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
        // The count is added to the name: with `least` at 100 and 42 cases, the entry reads
        // "divisions by zero (42)".
        const auto need = [&](size_t count, std::string name) {
            if (count < least)
                missing.push_back(std::move(name) + " (" + std::to_string(count) + ")");
        };
        for (const TPowerFamily family : AllPowerFamilies) {
            const auto found = Families.find(FamilyName(family));
            // A family that never occurs has no entry in the map; it counts as 0, so that it is
            // still named.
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

// Header holds the words after the magic text, in the order Write puts them: carrier, processor,
// byte order. DeclaredCount stays empty when the file has no end line, which is how Check
// recognises a file that was cut off.
struct TVectorFile {
    std::vector<std::string> Header;
    std::vector<std::string> Lines;
    std::optional<size_t> DeclaredCount;
};

// An empty result means that the reason has been printed already; the callers only turn it into
// exit code 2.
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
            // Whatever follows the end line is not read.
            break;
        }
        file.Lines.push_back(line);
    }
    return file;
}

// Recomputes every line and compares it as text. Problems with the file itself (another writer, a
// wrong count, thin coverage) are printed and make the check fail, but do not stop it, so that one
// run shows everything. Gives 0 when all is well, 1 when something differs or is lacking, and 2
// when the file cannot be loaded.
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
    // An empty DeclaredCount is unequal to any number, so a missing end line is reported here as
    // well.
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
        // The line carries its own inputs, so no random generator is needed here. A malformed line
        // gives no result, which never equals the expected text and so counts as a difference.
        const std::optional<std::string> got = Recompute(expected);
        // Counted before the comparison, so that lines that agree are covered too.
        coverage.Count(expected);
        if (got == expected)
            continue;
        // Every difference is counted, but only the first ten are printed and remembered. Case
        // numbers start at 1.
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
    // A file whose lines all agree still fails when it has fewer than 100 cases of some kind.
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
        // The dots show that the list is shortened: with 12 differences, ten numbers are followed
        // by " ...".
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
    // Only lines that start with "P " and can be parsed are timed; the others are passed over
    // without a message.
    for (const std::string& line : file->Lines)
        if (line.compare(0, 2, "P ") == 0)
            if (const auto c = ParsePower(Split(line)))
                inputs.push_back(c->In);
    // Without inputs the loop below would calculate nothing, and the time for each calculation
    // would be a division by zero.
    if (inputs.empty())
        return 2;
    const auto time = [&](std::string_view name, TPowerResult (*compute)(const TPowerInput&)) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        // The results are added up and one bit of the sum is printed, so that the compiler cannot
        // drop the calculations as unused.
        int64_t sink = 0;
        size_t calculations = 0;
        // The clock is read only between full passes over the inputs, so that reading it hardly
        // weighs on the result. At least one pass is made, and the last may run past two seconds,
        // which is why the elapsed time is measured again afterwards.
        do {
            for (const TPowerInput& in : inputs)
                sink += compute(in).ShownPower[0];
            calculations += inputs.size();
        } while (Clock::now() - start < std::chrono::seconds(2));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::cout << name << " type on " << Processor() << ": " << calculations << " calculations in " << seconds
                  << " s, " << seconds / static_cast<double>(calculations) * 1e6 << " us each (" << (sink & 1) << ")\n";
    };
    time("software", ComputePowerSoft);
#if PUISSANCE_HAS_NATIVE_EXTENDED
    // Present only in builds that have the native type; the software type is timed in every build,
    // so there the two can be compared on the same inputs.
    time("x87", ComputePowerNative);
#endif
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The program's own name is left out, so args[0] is the command. The vector lives until main
    // returns, which keeps the view of args[3] valid during Check.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "write")
        return Write(args[1]);
    if (args.size() == 2 && args[0] == "check")
        return Check(args[1], std::nullopt);
    if (args.size() == 4 && args[0] == "check" && args[2] == "--written-with")
        return Check(args[1], args[3]);
    if (args.size() == 2 && args[0] == "bench")
        return Bench(args[1]);
    // Reached by any other command or number of arguments; the code is 2, as for a file that
    // cannot be used, so that 1 is left to a check that failed.
    std::cerr << "usage: core_vectors write FILE | check FILE [--written-with x87|software] | bench FILE\n";
    return 2;
}
