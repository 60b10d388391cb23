// A long run of random user actions on the live main window: keys typed one at a time,
// emptied fields, pastes, "Calculer", the about window, Tab and Shift+Tab. After every
// key and every click the whole window is compared with a prediction made from what it
// showed just before (WindowOracle.h), the statistic colours with their rule, and the
// process's resident memory is compared between the warm-up and the end. The seed is
// printed; SOAK_SEED and SOAK_ACTIONS replay a run up to any action.
#include "Application.h"
#include "BoxWatcher.h"
#include "WindowFixture.h"
#include "Button.h"
#include "Edit.h"
#include "FieldText.h"
#include "Gauges.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WindowOracle.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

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
// How much of the run a failure report replays.
constexpr size_t RecentStepCount = 60;
// A field holding more than this is replaced rather than typed into, so that texts
// stay short and the run stays fast.
constexpr int LongText = 24;

uint64_t EnvironmentNumber(const char* name, uint64_t fallback)
{
    const QByteArray value = qgetenv(name);
    if (value.isEmpty())
        return fallback;
    bool ok = false;
    const qulonglong number = value.toULongLong(&ok);
    if (!ok) {
        std::cerr << name << "=" << value.toStdString() << " is no number; using " << fallback << '\n';
        return fallback;
    }
    return number;
}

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

std::string Quoted(const std::string& text)
{
    return '"' + text + '"';
}

std::string Listed(const std::vector<std::string>& texts)
{
    std::string list = "[";
    for (size_t i = 0; i < texts.size(); ++i)
        list += (i ? ", " : "") + Quoted(texts[i]);
    return list + "]";
}

std::string Described(const TWindowState& state)
{
    std::string text;
    for (const std::string& name : FieldNames)
        text += name + "=" + Quoted(state.Texts.at(name)) + " ";
    text += "gauges";
    for (const int progress : state.Gauges)
        text += " " + std::to_string(progress);
    return text;
}

// A step whose window differs from the prediction: thrown by the step, caught once by
// the run, which reports it with the steps that led there.
class TStepFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Aborts the run with the action number and seed when no step finishes for a long
// time: a window stuck in a modal loop would otherwise show only as ctest's timeout.
class TWatchdog {
public:
    explicit TWatchdog(uint32_t seed) : FSeed(seed) { FThread = std::thread([this] { Watch(); }); }
    ~TWatchdog()
    {
        {
            const std::lock_guard lock(FMutex);
            FStop = true;
        }
        FWake.notify_one();
        FThread.join();
    }
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;

    void Beat(uint64_t action)
    {
        FAction.store(action);
        FBeats.fetch_add(1);
    }

private:
    void Watch()
    {
        std::unique_lock lock(FMutex);
        uint64_t lastBeats = FBeats.load();
        auto lastChange = std::chrono::steady_clock::now();
        while (!FWake.wait_for(lock, std::chrono::seconds(1), [this] { return FStop; })) {
            const auto now = std::chrono::steady_clock::now();
            if (const uint64_t beats = FBeats.load(); beats != lastBeats) {
                lastBeats = beats;
                lastChange = now;
            } else if (now - lastChange > HangLimit) {
                std::fprintf(stderr,
                             "soak: no step has finished for %lld s during action %llu (SOAK_SEED=%u): the "
                             "window hangs\n",
                             static_cast<long long>(HangLimit.count()),
                             static_cast<unsigned long long>(FAction.load()), FSeed);
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    const uint32_t FSeed;
    std::atomic<uint64_t> FAction{0};
    std::atomic<uint64_t> FBeats{0};
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStop = false;
    std::thread FThread;
};

class WindowSoakTest : public TWindowFixture {
protected:
    void SetUp() override
    {
        TWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        LearnFieldNames(*FForm1);
        for (const std::string& name : FieldNames) {
            auto* edit = FForm1->findChild<TEdit*>(QString::fromStdString(name));
            ASSERT_NE(edit, nullptr) << name;
            FEdits.push_back(edit);
            FNames.emplace_back(name);
        }
        FBoxes = std::make_unique<TBoxWatcher>();
    }

    void TearDown() override
    {
        FBoxes.reset();
        TWindowFixture::TearDown();
    }

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(FRandom); }
    bool Chance(int percent) { return Pick(0, 99) < percent; }

    TWindowState Snapshot() const
    {
        TWindowState state;
        for (size_t i = 0; i < FEdits.size(); ++i)
            state.Texts[FNames[i]] = FEdits[i]->text().toStdString();
        for (const TElement element : AllElements)
            state.Gauges[Index(element)] = FForm1->Gauge(element)->Progress();
        return state;
    }

    TEdit* Edit(const std::string& name) const
    {
        for (size_t i = 0; i < FNames.size(); ++i) {
            if (FNames[i] == name)
                return FEdits[i];
        }
        return nullptr;
    }

    // --- Random texts, biased toward integers so that "Calculer" often gets through.

    std::string RandomIntegerText(TFieldKind kind)
    {
        int64_t value;
        if (Chance(3)) {
            const int64_t edges[] = {2147483647, -2147483647 - 1, 2147483648, -2147483649LL, 4294967295};
            value = edges[Pick(0, 4)];
        } else if (kind == TFieldKind::Pure || kind == TFieldKind::Boosted) {
            value = Chance(8) ? Pick(-50, 0) : Pick(0, 2500);
        } else if (kind == TFieldKind::Spell) {
            value = Pick(-100, 300);
        } else {
            value = Pick(-1000, 5000);
        }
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
        std::snprintf(digits, sizeof digits, Chance(50) ? "%X" : "%x",
                      static_cast<unsigned>(static_cast<uint32_t>(value)));
        return prefixes[Pick(0, 4)] + std::string(digits);
    }

    std::string RandomCharacters(int length)
    {
        // Digits weigh most; signs, hexadecimal prefixes, letters and spaces break them.
        static const std::string alphabet = "01234567890123456789-+$xX abfAFgz";
        std::string text;
        for (int i = 0; i < length; ++i)
            text += alphabet[static_cast<size_t>(Pick(0, static_cast<int>(alphabet.size()) - 1))];
        return text;
    }

    std::string RandomTypedText(TFieldKind kind)
    {
        const int form = Pick(0, 99);
        if (form < 4)
            return {};
        if (form < 70)
            return RandomIntegerText(kind);
        return RandomCharacters(Pick(1, 5));
    }

    std::string RandomPastedText(TFieldKind kind)
    {
        return Chance(80) ? RandomIntegerText(kind) : RandomCharacters(Pick(1, 8));
    }

    // --- Steps: one key or click, then the check.

    void Log(const std::string& line)
    {
        FRecent.push_back(line);
        if (FRecent.size() > RecentStepCount)
            FRecent.pop_front();
    }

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
                out << "box " << Quoted(box.Text.toStdString()) << " has caption "
                    << Quoted(box.Caption.toStdString()) << ", icon " << box.Icon << ", " << box.ButtonCount
                    << " buttons\n";
        }
        if (seen != expected.Boxes)
            out << "boxes: expected " << Listed(expected.Boxes) << ", seen " << Listed(seen) << '\n';

        const TWindowState actual = Snapshot();
        for (const std::string& name : FieldNames) {
            if (actual.Texts.at(name) != expected.State.Texts.at(name))
                out << name << ": expected " << Quoted(expected.State.Texts.at(name)) << ", shows "
                    << Quoted(actual.Texts.at(name)) << '\n';
        }
        for (size_t i = 0; i < ElementCount; ++i) {
            if (actual.Gauges[i] != expected.State.Gauges[i])
                out << "gauge of element " << i << ": expected " << expected.State.Gauges[i] << ", shows "
                    << actual.Gauges[i] << '\n';
        }
        for (size_t i = 0; i < FEdits.size(); ++i) {
            if (const TEntryField* model = FEdits[i]->Model(); model && model->Text() != actual.Texts.at(FNames[i]))
                out << FNames[i] << ": the field holds " << Quoted(model->Text()) << " but shows "
                    << Quoted(actual.Texts.at(FNames[i])) << '\n';
        }

        // The statistic rules' lasting effects. Checked per statistic: a colour depends
        // only on its own pair, so this holds in particular when all ten are integers.
        const QColor shownGreen(0, 128, 0);
        for (const auto& [pureName, boostedName] : StatPairs) {
            const std::string& pure = actual.Texts.at(pureName);
            const std::string& boosted = actual.Texts.at(boostedName);
            if (pure.empty() || boosted.empty())
                out << "a statistic field is empty: " << pureName << "=" << Quoted(pure) << " " << boostedName
                    << "=" << Quoted(boosted) << '\n';
            const TEdit* boostedEdit = Edit(boostedName);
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
            if (Edit(pureName)->FontColor() != clWindowText)
                out << pureName << ": a pure field turned a colour\n";
        }
        return out.str();
    }

    // --- Keys in a field.

    enum class TKey { Character, Backspace, Delete, Paste };

    // Works out what the line edit will hold after the key from its text, caret and
    // selection, then predicts the window from that one user change.
    void PressKey(TEdit* edit, const std::string& name, TKey key, char character = 0,
                         const QString& clipboard = {})
    {
        FBefore = Snapshot();
        const QString before = edit->text();
        const bool selected = edit->hasSelectedText();
        const int start = selected ? edit->selectionStart() : edit->cursorPosition();
        const int length = selected ? edit->selectionLength() : 0;
        QString typed = before;
        std::string label;
        switch (key) {
        case TKey::Character:
            typed.replace(start, length, QChar::fromLatin1(character));
            label = std::string("key '") + character + "'";
            break;
        case TKey::Paste:
            typed.replace(start, length, clipboard);
            label = "Ctrl+V " + Quoted(clipboard.toStdString());
            break;
        case TKey::Backspace:
            if (selected)
                typed.remove(start, length);
            else if (start > 0)
                typed.remove(start - 1, 1);
            label = "Backspace";
            break;
        case TKey::Delete:
            if (selected)
                typed.remove(start, length);
            else
                typed.remove(start, 1);
            label = "Delete";
            break;
        }
        // The rank field is read-only: whatever the key, its text stays.
        if (KindOf(name) == TFieldKind::Rank)
            typed = before;

        const std::string what = name + " " + label + " on " + Quoted(before.toStdString())
                                 + (selected ? " selection " : " caret ") + std::to_string(start)
                                 + (selected ? "+" + std::to_string(length) : "") + " -> "
                                 + Quoted(typed.toStdString());
        const TExpectation expected = typed == before ? TExpectation{FBefore, {}}
                                                      : PredictUserChange(FBefore, name, typed.toStdString());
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
    void EnterField(TEdit* edit, const std::string& name, bool selectAll)
    {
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

    std::pair<TEdit*, std::string> RandomField()
    {
        const size_t i = static_cast<size_t>(Pick(0, static_cast<int>(FEdits.size()) - 1));
        return {FEdits[i], FNames[i]};
    }

    void TypeText()
    {
        const auto [edit, name] = RandomField();
        const std::string text = RandomTypedText(KindOf(name));
        Log("action " + std::to_string(FAction) + ": type " + Quoted(text) + " into " + name);
        if (text.empty())
            return EmptyField(edit, name);
        return TypeInto(edit, name, text, Chance(70));
    }

    void TypeInto(TEdit* edit, const std::string& name, const std::string& text, bool selectAll)
    {
        EnterField(edit, name, selectAll);
        for (const char character : text) {
            // Now and then a slip of the finger, corrected or not.
            if (Chance(4)) {
                PressKey(edit, name, TKey::Backspace);
            } else if (Chance(2)) {
                PressKey(edit, name, TKey::Delete);
            }
            PressKey(edit, name, TKey::Character, character);
        }
    }

    // What a user does after an error box: retype a statistic or spell field that
    // holds no integer. Without it "Calculer" would almost never get through.
    void CorrectField()
    {
        std::vector<size_t> wrong;
        for (size_t i = 0; i < FEdits.size(); ++i) {
            const TFieldKind kind = KindOf(FNames[i]);
            if ((kind == TFieldKind::Pure || kind == TFieldKind::Boosted || kind == TFieldKind::Spell)
                && !IsIntegerText(FEdits[i]->text().toStdString()))
                wrong.push_back(i);
        }
        if (wrong.empty())
            return TypeText();
        const size_t i = wrong[static_cast<size_t>(Pick(0, static_cast<int>(wrong.size()) - 1))];
        std::string text;
        do
            text = RandomIntegerText(KindOf(FNames[i]));
        while (!IsIntegerText(text));
        Log("action " + std::to_string(FAction) + ": correct " + FNames[i] + " to " + Quoted(text));
        return TypeInto(FEdits[i], FNames[i], text, true);
    }

    void EmptyField(TEdit* edit, const std::string& name)
    {
        EnterField(edit, name, true);
        return PressKey(edit, name, Chance(75) ? TKey::Delete : TKey::Backspace);
    }

    void EmptyRandomField()
    {
        const auto [edit, name] = RandomField();
        Log("action " + std::to_string(FAction) + ": empty " + name);
        return EmptyField(edit, name);
    }

    void PasteText()
    {
        const auto [edit, name] = RandomField();
        QString text = QString::fromStdString(RandomPastedText(KindOf(name)));
        std::string source;
        // Copying one field into another: a statistic's own twin most of all, which is
        // the one way a pure field gets the very text its boosted field holds.
        const TFieldKind kind = KindOf(name);
        if ((kind == TFieldKind::Pure || kind == TFieldKind::Boosted) && Chance(20)) {
            for (const auto& [pure, boosted] : StatPairs) {
                if (name == pure)
                    source = boosted;
                else if (name == boosted)
                    source = pure;
            }
        } else if (Chance(10)) {
            source = RandomField().second;
        }
        if (!source.empty() && !Edit(source)->text().isEmpty())
            text = Edit(source)->text();
        else
            source.clear();
        Log("action " + std::to_string(FAction) + ": paste " + Quoted(text.toStdString()) + " into " + name
            + (source.empty() ? "" : ", copied from " + source));
        QApplication::clipboard()->setText(text);
        EnterField(edit, name, Chance(70));
        return PressKey(edit, name, TKey::Paste, 0, text);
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
        switch (action(FRandom)) {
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

    std::string Recent() const
    {
        std::string text;
        for (const std::string& line : FRecent)
            text += line + "\n";
        return text;
    }

    std::unique_ptr<TBoxWatcher> FBoxes;
    std::unique_ptr<TWatchdog> FWatchdog;
    std::vector<TEdit*> FEdits;
    std::vector<std::string> FNames;
    std::mt19937 FRandom;
    uint64_t FAction = 0;
    TWindowState FBefore;
    std::deque<std::string> FRecent;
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
    FRandom.seed(seed);
    FWatchdog = std::make_unique<TWatchdog>(seed);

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

    std::cout << "[ soak     ] " << actions << " actions, " << FSteps << " steps, " << FBoxCount
              << " error boxes in " << seconds << " s: " << static_cast<double>(actions) / seconds
              << " actions/s" << std::endl;
    std::cout << "[ soak     ] Calculer: " << FCalculations << " complete, " << FCalculationsWithoutInteger
              << " stopped at a field without an integer, " << FCalculationsFailed
              << " stopped by a floating-point error" << std::endl;
    std::cout << "[ soak     ] VmRSS " << warmKb << " kB after " << warmedAt
              << " actions, " << endKb << " kB at the end (" << (endKb - warmKb) << " kB)" << std::endl;
    // AddressSanitizer keeps freed memory in quarantine, so resident memory says nothing
    // about leaks there (LeakSanitizer reports those at exit instead).
    if (!UnderAddressSanitizer) {
        EXPECT_LE(endKb - warmKb, RssGrowthLimitKb)
            << "resident memory grew from " << warmKb << " kB to " << endKb << " kB (SOAK_SEED=" << seed << ")";
    }
}

} // namespace
