// "Calculer" against fields that record every call: the order of its reads and writes,
// and where it stops at the first error, keeping what it wrote before.
#include "Calculer.h"
#include "Errors.h"
#include "WorkedExample.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using TLog = std::vector<std::string>;

std::string Name(TRole role)
{
    return FindControl(MainControls(), role)->Name;
}

// One call, as the recording fields log it.
std::string Read(TRole field)
{
    return "read " + Name(field);
}

std::string Write(TRole field, const std::string& text)
{
    return "write " + Name(field) + " " + text;
}

std::string Gauge(TElement gauge, int32_t progress)
{
    return "gauge " + Name(GaugeRole(gauge)) + " " + std::to_string(progress);
}

// Fields that hold texts by role and log every read and write, in order.
class TRecordingFields : public TCalculerFields {
public:
    std::string FieldText(TRole field) const override
    {
        FLog.push_back(Read(field));
        const auto text = FTexts.find(Name(field));
        return text == FTexts.end() ? std::string() : text->second;
    }

    void SetFieldText(TRole field, const std::string& text) override
    {
        FLog.push_back(Write(field, text));
        FTexts[Name(field)] = text;
    }

    void SetProgress(TElement gauge, int32_t progress) override { FLog.push_back(Gauge(gauge, progress)); }

    void Set(TRole field, const std::string& text) { FTexts[Name(field)] = text; }
    const TLog& Log() const { return FLog; }

private:
    std::map<std::string, std::string> FTexts;
    mutable TLog FLog;
};

// The error Calculer raised, as "<type>: <message>"; empty when it raised none.
std::string Raised(TCalculerFields& fields)
{
    try {
        Calculer(fields);
    } catch (const EConvertError& error) {
        return "EConvertError: " + error.GetMessage();
    } catch (const EInvalidOp& error) {
        return "EInvalidOp: " + error.GetMessage();
    } catch (const EZeroDivide& error) {
        return "EZeroDivide: " + error.GetMessage();
    }
    return {};
}

// The order in which the spell fields must be read, and the window order of the gauges
// and power fields, stated here rather than taken from the code under test.
constexpr TElement SpellReadingOrder[] = {TElement::Terre,   TElement::Feu, TElement::Necro,
                                          TElement::Lumiere, TElement::Air, TElement::Eau};
constexpr TElement WindowOrder[] = {TElement::Terre, TElement::Feu,     TElement::Air,
                                    TElement::Eau,   TElement::Lumiere, TElement::Necro};

using TSixTexts = std::vector<std::string>; // spell texts, window order

TSixTexts Texts(const TPerElement<int32_t>& values)
{
    TSixTexts texts;
    for (const int32_t value : values)
        texts.push_back(std::to_string(value));
    return texts;
}

TLog Concatenated(std::initializer_list<TLog> parts)
{
    TLog log;
    for (const TLog& part : parts)
        log.insert(log.end(), part.begin(), part.end());
    return log;
}

// The boosted Sag and Int read, then the rank written.
TLog StatsAndRank(int32_t rank)
{
    return {Read(BoostedRole(TStat::Sag)), Read(BoostedRole(TStat::Int)), Write(RankRole(), std::to_string(rank))};
}

// The first `count` spell fields read, in reading order.
TLog SpellReads(size_t count)
{
    TLog log;
    for (size_t k = 0; k < count; ++k)
        log.push_back(Read(SpellRole(SpellReadingOrder[k])));
    return log;
}

// The first gauges set, in window order.
TLog Gauges(const std::vector<int32_t>& progress)
{
    TLog log;
    for (size_t k = 0; k < progress.size(); ++k)
        log.push_back(Gauge(WindowOrder[k], progress[k]));
    return log;
}

TLog Powers(const TPerElement<int64_t>& shown)
{
    TLog log;
    for (size_t k = 0; k < shown.size(); ++k)
        log.push_back(Write(PowerRole(WindowOrder[k]), std::to_string(shown[k])));
    return log;
}

// Spell texts that hold no integer from reading position `first` on, each its own:
// the error must quote the first one read.
TSixTexts BadFromReadingPosition(size_t first)
{
    TSixTexts texts = Texts(WorkedExample.SpellPower);
    for (size_t k = first; k < std::size(SpellReadingOrder); ++k)
        texts[Index(SpellReadingOrder[k])] = "bad" + std::to_string(k);
    return texts;
}

std::string NotAnInteger(const std::string& text)
{
    return "EConvertError: " + ExpectedNotIntegerMessage(text);
}

TEST(CalculerTest, ReadsAndWritesInOrderAndStopsAtTheFirstError)
{
    const TWorkedExample& e = WorkedExample;
    const std::string sag = std::to_string(e.BoostedSag);
    const std::string intelligence = std::to_string(e.BoostedInt);
    const std::vector<int32_t> gauges(e.GaugePosition.begin(), e.GaugePosition.end());
    const std::string invalidOp = std::string("EInvalidOp: ") + EInvalidOp::DefaultMessage;
    const std::string zeroDivide = std::string("EZeroDivide: ") + EZeroDivide::DefaultMessage;

    struct Case {
        const char* Name;
        std::string BoostedSag, BoostedInt;
        TSixTexts Spells;
        TLog Log; // every call, up to the error
        std::string Raised;
    };
    // clang-format off
    const Case cases[] = {
        {"worked example: every gauge before any power field", sag, intelligence, Texts(e.SpellPower),
         Concatenated({StatsAndRank(e.Rank), SpellReads(6), Gauges(gauges), Powers(e.ShownPower)}), ""},
        {"boosted Sag without an integer: nothing written", "4x", "12a", Texts(e.SpellPower),
         {Read(BoostedRole(TStat::Sag))}, NotAnInteger("4x")},
        {"boosted Int without an integer: nothing written", sag, "12a", Texts(e.SpellPower),
         {Read(BoostedRole(TStat::Sag)), Read(BoostedRole(TStat::Int))}, NotAnInteger("12a")},
        {"first spell read without an integer: the rank stays", sag, intelligence, BadFromReadingPosition(0),
         Concatenated({StatsAndRank(e.Rank), SpellReads(1)}), NotAnInteger("bad0")},
        {"second spell read", sag, intelligence, BadFromReadingPosition(1),
         Concatenated({StatsAndRank(e.Rank), SpellReads(2)}), NotAnInteger("bad1")},
        {"third spell read", sag, intelligence, BadFromReadingPosition(2),
         Concatenated({StatsAndRank(e.Rank), SpellReads(3)}), NotAnInteger("bad2")},
        {"fourth spell read", sag, intelligence, BadFromReadingPosition(3),
         Concatenated({StatsAndRank(e.Rank), SpellReads(4)}), NotAnInteger("bad3")},
        {"fifth spell read", sag, intelligence, BadFromReadingPosition(4),
         Concatenated({StatsAndRank(e.Rank), SpellReads(5)}), NotAnInteger("bad4")},
        {"last spell read", sag, intelligence, BadFromReadingPosition(5),
         Concatenated({StatsAndRank(e.Rank), SpellReads(6)}), NotAnInteger("bad5")},
        {"every power zero: no gauge set", "0", "0", {"0", "0", "0", "0", "0", "0"},
         Concatenated({StatsAndRank(0), SpellReads(6)}), invalidOp},
        {"largest power zero, another negative: no gauge set", "100", "0",
         {"-100", "-100", "-100", "-25", "-100", "-100"}, Concatenated({StatsAndRank(0), SpellReads(6)}), zeroDivide},
        {"Feu's percentage beyond 64 bits: Terre's gauge set, no power field", "17", "16",
         {"-50", "-100", "-100", "-100", "-100", "-100"}, Concatenated({StatsAndRank(0), SpellReads(6), Gauges({100})}),
         invalidOp},
        {"texts read as the fields read them", " 420", "$B4", {"+12", "0x0", "25", "8", "-0", "3"},
         Concatenated({StatsAndRank(e.Rank), SpellReads(6), Gauges(gauges), Powers(e.ShownPower)}), ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecordingFields fields;
        fields.Set(BoostedRole(TStat::Sag), c.BoostedSag);
        fields.Set(BoostedRole(TStat::Int), c.BoostedInt);
        for (const TElement element : WindowOrder)
            fields.Set(SpellRole(element), c.Spells[Index(element)]);
        EXPECT_EQ(Raised(fields), c.Raised);
        EXPECT_EQ(fields.Log(), c.Log);
    }
}

} // namespace
