// Random sequences of user edits, emptyings and activations on the ten statistic fields.
// After each step: the colour invariant whenever all ten texts are integers, and the
// number of error reports against a count predicted from the texts before the step.
#include "FieldText.h"
#include "IntegerText.h"
#include "StatFields.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// clang-format off
const char* const Texts[] = {"", "0", "1", "7", "-1", "010", "$10", " 5", "5 ", "abc", "2147483647", "-2147483648",
                             "2147483648", "x", "0x", "+3", "-0", "9", "10"};
// clang-format on

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t reports = 0;
    TErrorReport report = [&reports](const std::string&) { ++reports; };
    TStatFields fields(report);
    BindStatRules(fields);
    bool activated = false;

    for (size_t k = 0; k + 1 < size; k += 2) {
        const uint8_t action = data[k];
        const uint8_t argument = data[k + 1];
        const TStat stat = AllStats[(action >> 1) % StatCount];
        TEntryField& pure = fields.Pure(stat);
        TEntryField& boosted = fields.Boosted(stat);
        size_t expected = 0;

        if (action % 16 == 15 && !activated) {
            // The one activation: a copy wherever the texts differ, each checked.
            activated = true;
            for (const TStat s : AllStats) {
                const std::string& p = fields.Pure(s).Text();
                if (fields.Boosted(s).Text() != p && !IsIntegerText(p))
                    ++expected;
            }
            const size_t before = reports;
            fields.CopyPureToBoosted();
            Check(reports - before == expected);
        } else {
            std::string text = Texts[argument % std::size(Texts)];
            if (argument >= 200) // a character added at the end, as a key press would
                text = ((action & 1) ? pure : boosted).Text() + static_cast<char>('0' + argument % 12);
            const size_t before = reports;
            if (action & 1) {
                if (!text.empty() && !IsIntegerText(text))
                    expected = (boosted.Text() != text ? 1 : 0) + 1;
                pure.UserChanged(text);
                Check(pure.Text() == (text.empty() ? "0" : text));
                Check(boosted.Text() == pure.Text());
            } else {
                const bool pureValid = IsIntegerText(pure.Text());
                if (text.empty())
                    expected = pureValid ? 0 : 2;
                else
                    expected = !IsIntegerText(text) || !pureValid ? 1 : 0;
                boosted.UserChanged(text);
                Check(boosted.Text() == (text.empty() ? "0" : text));
            }
            Check(reports - before == expected);
        }

        for (const TStat s : AllStats) {
            Check(!fields.Pure(s).Text().empty());
            Check(fields.Pure(s).FontColor() == clWindowText);
        }
        bool allIntegers = true;
        for (const TStat s : AllStats)
            allIntegers =
                allIntegers && IsIntegerText(fields.Pure(s).Text()) && IsIntegerText(fields.Boosted(s).Text());
        if (allIntegers) {
            for (const TStat s : AllStats) {
                const bool greater = FieldTextToInt(fields.Boosted(s).Text()) > FieldTextToInt(fields.Pure(s).Text());
                Check(fields.Boosted(s).FontColor() == (greater ? clGreen : clWindowText));
            }
        }
    }
    return 0;
}
