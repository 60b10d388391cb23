/*
 * Checks text fields that announce their changes, and the rules that tie each statistic's pure
 * field to its boosted twin. The first tests drive lone fields with small lambdas, to settle when
 * a notification runs and where its exceptions end. The later ones send user edits through ten
 * fields: an edit notifies, the handler runs a rule, and the rule may assign a field, whose own
 * notification runs nested before the first one ends. The outcome is read from the texts and
 * colours, the log of rules run and the reported messages.
 */
#include "EntryField.h"
#include "Errors.h"
#include "FieldText.h"
#include "StatFields.h"
#include "WorkedExample.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The field starts as "abc", so the first assignment changes nothing and must stay silent, while a
// change of case or one added space counts, as texts are compared exactly. A new colour reaches
// the display handler but not the change handler.
TEST(EntryFieldTest, AssignmentNotifiesOnlyOnARealChange)
{
    TEntryField field("abc");
    int notifications = 0;
    int displays = 0;
    field.SetOnChange([&] { ++notifications; });
    field.SetOnDisplay([&] { ++displays; });

    field.SetText("abc");
    EXPECT_EQ(notifications, 0);
    field.SetText("ABC"); // case counts
    EXPECT_EQ(notifications, 1);
    field.SetText("ABC ");
    EXPECT_EQ(notifications, 2);
    field.SetFontColor(clGreen);
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(field.FontColor(), clGreen);
    EXPECT_EQ(displays, 3); // two assignments and the colour

    field.UserChanged("ABC "); // the user's edit always notifies, and is already shown
    EXPECT_EQ(notifications, 3);
    EXPECT_EQ(displays, 3);
}

// The handler reads the field itself, so "b" in the log shows that the text is stored before the
// handler runs. Its place ahead of "after" shows that SetText returns only once the handler is
// done.
TEST(EntryFieldTest, NotificationSeesTheNewTextAndRunsInsideTheAssignment)
{
    TEntryField field("a");
    std::vector<std::string> seen;
    field.SetOnChange([&] { seen.push_back(field.Text()); });
    field.SetText("b");
    seen.push_back("after");
    EXPECT_EQ(seen, (std::vector<std::string>{"b", "after"}));
}

TEST(EntryFieldTest, EachNotificationIsItsOwnErrorBoundary)
{
    std::vector<std::string> reports;
    TErrorReport report = [&](const std::string& message) { reports.push_back(message); };
    TEntryField inner("", &report);
    TEntryField outer("", &report);
    inner.SetOnChange([] { throw EConvertError("inner"); });
    std::vector<std::string> steps;
    outer.SetOnChange([&] {
        steps.push_back("before");
        inner.SetText("x"); // reported by inner's boundary; this rule goes on
        steps.push_back("after");
        throw EInvalidOp();
    });
    outer.UserChanged("y");
    EXPECT_EQ(steps, (std::vector<std::string>{"before", "after"}));
    // Inner's message comes first because its handler fails, and is reported, while outer's is
    // still running. Outer's own exception follows when it leaves the handler.
    EXPECT_EQ(reports, (std::vector<std::string>{"inner", EInvalidOp::DefaultMessage}));
}

TEST(EntryFieldTest, BoundaryReportsEveryKindOfException)
{
    struct Case {
        const char* Name;
        std::function<void()> Rule;
        // A thrown int carries no text, so an empty message is expected, but it must still arrive
        // as one report.
        std::string Message;
    };
    // clang-format off
    const Case cases[] = {
        {"program error", [] { throw EZeroDivide(); }, EZeroDivide::DefaultMessage},
        {"standard exception", [] { throw std::runtime_error("runtime"); }, "runtime"},
        {"anything else", [] { throw 42; }, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> reports;
        TErrorReport report = [&](const std::string& message) { reports.push_back(message); };
        TEntryField field("", &report);
        field.SetOnChange(c.Rule);
        field.UserChanged("x");
        EXPECT_EQ(reports, std::vector<std::string>{c.Message});
    }
}

TEST(EntryFieldTest, NotificationsNestWithoutLimit)
{
    // A rule that assigns its own field: counts down from 5000, one level per step; no
    // depth limit but the stack's (real rules nest three deep).
    TEntryField field("0");
    int deepest = 0;
    int depth = 0;
    field.SetOnChange([&] {
        ++depth;
        deepest = std::max(deepest, depth);
        const int value = FieldTextToInt(field.Text());
        if (value > 0)
            field.SetText(IntToFieldText(value - 1));
        --depth;
    });
    // Value 5000 runs at depth 1 and value 0 at depth 5001, where no further assignment follows
    // and the levels unwind. The field starts as "0" so that this assignment is a change and sets
    // the chain off.
    field.SetText("5000");
    EXPECT_EQ(field.Text(), "0");
    EXPECT_EQ(deepest, 5001);
}

// The ten fields, with every rule run logged ("P" pure, "B" boosted) and every report kept.
class StatFieldsTest : public ::testing::Test {
protected:
    // Each handler logs before it calls its rule, so a rule that throws still leaves its letter,
    // and nested runs appear in the order they begin. The lambdas hold stat by value because the
    // loop variable is gone when they run.
    StatFieldsTest()
    {
        for (const TStat stat : AllStats) {
            FFields.Pure(stat).SetOnChange([this, stat] {
                FRules.push_back("P");
                FFields.PureChanged(stat);
            });
            FFields.Boosted(stat).SetOnChange([this, stat] {
                FRules.push_back("B");
                FFields.BoostedChanged(stat);
            });
        }
    }

    // Drops what the preparation of a case logged and reported, so that the checks see only the
    // event under test. The fields keep their texts and colours.
    void Forget()
    {
        FRules.clear();
        FReports.clear();
    }

    std::vector<std::string> FReports;
    // Stands before FFields, which takes it in its constructor: members are initialised in the
    // order they are declared.
    TErrorReport FReport = [this](const std::string& message) { FReports.push_back(message); };
    TStatFields FFields{FReport};
    std::vector<std::string> FRules;
};

TEST_F(StatFieldsTest, StartsWithPureZeroAndEmptyBoostedUntilActivation)
{
    for (const TStat stat : AllStats) {
        EXPECT_EQ(FFields.Pure(stat).Text(), "0");
        EXPECT_EQ(FFields.Boosted(stat).Text(), "");
        EXPECT_EQ(FFields.Boosted(stat).FontColor(), clWindowText);
    }
    // Pure holds "0" and boosted "", so this first copy is a real change in each of the five pairs
    // and runs the boosted rule five times. The pure texts are only read, so no "P" is logged, and
    // 0 against 0 keeps the window colour.
    FFields.CopyPureToBoosted();
    EXPECT_EQ(FRules, (std::vector<std::string>{"B", "B", "B", "B", "B"}));
    EXPECT_TRUE(FReports.empty());
    for (const TStat stat : AllStats) {
        EXPECT_EQ(FFields.Boosted(stat).Text(), "0");
        EXPECT_EQ(FFields.Boosted(stat).FontColor(), clWindowText);
    }
}

// The fields bind nothing themselves, so that a window's own handlers are the one binding;
// BindStatRules gives each field the rule of its own statistic.
TEST(StatFieldsBindingTest, FieldsRunNoRuleUntilBoundThenEachItsOwn)
{
    std::vector<std::string> reports;
    TErrorReport report = [&](const std::string& message) { reports.push_back(message); };
    TStatFields fields(report);
    fields.Pure(TStat::Dext).UserChanged(""); // a bound rule would write "0" into both
    fields.Boosted(TStat::Sag).UserChanged("");
    EXPECT_EQ(fields.Pure(TStat::Dext).Text(), "");
    EXPECT_EQ(fields.Boosted(TStat::Dext).Text(), "");
    EXPECT_EQ(fields.Boosted(TStat::Sag).Text(), "");
    fields.Pure(TStat::Dext).UserChanged("0");
    EXPECT_TRUE(reports.empty());

    BindStatRules(fields);
    for (const TStat stat : AllStats) {
        SCOPED_TRACE(static_cast<int>(stat));
        // A different number for each statistic, so that a rule bound to the wrong one shows up as
        // a wrong text.
        const std::string text = std::to_string(10 + static_cast<int>(stat));
        fields.Pure(stat).UserChanged(text); // the pure rule of this statistic copies it
        for (const TStat other : AllStats) {
            // Statistics already visited hold the "99" typed at the end of their turn, the current
            // one holds the copy, and later ones are still empty. This relies on AllStats running
            // in ascending order of the enum's values.
            const std::string expected = other < stat ? "99" : other == stat ? text : "";
            EXPECT_EQ(fields.Boosted(other).Text(), expected);
        }
        fields.Boosted(stat).UserChanged("99"); // the boosted rule of this statistic colours it
        EXPECT_EQ(fields.Boosted(stat).FontColor(), clGreen);
    }
    EXPECT_TRUE(reports.empty());
}

// Which of the twin fields the user types into; the other one can change only through a rule.
enum class TEvent { UserSetsPure, UserSetsBoosted };
// Unchanged stands for the start colour of the case, expected where a text is no integer and the
// comparison cannot be made.
enum class TExpectColor { WindowText, Green, Unchanged };

TEST_F(StatFieldsTest, EventTable)
{
    struct Case {
        const char* Name;
        std::string Pure, Boosted; // reached by user edits before the event
        // A case that ends in a definite colour starts from the other one, so it passes only if a
        // rule really set the colour.
        TColor StartColor;         // then set directly, so that "unchanged" can be seen
        TEvent Event;
        std::string Typed;
        // In order of start, nested runs included. Emptying pure beside a twin of "5" gives P, P,
        // B: the first run writes "0" into the pure field, which runs the pure rule again, and the
        // copy then changes the boosted text. With the twin already "0" the copy is no change, and
        // B drops out.
        std::vector<std::string> Rules;
        std::string PureAfter, BoostedAfter;
        TExpectColor Color;
        // One message per failed run, not per event. Typing "abc" into pure gives two when the
        // copy changes the twin, one from the nested boosted rule and one from the pure rule
        // itself, but a single one when the twin already holds "abc".
        std::vector<std::string> Reports;
    };
    const std::string T = "abc";
    // clang-format off
    const Case cases[] = {
        {"pure to integer, twin differs", "5", "5", clGreen, TEvent::UserSetsPure, "7", {"P", "B"}, "7", "7",
         TExpectColor::WindowText, {}},
        {"pure to integer, twin already equal", "5", "7", clGreen, TEvent::UserSetsPure, "7", {"P"}, "7", "7",
         TExpectColor::WindowText, {}},
        {"pure emptied", "5", "5", clGreen, TEvent::UserSetsPure, "", {"P", "P", "B"}, "0", "0",
         TExpectColor::WindowText, {}},
        {"pure emptied, twin already 0", "5", "0", clGreen, TEvent::UserSetsPure, "", {"P", "P"}, "0", "0",
         TExpectColor::WindowText, {}},
        {"pure to non-integer, twin differs", "5", "5", clGreen, TEvent::UserSetsPure, T, {"P", "B"}, T, T,
         TExpectColor::Unchanged, {ExpectedNotIntegerMessage(T), ExpectedNotIntegerMessage(T)}},
        {"pure to non-integer, twin already equal", "5", T, clGreen, TEvent::UserSetsPure, T, {"P"}, T, T,
         TExpectColor::Unchanged, {ExpectedNotIntegerMessage(T)}},
        {"boosted above pure", "5", "5", clWindowText, TEvent::UserSetsBoosted, "9", {"B"}, "5", "9",
         TExpectColor::Green, {}},
        {"boosted below pure", "5", "9", clGreen, TEvent::UserSetsBoosted, "3", {"B"}, "5", "3",
         TExpectColor::WindowText, {}},
        {"boosted equal to pure", "5", "9", clGreen, TEvent::UserSetsBoosted, "5", {"B"}, "5", "5",
         TExpectColor::WindowText, {}},
        {"boosted to non-integer", "5", "9", clGreen, TEvent::UserSetsBoosted, "xyz", {"B"}, "5", "xyz",
         TExpectColor::Unchanged, {ExpectedNotIntegerMessage("xyz")}},
        {"boosted to integer, pure not", T, T, clGreen, TEvent::UserSetsBoosted, "4", {"B"}, T, "4",
         TExpectColor::Unchanged, {ExpectedNotIntegerMessage(T)}},
        {"boosted emptied, pure integer", "3", "9", clGreen, TEvent::UserSetsBoosted, "", {"B", "B"}, "3", "0",
         TExpectColor::WindowText, {}},
        {"boosted emptied, pure negative", "-1", "9", clWindowText, TEvent::UserSetsBoosted, "", {"B", "B"}, "-1",
         "0", TExpectColor::Green, {}},
        {"boosted emptied, pure not integer", T, "9", clGreen, TEvent::UserSetsBoosted, "", {"B", "B"}, T, "0",
         TExpectColor::Unchanged, {ExpectedNotIntegerMessage(T), ExpectedNotIntegerMessage(T)}},
        {"spaces are not empty", "5", "5", clGreen, TEvent::UserSetsPure, "   ", {"P", "B"}, "   ", "   ",
         TExpectColor::Unchanged, {ExpectedNotIntegerMessage("   "), ExpectedNotIntegerMessage("   ")}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TEntryField& pure = FFields.Pure(TStat::Sag);
        TEntryField& boosted = FFields.Boosted(TStat::Sag);
        // Pure goes first, as its rule copies the text into the boosted field: for "5" and "9" the
        // pair passes through "5" and "5". In the reverse order the copy would overwrite the
        // boosted start text.
        pure.UserChanged(c.Pure);
        boosted.UserChanged(c.Boosted);
        ASSERT_EQ(pure.Text(), c.Pure);
        ASSERT_EQ(boosted.Text(), c.Boosted);
        // Must follow the edits, whose rules colour the field too.
        boosted.SetFontColor(c.StartColor);
        Forget();

        (c.Event == TEvent::UserSetsPure ? pure : boosted).UserChanged(c.Typed);

        EXPECT_EQ(FRules, c.Rules);
        EXPECT_EQ(pure.Text(), c.PureAfter);
        EXPECT_EQ(boosted.Text(), c.BoostedAfter);
        const TColor expected = c.Color == TExpectColor::Green        ? clGreen
                                : c.Color == TExpectColor::WindowText ? clWindowText
                                                                      : c.StartColor;
        EXPECT_EQ(boosted.FontColor(), expected);
        EXPECT_EQ(FReports, c.Reports);
        // The other statistics are untouched.
        EXPECT_EQ(FFields.Pure(TStat::Int).Text(), "0");
        // Int is not edited in this test, so its boosted field must still be empty; a copy that
        // reached every pair would have made it "0".
        EXPECT_EQ(FFields.Boosted(TStat::Int).Text(), "");
    }
}

TEST_F(StatFieldsTest, ComparisonIsNumericAndCopyIsTextual)
{
    // Here numbers and texts can disagree: "010" is 10 and so above 9, "$10" is hexadecimal 16 and
    // above 15, and "$FFFFFFFF" is -1 as a 32-bit value and so not above 0. "5" and "05" are
    // equal, which keeps the window colour.
    struct Case {
        std::string Pure, Boosted;
        TColor Color;
    };
    // clang-format off
    const Case cases[] = {
        {"10", "9", clWindowText},  {"9", "010", clGreen},       {"5", "05", clWindowText},
        {"15", "$10", clGreen},     {"-5", "-4", clGreen},       {"0", "$FFFFFFFF", clWindowText},
        {"2147483646", "2147483647", clGreen}, {" 7", "7", clWindowText},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Pure + " / " + c.Boosted);
        FFields.Pure(TStat::Force).UserChanged(c.Pure);
        EXPECT_EQ(FFields.Boosted(TStat::Force).Text(), c.Pure); // copied as typed, blanks included
        // The pure edit has just made the two texts equal, so a green seen below can only come
        // from this edit.
        FFields.Boosted(TStat::Force).UserChanged(c.Boosted);
        EXPECT_EQ(FFields.Boosted(TStat::Force).FontColor(), c.Color);
        // No report means that each spelling was read as an integer, the one with a leading blank
        // included.
        EXPECT_TRUE(FReports.empty());
    }
}

TEST_F(StatFieldsTest, ActivationGoesOnAfterAnError)
{
    // Texts a user could have left before the activation: Force's and Dext's boosted
    // values differ from their pure ones, End's pure text is no integer, Sag and Int agree.
    struct Pair {
        TStat Stat;
        std::string Pure, Boosted;
    };
    const Pair pairs[] = {
        {TStat::Force, "1", "9"}, {TStat::End, "zz", "0"}, {TStat::Dext, "3", "0"},
        {TStat::Sag, "0", "0"},   {TStat::Int, "0", "0"},
    };
    // Pure before boosted again, since a pure edit overwrites its twin; the assertion confirms
    // that the boosted text is in place.
    for (const Pair& pair : pairs) {
        FFields.Pure(pair.Stat).UserChanged(pair.Pure);
        FFields.Boosted(pair.Stat).UserChanged(pair.Boosted);
        ASSERT_EQ(FFields.Boosted(pair.Stat).Text(), pair.Boosted);
    }
    // End's "zz" has already been reported during this preparation, and those messages must not
    // count.
    Forget();

    // Force copies "1"; End copies "zz" and fails; Dext after it still copies "3"; Sag
    // and Int, already equal, run no rule.
    FFields.CopyPureToBoosted();
    // One run for each boosted text that differed. End's run is logged although it fails, because
    // the handler logs first, and its failure stays inside that field's notification.
    EXPECT_EQ(FRules, (std::vector<std::string>{"B", "B", "B"}));
    EXPECT_EQ(FReports, (std::vector<std::string>{ExpectedNotIntegerMessage("zz")}));
    EXPECT_EQ(FFields.Boosted(TStat::Force).Text(), "1");
    EXPECT_EQ(FFields.Boosted(TStat::End).Text(), "zz");
    EXPECT_EQ(FFields.Boosted(TStat::Dext).Text(), "3");
}

} // namespace
