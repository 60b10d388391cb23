// A long run of random user actions on the live main window: keys typed one at a time,
// emptied fields, pastes, "Calculer", the about window, Tab and Shift+Tab. After every
// key and every click the whole window is compared with a prediction made from what it
// showed just before (WindowOracle.h), the statistic colours with their rule, and the
// process's resident memory is compared between the warm-up and the end. The seed is
// printed; SOAK_SEED and SOAK_ACTIONS replay a run up to any action.
#include "Application.h"
#include "BoxWatcher.h"
#include "Button.h"
#include "Edit.h"
#include "FieldText.h"
#include "Gauges.h"
#include "IntegerText.h"
#include "SoakRandom.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Watchdog.h"
#include "WindowFixture.h"
#include "WindowOracle.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>

namespace {

constexpr uint64_t DefaultActions = 20000;
constexpr uint64_t WarmUpActions = 1000;
// Generous: the line edits' own undo histories grow by some 35 bytes an action (about
// 0.7 MB over a default run), while a leaked error box or window per action would pass
// it many times over.
constexpr long RssGrowthLimitKb = 20 * 1024;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool UnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool UnderAddressSanitizer = true;
#else
constexpr bool UnderAddressSanitizer = false;
#endif
#else
constexpr bool UnderAddressSanitizer = false;
#endif
// A step that has not returned after this long is stuck in some event loop.
constexpr std::chrono::seconds HangLimit{60};
// A field holding more than this is replaced rather than typed into, so that texts
// stay short and the run stays fast.
constexpr int LongText = 24;

long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

class WindowSoakTest : public TWindowFixture {
protected:
    void SetUp() override
    {
        TWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        for (TEdit* edit : Fields(*FForm1)) {
            const TRole role = RoleOf(*FForm1, edit);
            ASSERT_NE(role.Kind, TRoleKind::None) << edit->objectName().toStdString();
            FFields.push_back({edit, edit->objectName().toStdString(), role});
        }
        FBoxes = std::make_unique<TBoxWatcher>();
    }

    void TearDown() override
    {
        FBoxes.reset();
        TWindowFixture::TearDown();
    }

    int Pick(int low, int high) { return FRandom.Pick(low, high); }
    bool Chance(int percent) { return FRandom.Chance(percent); }

    // An entry field of the main window: the widget, its name for the reports, its role.
    struct TField {
        TEdit* Edit;
        std::string Name;
        TRole Role;
    };

    TWindowState Snapshot() const
    {
        TWindowState state;
        for (const TField& field : FFields)
            state.Texts[field.Role] = field.Edit->text().toStdString();
        for (const TElement element : AllElements)
            state.Gauges[Index(element)] = Gauge(*FForm1, element)->Progress();
        return state;
    }

    std::string Described(const TWindowState& state) const
    {
        std::string text;
        for (const TField& field : FFields)
            text += field.Name + "=" + Quoted(state.Texts.at(field.Role)) + " ";
        text += "gauges";
        for (const int progress : state.Gauges)
            text += " " + std::to_string(progress);
        return text;
    }

    const TField& FieldOf(TRole role) const
    {
        for (const TField& field : FFields) {
            if (field.Role == role)
                return field;
        }
        throw std::invalid_argument("no entry field of role " + std::to_string(static_cast<int>(role.Kind)));
    }

    // --- Steps: one key or click, then the check.

    void Log(const std::string& line) { FRecent.Add(line); }

    // Acts, then checks the whole window; a difference ends the run (TStepFailure).
    void Step(const std::string& what, const TExpectation& expected, const std::function<void()>& act)
    {
        Log("  " + what);
        FBoxes->Clear();
        act();
        // Responsive: the loop takes and returns pending work (paints, timers).
        QCoreApplication::processEvents();
        FWatchdog->Beat(FAction);
        ++FSteps;
        FBoxCount += FBoxes->Boxes().size();
        if (const std::string failure = Check(expected); !failure.empty())
            throw TStepFailure("step: " + what + "\n" + failure + "state before: " + Described(FBefore) + "\n");
    }

    // A step that must change nothing in the window and open no box.
    void QuietStep(const std::string& what, const std::function<void()>& act)
    {
        FBefore = Snapshot();
        Step(what, TExpectation{FBefore, {}}, act);
    }

    std::string Check(const TExpectation& expected) const
    {
        std::ostringstream out;
        if (!FForm1->isVisible())
            out << "the main window is no longer visible\n";
        if (QWidget* modal = QApplication::activeModalWidget())
            out << "a modal window is still open: " << modal->metaObject()->className() << " "
                << modal->objectName().toStdString() << '\n';
        if (FForm2->isVisible())
            out << "the about window is still visible\n";

        std::vector<std::string> seen;
        for (const TSeenBox& box : FBoxes->Boxes()) {
            seen.push_back(box.Text.toStdString());
            if (box.Caption != Application->Title() || box.Icon != QMessageBox::Critical || box.ButtonCount != 1)
                out << "box " << Quoted(box.Text.toStdString()) << " has caption " << Quoted(box.Caption.toStdString())
                    << ", icon " << box.Icon << ", " << box.ButtonCount << " buttons\n";
        }
        if (seen != expected.Boxes)
            out << "boxes: expected " << Listed(expected.Boxes) << ", seen " << Listed(seen) << '\n';

        const TWindowState actual = Snapshot();
        for (const TField& field : FFields) {
            if (actual.Texts.at(field.Role) != expected.State.Texts.at(field.Role))
                out << field.Name << ": expected " << Quoted(expected.State.Texts.at(field.Role)) << ", shows "
                    << Quoted(actual.Texts.at(field.Role)) << '\n';
        }
        for (size_t i = 0; i < ElementCount; ++i) {
            if (actual.Gauges[i] != expected.State.Gauges[i])
                out << "gauge of element " << i << ": expected " << expected.State.Gauges[i] << ", shows "
                    << actual.Gauges[i] << '\n';
        }
        for (const TField& field : FFields) {
            const std::string& shown = actual.Texts.at(field.Role);
            if (const TEntryField* model = field.Edit->Model(); model && model->Text() != shown)
                out << field.Name << ": the field holds " << Quoted(model->Text()) << " but shows " << Quoted(shown)
                    << '\n';
        }

        // The statistic rules' lasting effects. Checked per statistic: a colour depends
        // only on its own pair, so this holds in particular when all ten are integers.
        const QColor shownGreen(0, 128, 0);
        for (const TStat stat : AllStats) {
            const TField& pureField = FieldOf(PureRole(stat));
            const TField& boostedField = FieldOf(BoostedRole(stat));
            const std::string& pureName = pureField.Name;
            const std::string& boostedName = boostedField.Name;
            const std::string& pure = actual.Texts.at(pureField.Role);
            const std::string& boosted = actual.Texts.at(boostedField.Role);
            if (pure.empty() || boosted.empty())
                out << "a statistic field is empty: " << pureName << "=" << Quoted(pure) << " " << boostedName << "="
                    << Quoted(boosted) << '\n';
            const TEdit* boostedEdit = boostedField.Edit;
            const TColor colour = boostedEdit->FontColor();
            if (IsIntegerText(pure) && IsIntegerText(boosted)) {
                const TColor rule = FieldTextToInt(boosted) > FieldTextToInt(pure) ? clGreen : clWindowText;
                if (colour != rule)
                    out << boostedName << " " << Quoted(boosted) << " over " << pureName << " " << Quoted(pure)
                        << ": colour " << (colour == clGreen ? "clGreen" : "clWindowText") << ", expected "
                        << (rule == clGreen ? "clGreen" : "clWindowText") << '\n';
            }
            if ((boostedEdit->palette().color(QPalette::Text) == shownGreen) != (colour == clGreen))
                out << boostedName << ": the colour shown is not the field's colour\n";
            if (pureField.Edit->FontColor() != clWindowText)
                out << pureName << ": a pure field turned a colour\n";
        }
        return out.str();
    }

    // --- Keys in a field.

    // Works out what the line edit will hold after the key from its text, caret and
    // selection, then predicts the window from that one user change.
    void PressKey(const TField& field, TKey key, char character = 0, const std::string& clipboard = {})
    {
        FBefore = Snapshot();
        TEdit* const edit = field.Edit;
        const std::string before = edit->text().toStdString();
        const bool selected = edit->hasSelectedText();
        const int start = selected ? edit->selectionStart() : edit->cursorPosition();
        const int length = selected ? edit->selectionLength() : 0;
        const TKeyPress press{key, key == TKey::Character ? std::string(1, character) : clipboard};
        std::string label;
        switch (key) {
        case TKey::Character: label = "key '" + press.Text + "'"; break;
        case TKey::Paste: label = "Ctrl+V " + Quoted(clipboard); break;
        case TKey::Backspace: label = "Backspace"; break;
        case TKey::Delete: label = "Delete"; break;
        }
        // The rank field is read-only: whatever the key, its text stays.
        const std::string typed =
            field.Role.Kind == TRoleKind::Rank ? before : PredictTyped(before, start, length, press);

        const std::string what = field.Name + " " + label + " on " + Quoted(before)
                                 + (selected ? " selection " : " caret ") + std::to_string(start)
                                 + (selected ? "+" + std::to_string(length) : "") + " -> " + Quoted(typed);
        const TExpectation expected =
            typed == before ? TExpectation{FBefore, {}} : PredictUserChange(FBefore, field.Role, typed);
        Step(what, expected, [&] {
            switch (key) {
            case TKey::Character: QTest::keyClick(edit, character); break;
            case TKey::Paste: QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier); break;
            case TKey::Backspace: QTest::keyClick(edit, Qt::Key_Backspace); break;
            case TKey::Delete: QTest::keyClick(edit, Qt::Key_Delete); break;
            }
        });
    }

    // Brings the focus to the field as a user might, then places the caret or selects.
    void EnterField(const TField& field, bool selectAll)
    {
        TEdit* const edit = field.Edit;
        const std::string& name = field.Name;
        const int how = Pick(0, 9);
        if (how < 4) {
            QuietStep(name + " focused", [&] { edit->setFocus(Qt::MouseFocusReason); });
        } else if (how < 8) {
            const QPoint at(Pick(2, edit->width() - 3), edit->height() / 2);
            QuietStep(name + " clicked at x " + std::to_string(at.x()),
                      [&] { QTest::mouseClick(edit, Qt::LeftButton, {}, at); });
        } else {
            QuietStep(name + " entered as by Tab", [&] { edit->setFocus(Qt::TabFocusReason); });
        }

        const int move = Pick(0, 9);
        if (selectAll || edit->text().size() > LongText)
            QuietStep(name + " Ctrl+A", [&] { QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier); });
        else if (move < 3)
            QuietStep(name + " End", [&] { QTest::keyClick(edit, Qt::Key_End); });
        else if (move < 5)
            QuietStep(name + " Home", [&] { QTest::keyClick(edit, Qt::Key_Home); });
        else if (move < 6)
            QuietStep(name + " Left", [&] { QTest::keyClick(edit, Qt::Key_Left); });
    }

    // --- Actions.

    const TField& RandomField() { return FFields[static_cast<size_t>(Pick(0, static_cast<int>(FFields.size()) - 1))]; }

    void TypeText()
    {
        const TField& field = RandomField();
        const std::string text = FRandom.TypedText(field.Role.Kind);
        Log("action " + std::to_string(FAction) + ": type " + Quoted(text) + " into " + field.Name);
        if (text.empty())
            return EmptyField(field);
        return TypeInto(field, text, Chance(70));
    }

    void TypeInto(const TField& field, const std::string& text, bool selectAll)
    {
        EnterField(field, selectAll);
        for (const char character : text) {
            // Now and then a slip of the finger, corrected or not.
            if (Chance(4)) {
                PressKey(field, TKey::Backspace);
            } else if (Chance(2)) {
                PressKey(field, TKey::Delete);
            }
            PressKey(field, TKey::Character, character);
        }
    }

    // What a user does after an error box: retype a statistic or spell field that
    // holds no integer. Without it "Calculer" would almost never get through.
    void CorrectField()
    {
        std::vector<const TField*> wrong;
        for (const TField& field : FFields) {
            const TRoleKind kind = field.Role.Kind;
            if ((kind == TRoleKind::Pure || kind == TRoleKind::Boosted || kind == TRoleKind::Spell)
                && !IsIntegerText(field.Edit->text().toStdString()))
                wrong.push_back(&field);
        }
        if (wrong.empty())
            return TypeText();
        const TField& field = *wrong[static_cast<size_t>(Pick(0, static_cast<int>(wrong.size()) - 1))];
        std::string text;
        do
            text = FRandom.IntegerText(field.Role.Kind);
        while (!IsIntegerText(text));
        Log("action " + std::to_string(FAction) + ": correct " + field.Name + " to " + Quoted(text));
        return TypeInto(field, text, true);
    }

    void EmptyField(const TField& field)
    {
        EnterField(field, true);
        return PressKey(field, Chance(75) ? TKey::Delete : TKey::Backspace);
    }

    void EmptyRandomField()
    {
        const TField& field = RandomField();
        Log("action " + std::to_string(FAction) + ": empty " + field.Name);
        return EmptyField(field);
    }

    void PasteText()
    {
        const TField& field = RandomField();
        std::string text = FRandom.PastedText(field.Role.Kind);
        const TField* source = nullptr;
        // Copying one field into another: a statistic's own twin most of all, which is
        // the one way a pure field gets the very text its boosted field holds.
        const TRoleKind kind = field.Role.Kind;
        if ((kind == TRoleKind::Pure || kind == TRoleKind::Boosted) && Chance(20))
            source = &FieldOf({kind == TRoleKind::Pure ? TRoleKind::Boosted : TRoleKind::Pure, field.Role.Index});
        else if (Chance(10))
            source = &RandomField();
        if (source && !source->Edit->text().isEmpty())
            text = source->Edit->text().toStdString();
        else
            source = nullptr;
        Log("action " + std::to_string(FAction) + ": paste " + Quoted(text) + " into " + field.Name
            + (source ? ", copied from " + source->Name : ""));
        QApplication::clipboard()->setText(QString::fromStdString(text));
        EnterField(field, Chance(70));
        return PressKey(field, TKey::Paste, 0, text);
    }

    void Calculate()
    {
        Log("action " + std::to_string(FAction) + ": Calculer");
        FBefore = Snapshot();
        const TExpectation expected = PredictCalculer(FBefore);
        if (expected.Boxes.empty())
            ++FCalculations;
        else if (expected.Boxes.front().front() == '\'')
            ++FCalculationsWithoutInteger;
        else
            ++FCalculationsFailed;
        return Step("click Calculer", expected, [this] { QTest::mouseClick(FForm1->Button2, Qt::LeftButton); });
    }

    void About()
    {
        const bool byOk = Chance(50);
        Log("action " + std::to_string(FAction) + ": A propos, closed by " + (byOk ? "Ok" : "its close box"));
        bool reached = false;
        bool shown = false;
        bool modal = false;
        // Dies with this action: a timer that never fired cannot fire in a later one.
        QObject context;
        QTimer::singleShot(0, &context, [&] {
            reached = true;
            shown = QTest::qWaitFor([this] { return FForm2->isVisible(); }, 5000);
            modal = QApplication::activeModalWidget() == FForm2.get();
            if (byOk)
                QTest::mouseClick(FForm2->Button1, Qt::LeftButton);
            else
                FForm2->close();
        });
        QuietStep("click A propos", [this] { QTest::mouseClick(FForm1->Button3, Qt::LeftButton); });
        std::string failure;
        if (!reached)
            failure += "the about window's modal loop never ran\n";
        else if (!shown)
            failure += "the about window was not visible during its modal loop\n";
        else if (!modal)
            failure += "the about window was not the modal window\n";
        if (FForm2->ModalResult() != TModalForm::ClosedResult)
            failure += "the about window ended with modal result " + std::to_string(FForm2->ModalResult()) + "\n";
        if (!failure.empty())
            throw TStepFailure("step: click A propos\n" + failure);
    }

    void PressTab(bool backwards)
    {
        QWidget* target = QApplication::focusWidget();
        if (!target)
            target = FForm1.get();
        const std::string from = target->objectName().toStdString();
        Log("action " + std::to_string(FAction) + ": " + (backwards ? "Shift+Tab" : "Tab") + " from " + from);
        return QuietStep(backwards ? "Shift+Tab" : "Tab", [&] {
            if (backwards)
                QTest::keyClick(target, Qt::Key_Backtab, Qt::ShiftModifier);
            else
                QTest::keyClick(target, Qt::Key_Tab);
        });
    }

    void RunAction()
    {
        // Weights: type, empty, paste, Calculer, A propos, Tab, Shift+Tab, correct.
        static const std::vector<double> weights = {30, 7, 13, 14, 4, 12, 12, 8};
        std::discrete_distribution<int> action(weights.begin(), weights.end());
        switch (action(FRandom.Engine())) {
        case 0: return TypeText();
        case 1: return EmptyRandomField();
        case 2: return PasteText();
        case 3: return Calculate();
        case 4: return About();
        case 5: return PressTab(false);
        case 6: return PressTab(true);
        default: return CorrectField();
        }
    }

    std::string Recent() const { return FRecent.Text(); }

    std::unique_ptr<TBoxWatcher> FBoxes;
    std::unique_ptr<TWatchdog> FWatchdog;
    std::vector<TField> FFields; // tab order
    TSoakRandom FRandom;
    uint64_t FAction = 0;
    TWindowState FBefore;
    TRecentSteps FRecent;
    uint64_t FSteps = 0;
    uint64_t FBoxCount = 0;
    uint64_t FCalculations = 0;
    uint64_t FCalculationsWithoutInteger = 0;
    uint64_t FCalculationsFailed = 0;
};

TEST_F(WindowSoakTest, RandomUserActionsKeepTheWindowRight)
{
    // A fixed seed by default, so that every run checks the same 20,000 actions; set
    // SOAK_SEED to explore others.
    const auto seed = static_cast<uint32_t>(EnvironmentNumber("SOAK_SEED", 20261215));
    const uint64_t actions = EnvironmentNumber("SOAK_ACTIONS", DefaultActions);
    std::cout << "[ soak     ] seed " << seed << ", " << actions << " actions (replay: SOAK_SEED=" << seed
              << " SOAK_ACTIONS=" << actions << ")" << std::endl;
    FRandom.Seed(seed);
    FWatchdog = std::make_unique<TWatchdog>("soak (SOAK_SEED=" + std::to_string(seed) + ")", "action", HangLimit);

    // The statistic invariants hold from the start.
    FBefore = Snapshot();
    ASSERT_EQ(Check(TExpectation{FBefore, {}}), "") << "before any action";

    long warmKb = ResidentKilobytes();
    uint64_t warmedAt = 0;
    QElapsedTimer clock;
    clock.start();
    for (FAction = 1; FAction <= actions; ++FAction) {
        try {
            RunAction();
        } catch (const TStepFailure& failure) {
            FWatchdog.reset();
            FAIL() << "action " << FAction << " of " << actions << ", SOAK_SEED=" << seed
                   << " (SOAK_ACTIONS=" << FAction << " replays the run up to it)\n"
                   << failure.what() << "recent steps, oldest first:\n"
                   << Recent();
        }
        if (FAction == WarmUpActions) {
            warmKb = ResidentKilobytes();
            warmedAt = FAction;
        }
    }
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const long endKb = ResidentKilobytes();
    FWatchdog.reset();

    std::cout << "[ soak     ] " << actions << " actions, " << FSteps << " steps, " << FBoxCount << " error boxes in "
              << seconds << " s: " << static_cast<double>(actions) / seconds << " actions/s" << std::endl;
    std::cout << "[ soak     ] Calculer: " << FCalculations << " complete, " << FCalculationsWithoutInteger
              << " stopped at a field without an integer, " << FCalculationsFailed
              << " stopped by a floating-point error" << std::endl;
    std::cout << "[ soak     ] VmRSS " << warmKb << " kB after " << warmedAt << " actions, " << endKb
              << " kB at the end (" << (endKb - warmKb) << " kB)" << std::endl;
    // AddressSanitizer keeps freed memory in quarantine, so resident memory says nothing
    // about leaks there (LeakSanitizer reports those at exit instead).
    if (!UnderAddressSanitizer) {
        EXPECT_LE(endKb - warmKb, RssGrowthLimitKb)
            << "resident memory grew from " << warmKb << " kB to " << endKb << " kB (SOAK_SEED=" << seed << ")";
    }
}

} // namespace
