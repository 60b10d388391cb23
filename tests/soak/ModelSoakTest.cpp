// A long run of random edits and presses on the page's window model (TFormModel): keys
// typed one at a time, emptied and replaced fields, "Calculer", activation again, edits
// of controls that are no field. After every step the model's texts, gauges and error
// boxes are compared with the prediction the live window's soak uses (WindowOracle.h),
// its statistic colours with their rule, and its report of what changed with what did.
// No window system: a run of many steps takes seconds. The seed is printed; SOAK_SEED and
// SOAK_ACTIONS replay a run up to any action.
#include "FieldText.h"
#include "FormModel.h"
#include "IntegerText.h"
#include "SoakRandom.h"
#include "WindowOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr uint64_t DefaultSeed = 20261215;
constexpr uint64_t DefaultActions = 100000;
// A field holding more than this is replaced rather than typed into, so that texts stay
// short.
constexpr size_t LongText = 24;

class TModelSoak {
public:
    explicit TModelSoak(uint32_t seed)
    {
        FRandom.Seed(seed);
        for (const TControlRow& row : MainControls()) {
            if (row.Kind == TControlKind::Edit)
                FFields.push_back(&row);
        }
        // The window as the user first meets it: activated, nothing to report yet.
        FModel.Activate();
        FModel.TakeChanged();
        FModel.TakeMessages();
    }

    // The model's state breaks no statistic rule before any action.
    std::string CheckStart() { return Check(TExpectation{Snapshot(), {}}, {}, {}, nullptr, ""); }

    void RunAction(uint64_t action)
    {
        FAction = action;
        // Weights: type, replace, empty, Calculer, correct, activate again, edit no field.
        static const std::vector<double> weights = {34, 12, 7, 14, 8, 2, 2};
        std::discrete_distribution<int> choice(weights.begin(), weights.end());
        switch (choice(FRandom.Engine())) {
        case 0: return TypeText();
        case 1: return ReplaceText();
        case 2: return EmptyField();
        case 3: return Calculate();
        case 4: return CorrectField();
        case 5: return ActivateAgain();
        default: return EditNoField();
        }
    }

    std::string Recent() const { return FRecent.Text(); }

    uint64_t Steps = 0;
    uint64_t Boxes = 0;
    uint64_t Calculations = 0;
    uint64_t CalculationsWithoutInteger = 0;
    uint64_t CalculationsFailed = 0;

private:
    TWindowState Snapshot() const
    {
        TWindowState state;
        for (const TControlRow* row : FFields)
            state.Texts[row->Role] = FModel.Text(row->Name);
        for (const TElement element : AllElements)
            state.Gauges[Index(element)] = FModel.Progress(element);
        return state;
    }

    TColor BoostedColour(TStat stat) const
    {
        return FModel.FontColor(FindControl(MainControls(), BoostedRole(stat))->Name);
    }

    std::string Described(const TWindowState& state) const
    {
        std::string text;
        for (const TControlRow* row : FFields)
            text += std::string(row->Name) + "=" + Quoted(state.Texts.at(row->Role)) + " ";
        text += "gauges";
        for (const int progress : state.Gauges)
            text += " " + std::to_string(progress);
        return text;
    }

    void Log(const std::string& line) { FRecent.Add(line); }

    // Acts on the model, then checks it whole; a difference ends the run (TStepFailure).
    // `edited` is the field the user edited, which the model does not report as changed
    // unless a rule wrote to it: its new text is on the user's screen already.
    void Step(const std::string& what, const TExpectation& expected, const std::function<void()>& act,
              const TControlRow* edited = nullptr, const std::string& typed = {})
    {
        Log("  " + what);
        const TWindowState before = Snapshot();
        std::array<TColor, StatCount> coloursBefore{};
        for (const TStat stat : AllStats)
            coloursBefore[static_cast<size_t>(stat)] = BoostedColour(stat);
        act();
        ++Steps;
        if (const std::string failure = Check(expected, before, coloursBefore, edited, typed); !failure.empty())
            throw TStepFailure("step: " + what + "\n" + failure + "state before: " + Described(before) + "\n");
    }

    std::string Check(const TExpectation& expected, const TWindowState& before,
                      const std::array<TColor, StatCount>& coloursBefore, const TControlRow* edited,
                      const std::string& typed)
    {
        std::ostringstream out;
        const std::vector<std::string> boxes = FModel.TakeMessages();
        const std::vector<std::string> changed = FModel.TakeChanged();
        Boxes += boxes.size();
        if (boxes != expected.Boxes)
            out << "boxes: expected " << Listed(expected.Boxes) << ", seen " << Listed(boxes) << '\n';

        const TWindowState actual = Snapshot();
        const auto reported = [&changed](const char* name) {
            return std::find(changed.begin(), changed.end(), name) != changed.end();
        };
        for (const TControlRow* row : FFields) {
            const std::string& shown = actual.Texts.at(row->Role);
            if (shown != expected.State.Texts.at(row->Role))
                out << row->Name << ": expected " << Quoted(expected.State.Texts.at(row->Role)) << ", holds "
                    << Quoted(shown) << '\n';
            // Before the first step there is nothing to compare with.
            const bool onScreen = row == edited && shown == typed;
            if (!before.Texts.empty() && shown != before.Texts.at(row->Role) && !onScreen && !reported(row->Name))
                out << row->Name << ": its text changed to " << Quoted(shown) << " unreported\n";
        }
        for (const TElement element : AllElements) {
            const size_t i = Index(element);
            if (actual.Gauges[i] != expected.State.Gauges[i])
                out << "gauge of element " << i << ": expected " << expected.State.Gauges[i] << ", holds "
                    << actual.Gauges[i] << '\n';
            const char* gauge = FindControl(MainControls(), GaugeRole(element))->Name;
            if (!before.Texts.empty() && actual.Gauges[i] != before.Gauges[i] && !reported(gauge))
                out << gauge << ": its value changed to " << actual.Gauges[i] << " unreported\n";
        }
        for (const std::string& name : changed) {
            const TControlRow* row = FindControl(MainControls(), name);
            if (!row || (row->Kind != TControlKind::Edit && row->Kind != TControlKind::Gauge))
                out << name << ": reported as changed, but it is no field or gauge\n";
        }

        // The statistic rules' lasting effects, per statistic: a colour depends only on
        // its own pair.
        for (const TStat stat : AllStats) {
            const char* pureName = FindControl(MainControls(), PureRole(stat))->Name;
            const char* boostedName = FindControl(MainControls(), BoostedRole(stat))->Name;
            const std::string& pure = actual.Texts.at(PureRole(stat));
            const std::string& boosted = actual.Texts.at(BoostedRole(stat));
            if (pure.empty() || boosted.empty())
                out << "a statistic field is empty: " << pureName << "=" << Quoted(pure) << " " << boostedName << "="
                    << Quoted(boosted) << '\n';
            const TColor colour = BoostedColour(stat);
            if (IsIntegerText(pure) && IsIntegerText(boosted)) {
                const TColor rule = FieldTextToInt(boosted) > FieldTextToInt(pure) ? clGreen : clWindowText;
                if (colour != rule)
                    out << boostedName << " " << Quoted(boosted) << " over " << pureName << " " << Quoted(pure)
                        << ": colour " << (colour == clGreen ? "clGreen" : "clWindowText") << ", expected "
                        << (rule == clGreen ? "clGreen" : "clWindowText") << '\n';
            }
            if (!before.Texts.empty() && colour != coloursBefore[static_cast<size_t>(stat)] && !reported(boostedName))
                out << boostedName << ": its colour changed unreported\n";
            if (FModel.FontColor(pureName) != clWindowText)
                out << pureName << ": a pure field turned a colour\n";
        }
        return out.str();
    }

    // --- Edits.

    const TControlRow& RandomField()
    {
        return *FFields[static_cast<size_t>(FRandom.Pick(0, static_cast<int>(FFields.size()) - 1))];
    }

    // The user's edit that leaves `typed` in `field`; a view reports none when the text
    // stays as it was.
    void Edit(const TControlRow& field, const std::string& what, const std::string& typed)
    {
        const TWindowState before = Snapshot();
        const std::string& held = before.Texts.at(field.Role);
        if (typed == held)
            return;
        Step(
            std::string(field.Name) + " " + what + " on " + Quoted(held) + " -> " + Quoted(typed),
            PredictUserChange(before, field.Role, typed), [&] { FModel.UserChanged(field.Name, typed); }, &field,
            typed);
    }

    // One key in `field`, at the caret or over the selection; the caret then moves as a
    // line edit's does.
    void Key(const TControlRow& field, const TKeyPress& key, const std::string& label)
    {
        const std::string held = FModel.Text(field.Name);
        FCaret = std::min(FCaret, static_cast<int>(held.size()));
        FSelected = std::min(FSelected, static_cast<int>(held.size()) - FCaret);
        const std::string typed = PredictTyped(held, FCaret, FSelected, key);
        Edit(field, label + " at " + std::to_string(FCaret) + (FSelected ? "+" + std::to_string(FSelected) : ""),
             typed);
        if (key.Key == TKey::Backspace && FSelected == 0 && FCaret > 0)
            --FCaret;
        else if (key.Key == TKey::Character || key.Key == TKey::Paste)
            FCaret += static_cast<int>(key.Text.size());
        FSelected = 0;
    }

    void TypeInto(const TControlRow& field, const std::string& text, bool selectAll)
    {
        const int length = static_cast<int>(FModel.Text(field.Name).size());
        if (selectAll || static_cast<size_t>(length) > LongText) {
            FCaret = 0;
            FSelected = length;
        } else {
            FCaret = FRandom.Pick(0, length);
            FSelected = 0;
        }
        for (const char character : text) {
            // Now and then a slip of the finger, corrected or not.
            if (FRandom.Chance(4))
                Key(field, {TKey::Backspace, ""}, "Backspace");
            else if (FRandom.Chance(2))
                Key(field, {TKey::Delete, ""}, "Delete");
            Key(field, {TKey::Character, std::string(1, character)}, "key '" + std::string(1, character) + "'");
        }
    }

    void TypeText()
    {
        const TControlRow& field = RandomField();
        const std::string text = FRandom.TypedText(field.Role.Kind);
        Log("action " + std::to_string(FAction) + ": type " + Quoted(text) + " into " + field.Name);
        if (text.empty())
            return Edit(field, "emptied", "");
        TypeInto(field, text, FRandom.Chance(70));
    }

    // A paste over the whole text, or a text a field of the page got by other means.
    void ReplaceText()
    {
        const TControlRow& field = RandomField();
        const std::string text = FRandom.PastedText(field.Role.Kind);
        Log("action " + std::to_string(FAction) + ": replace the text of " + field.Name);
        Edit(field, "replaced", text);
    }

    void EmptyField()
    {
        const TControlRow& field = RandomField();
        Log("action " + std::to_string(FAction) + ": empty " + field.Name);
        Edit(field, "emptied", "");
    }

    // What a user does after an error box: retype a statistic or spell field that holds
    // no integer. Without it "Calculer" would almost never get through.
    void CorrectField()
    {
        std::vector<const TControlRow*> wrong;
        for (const TControlRow* row : FFields) {
            const TRoleKind kind = row->Role.Kind;
            if ((kind == TRoleKind::Pure || kind == TRoleKind::Boosted || kind == TRoleKind::Spell)
                && !IsIntegerText(FModel.Text(row->Name)))
                wrong.push_back(row);
        }
        if (wrong.empty())
            return TypeText();
        const TControlRow& field = *wrong[static_cast<size_t>(FRandom.Pick(0, static_cast<int>(wrong.size()) - 1))];
        std::string text;
        do
            text = FRandom.IntegerText(field.Role.Kind);
        while (!IsIntegerText(text));
        Log("action " + std::to_string(FAction) + ": correct " + field.Name + " to " + Quoted(text));
        TypeInto(field, text, true);
    }

    // --- Presses and other events.

    void Calculate()
    {
        Log("action " + std::to_string(FAction) + ": Calculer");
        const TExpectation expected = PredictCalculer(Snapshot());
        if (expected.Boxes.empty())
            ++Calculations;
        else if (expected.Boxes.front().front() == '\'')
            ++CalculationsWithoutInteger;
        else
            ++CalculationsFailed;
        Step("Calculer", expected, [this] { FModel.Calculer(); });
    }

    void ActivateAgain()
    {
        Log("action " + std::to_string(FAction) + ": activation again");
        Step("Activate", TExpectation{Snapshot(), {}}, [this] { FModel.Activate(); });
    }

    // An edit sent with the name of a control that is no field, or of no control at all.
    void EditNoField()
    {
        std::vector<std::string> names = {"Edit99", ""};
        for (const TControlRow& row : MainControls()) {
            if (row.Kind != TControlKind::Edit)
                names.emplace_back(row.Name);
        }
        const std::string& name = names[static_cast<size_t>(FRandom.Pick(0, static_cast<int>(names.size()) - 1))];
        const std::string text = FRandom.TypedText(TRoleKind::Spell);
        Log("action " + std::to_string(FAction) + ": edit " + Quoted(name));
        Step("edit of " + Quoted(name) + " to " + Quoted(text), TExpectation{Snapshot(), {}},
             [&] { FModel.UserChanged(name, text); });
    }

    TFormModel FModel;
    std::vector<const TControlRow*> FFields; // every entry field, in MainControls() order
    TSoakRandom FRandom;
    uint64_t FAction = 0;
    int FCaret = 0;
    int FSelected = 0;
    TRecentSteps FRecent;
};

TEST(ModelSoakTest, RandomEditsAndPressesKeepTheModelRight)
{
    // A fixed seed by default, so that every run checks the same actions; set SOAK_SEED
    // to explore others.
    const auto seed = static_cast<uint32_t>(EnvironmentNumber("SOAK_SEED", DefaultSeed));
    const uint64_t actions = EnvironmentNumber("SOAK_ACTIONS", DefaultActions);
    std::cout << "[ soak     ] seed " << seed << ", " << actions << " actions (replay: SOAK_SEED=" << seed
              << " SOAK_ACTIONS=" << actions << ")" << std::endl;
    TModelSoak soak(seed);
    ASSERT_EQ(soak.CheckStart(), "") << "before any action";

    const auto start = std::chrono::steady_clock::now();
    for (uint64_t action = 1; action <= actions; ++action) {
        try {
            soak.RunAction(action);
        } catch (const TStepFailure& failure) {
            FAIL() << "action " << action << " of " << actions << ", SOAK_SEED=" << seed << " (SOAK_ACTIONS=" << action
                   << " replays the run up to it)\n"
                   << failure.what() << "recent steps, oldest first:\n"
                   << soak.Recent();
        }
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::cout << "[ soak     ] " << actions << " actions, " << soak.Steps << " steps, " << soak.Boxes
              << " error boxes in " << seconds.count() << " s" << std::endl;
    std::cout << "[ soak     ] Calculer: " << soak.Calculations << " complete, " << soak.CalculationsWithoutInteger
              << " stopped at a field without an integer, " << soak.CalculationsFailed
              << " stopped by a floating-point error" << std::endl;
    // A run of the default length meets every end of "Calculer".
    if (actions >= DefaultActions) {
        EXPECT_GT(soak.Calculations, 0u);
        EXPECT_GT(soak.CalculationsWithoutInteger, 0u);
        EXPECT_GT(soak.CalculationsFailed, 0u);
    }
}

} // namespace
