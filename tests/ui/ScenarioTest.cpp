// The behaviours every view shares (tests/support/view_scenarios.json), walked through
// the main and about windows with real key presses, pastes and clicks: one test per row,
// named after it. A row's error boxes are read as they open and closed with OK.
#include "Application.h"
#include "BoxWatcher.h"
#include "Button.h"
#include "Color.h"
#include "Edit.h"
#include "ErrorText.h"
#include "Gauges.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WindowFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Turns the rows of a JSON file into parameterised tests. ReadScenarios runs while the tests are
// being listed and makes one TScenario per row: its name and its steps in order. Walk then takes
// the steps one by one, finding each control by its name through Control and Field, and hands the
// "expect" steps to Expect. The position in the steps and the boxes seen so far are fixture
// members, because a press that opens the about window makes Walk run inside itself.
struct TScenario {
    std::string Name;
    QJsonArray Steps;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TScenario; without it a failing row would be printed as raw bytes.
void PrintTo(const TScenario& scenario, std::ostream* out)
{
    *out << scenario.Name;
}

// The rows, read when the tests are listed: a file that cannot be read lists one row
// that fails with the reason.
std::vector<TScenario> ReadScenarios()
{
    QFile file(QStringLiteral(PUISSANCE_VIEW_SCENARIOS));
    // No test is running yet, so an assertion has nowhere to report. The reason travels as a step
    // of its own instead, and Walk fails on it once the row runs.
    if (!file.open(QIODevice::ReadOnly))
        return {{"Unreadable", QJsonArray{QJsonObject{{QStringLiteral("unreadable"), file.errorString()}}}}};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // fromJson gives a null document when the text does not parse, and `error` then holds the
    // reason.
    if (document.isNull())
        return {{"Unreadable", QJsonArray{QJsonObject{{QStringLiteral("unreadable"), error.errorString()}}}}};
    std::vector<TScenario> scenarios;
    for (const QJsonValue row : document.object().value(QStringLiteral("rows")).toArray()) {
        scenarios.push_back(
            {row[QStringLiteral("name")].toString().toStdString(), row[QStringLiteral("steps")].toArray()});
    }
    return scenarios;
}

// The position of a name is its enum value: Control casts the index straight to TStat or TElement,
// so "Sag" at index 3 becomes static_cast<TStat>(3). Keep both tables in the order of the
// enumerators; a name too few would leave a null pointer at the end.
constexpr std::array<const char*, StatCount> StatNames = {"Force", "End", "Dext", "Sag", "Int"};
constexpr std::array<const char*, ElementCount> ElementNames = {"Terre", "Feu", "Air", "Eau", "Lumiere", "Necro"};

class Scenario : public TWindowFixture, public ::testing::WithParamInterface<TScenario> {
protected:
    // The control a row names: "Pure Sag", "Boosted Sag", "Spell Feu", "Power Feu",
    // "Gauge Feu", "Rank", a main window's button by its caption, "About memo",
    // "About Ok".
    QWidget* Control(const QString& name) const
    {
        if (name == QLatin1String("About memo"))
            return FForm2->Memo1;
        if (name == QLatin1String("About Ok"))
            return FForm2->Button1;
        if (name == QLatin1String("Rank"))
            return FForm1->Control(RankRole());
        // Splits at the first space: "Spell Feu" gives the kind "Spell" and the rest "Feu". A name
        // that fits no pair falls through both loops to the button captions.
        const QString kind = name.section(u' ', 0, 0);
        const QString what = name.section(u' ', 1);
        for (size_t i = 0; i < StatNames.size(); ++i) {
            if (what != QLatin1String(StatNames[i]))
                continue;
            const auto stat = static_cast<TStat>(i);
            if (kind == QLatin1String("Pure"))
                return FForm1->Control(PureRole(stat));
            if (kind == QLatin1String("Boosted"))
                return FForm1->Control(BoostedRole(stat));
        }
        for (size_t i = 0; i < ElementNames.size(); ++i) {
            if (what != QLatin1String(ElementNames[i]))
                continue;
            const auto element = static_cast<TElement>(i);
            if (kind == QLatin1String("Spell"))
                return FForm1->Control(SpellRole(element));
            if (kind == QLatin1String("Power"))
                return FForm1->Control(PowerRole(element));
            if (kind == QLatin1String("Gauge"))
                return FForm1->Control(GaugeRole(element));
        }
        // The whole name is compared, and with buttons alone, so another control showing the same
        // text is not taken for one.
        for (const TControlRow& row : MainControls()) {
            if (row.Kind == TControlKind::Button && name == QString::fromUtf8(row.Text))
                return FForm1->Control(row.Name);
        }
        // This failure is not fatal and the walk goes on, so every caller has to cope with the
        // null.
        ADD_FAILURE() << "no control " << name.toStdString();
        return nullptr;
    }

    TEdit* Field(const QString& name) const
    {
        // qobject_cast passes a null through, so an unknown name is reported here a second time.
        // Callers test the result before using it.
        auto* field = qobject_cast<TEdit*>(Control(name));
        EXPECT_NE(field, nullptr) << name.toStdString() << " is no field";
        return field;
    }

    // What a box of the row shows: a text quoted as holding no integer, a text as it is,
    // or the two ends of a long text around an elision.
    static bool BoxMatches(const QJsonObject& expected, const QString& shown)
    {
        if (expected.contains(QLatin1String("notInteger"))) {
            const std::string message =
                ExpectedNotIntegerMessage(expected[QLatin1String("notInteger")].toString().toStdString());
            return shown == QString::fromStdString(ErrorBoxShownText(message));
        }
        if (expected.contains(QLatin1String("shown")))
            return shown == expected[QLatin1String("shown")].toString();
        // For "7" the shown text must begin with '777, hold the elision mark and end with 7
        // followed by the message from its closing quote on: mid(2) drops the opening quote and
        // the 7. The character must therefore be a single UTF-16 unit.
        const QString character = expected[QLatin1String("notIntegerElided")].toString();
        QString text = shown;
        // Zero-width spaces would interrupt the run of repeated characters and defeat the
        // comparisons of both ends. The size limit below counts what is left without them.
        text.remove(QChar(0x200B));
        return text.startsWith(u'\'' + character.repeated(3)) && text.contains(QStringLiteral(" […] "))
               && text.endsWith(character + NotInteger(character).mid(2)) && text.size() < 4100;
    }

    static QString Describe(const std::vector<QString>& texts)
    {
        QString all;
        // A text over 200 characters is cut to its first and last 100, so a huge paste does not
        // flood the failure report.
        for (const QString& text : texts)
            all += u'[' + (text.size() > 200 ? text.left(100) + QStringLiteral("…") + text.right(100) : text) + u']';
        return all;
    }

    void Expect(const QJsonObject& expected)
    {
        // A missing key reads as an empty object, so its loop does nothing and the row claims
        // nothing about it.
        const QJsonObject texts = expected[QLatin1String("texts")].toObject();
        for (auto it = texts.begin(); it != texts.end(); ++it) {
            if (TEdit* field = Field(it.key())) {
                EXPECT_EQ(field->text(), it.value().toString()) << "the text of " << it.key().toStdString();
            }
        }
        // Lets a row check a huge paste without spelling it out; the size counts UTF-16 units.
        const QJsonObject lengths = expected[QLatin1String("lengths")].toObject();
        for (auto it = lengths.begin(); it != lengths.end(); ++it) {
            if (TEdit* field = Field(it.key())) {
                EXPECT_EQ(field->text().size(), it.value().toInt()) << "the length of " << it.key().toStdString();
            }
        }
        const QJsonObject colours = expected[QLatin1String("colours")].toObject();
        for (auto it = colours.begin(); it != colours.end(); ++it) {
            TEdit* field = Field(it.key());
            if (!field)
                continue;
            // Any word but "green" stands for the normal window text colour.
            const bool green = it.value().toString() == QLatin1String("green");
            EXPECT_EQ(field->FontColor(), green ? clGreen : clWindowText) << "the colour of " << it.key().toStdString();
            // Compares two truths: a green field must be drawn in exactly this colour, and any
            // other field must not be.
            EXPECT_EQ(field->palette().color(QPalette::Text) == QColor(0, 128, 0), green)
                << "the drawn colour of " << it.key().toStdString();
        }
        const QJsonObject gauges = expected[QLatin1String("gauges")].toObject();
        for (auto it = gauges.begin(); it != gauges.end(); ++it) {
            if (auto* gauge = qobject_cast<TGauge*>(Control(it.key()))) {
                EXPECT_EQ(gauge->Progress(), it.value().toInt()) << "the gauge " << it.key().toStdString();
            }
        }
        // An empty list claims that no box opened. Leaving the key out claims nothing and keeps
        // the boxes for a later expectation.
        if (expected.contains(QLatin1String("boxes"))) {
            const QJsonArray wanted = expected[QLatin1String("boxes")].toArray();
            const std::vector<QString> seen = FBoxes.Texts();
            // Comparing the counts first keeps the index within both lists; the loop stops at the
            // first mismatch.
            bool same = seen.size() == static_cast<size_t>(wanted.size());
            for (size_t i = 0; same && i < seen.size(); ++i)
                same = BoxMatches(wanted[static_cast<qsizetype>(i)].toObject(), seen[i]);
            EXPECT_TRUE(same) << "the boxes: " << Describe(seen).toStdString() << ", expected "
                              << QJsonDocument(wanted).toJson(QJsonDocument::Compact).toStdString();
            for (const TSeenBox& box : FBoxes.Boxes()) {
                EXPECT_EQ(box.Format, Qt::PlainText);
                EXPECT_EQ(box.Caption, Application->Title());
                EXPECT_LE(box.Size.width(), 1024) << "the box fits on the screen";
            }
            // Boxes already checked are dropped, so the next list names only newer ones and the
            // check at the end of the row finds only those no step expected.
            FBoxes.Clear();
        }
        if (expected.contains(QLatin1String("aboutOpen"))) {
            const bool open = expected[QLatin1String("aboutOpen")].toBool();
            // Polls for up to a second, running events meanwhile, as the window may change only
            // after the step has returned.
            EXPECT_TRUE(QTest::qWaitFor([&] { return FForm2->isVisible() == open; }, 1000))
                << "the about window " << (open ? "open" : "closed");
        }
        if (expected.contains(QLatin1String("focus"))) {
            QWidget* wanted = Control(expected[QLatin1String("focus")].toString());
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == wanted; }, 1000))
                << "the focus on " << expected[QLatin1String("focus")].toString().toStdString() << ", not on "
                << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
        }
    }

    // Tab (or Shift+Tab) round the whole tab order, from the first field back to it; a
    // field Tab enters has its whole text selected.
    void WalkTabOrder(bool forward)
    {
        // With the chain A B C D, forward visits A B C D A; backward reverses all but the first,
        // giving A D C B A. The focus must already be on the first control, since each press goes
        // to whatever has the focus.
        std::vector<QWidget*> chain = TabChain(*FForm1);
        if (!forward)
            std::reverse(chain.begin() + 1, chain.end());
        chain.push_back(chain.front());
        for (size_t i = 1; i < chain.size(); ++i) {
            if (forward)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            else
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            // Fatal, because after one wrong stop all the later ones would be compared out of
            // step.
            ASSERT_EQ(QApplication::focusWidget(), chain[i]) << "after " << i << (forward ? " Tab" : " Shift+Tab");
            if (auto* edit = qobject_cast<TEdit*>(QApplication::focusWidget())) {
                EXPECT_EQ(edit->selectedText(), edit->text()) << "Tab selects the whole text";
            }
        }
    }

    static void Key(const QJsonObject& step)
    {
        const QString name = step[QLatin1String("key")].toString();
        const bool shift = step[QLatin1String("shift")].toBool();
        Qt::Key key = Qt::Key_unknown;
        // Qt reports Shift+Tab as a key of its own, Backtab, with the Shift modifier still set.
        if (name == QLatin1String("Tab"))
            key = shift ? Qt::Key_Backtab : Qt::Key_Tab;
        else if (name == QLatin1String("Enter"))
            key = Qt::Key_Return;
        else if (name == QLatin1String("Space"))
            key = Qt::Key_Space;
        else if (name == QLatin1String("Escape"))
            key = Qt::Key_Escape;
        ASSERT_NE(key, Qt::Key_unknown) << "no key " << name.toStdString();
        // With no control focused, the key goes to the active window.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_NE(target, nullptr) << "no window has the focus";
        QTest::keyClick(target, key, shift ? Qt::ShiftModifier : Qt::NoModifier);
    }

    // Walks the steps from `FNext`. A press that opens the about window walks the steps
    // that follow while it is open, from inside its modal run, until one closes it.
    void Walk(const QJsonArray& steps, bool inAbout)
    {
        while (FNext < static_cast<size_t>(steps.size()) && !HasFatalFailure()) {
            // FNext moves on before the step runs. If step 4 opens the about window, the inner
            // walk starts at 5; if step 7 closes it, the outer walk resumes at 8.
            const QJsonObject step = steps[static_cast<qsizetype>(FNext++)].toObject();
            if (step.contains(QLatin1String("unreadable"))) {
                FAIL() << "the rows cannot be read: " << step[QLatin1String("unreadable")].toString().toStdString();
            } else if (step.contains(QLatin1String("type"))) {
                if (TEdit* field = Field(step[QLatin1String("type")].toString()))
                    Type(field, step[QLatin1String("text")].toString());
            } else if (step.contains(QLatin1String("paste"))) {
                // Without "repeat" the text is pasted once.
                const int repeat = step[QLatin1String("repeat")].toInt(1);
                if (TEdit* field = Field(step[QLatin1String("paste")].toString()))
                    Paste(field, step[QLatin1String("text")].toString().repeated(repeat));
            } else if (step.contains(QLatin1String("press"))) {
                auto* button = qobject_cast<QPushButton*>(Control(step[QLatin1String("press")].toString()));
                ASSERT_NE(button, nullptr);
                if (button == FForm1->Button3) {
                    // Has to be queued before the click, which does not return while the about
                    // window runs modally; the timer fires inside that run. The captured
                    // references stay valid because this call is still waiting in Click.
                    QTimer::singleShot(0, FForm2.get(), [&] {
                        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == FForm2.get(); }));
                        Walk(steps, true);
                        // Left open, the window would keep the modal run going and the test would
                        // never end.
                        if (FForm2->isVisible()) {
                            ADD_FAILURE() << "the row left the about window open";
                            FForm2->close();
                        }
                    });
                }
                Click(button);
            } else if (step.contains(QLatin1String("focus"))) {
                if (QWidget* control = Control(step[QLatin1String("focus")].toString()))
                    control->setFocus(Qt::OtherFocusReason);
            } else if (step.contains(QLatin1String("key"))) {
                Key(step);
            } else if (step.contains(QLatin1String("tabWalk"))) {
                WalkTabOrder(step[QLatin1String("tabWalk")].toString() == QLatin1String("forward"));
            } else if (step.contains(QLatin1String("expect"))) {
                Expect(step[QLatin1String("expect")].toObject());
            } else {
                // A misspelt step fails here instead of being passed over in silence.
                FAIL() << "an unknown step: " << QJsonDocument(step).toJson(QJsonDocument::Compact).toStdString();
            }
            // The step that closes the window ends the inner walk and leaves the rest to the outer
            // one. The outer walk must not make this test: the about window is normally hidden
            // there, and it would stop after one step.
            if (inAbout && !FForm2->isVisible())
                return;
        }
    }

    TBoxWatcher FBoxes;
    // Index of the next step to run, shared by the outer and the inner walk so that no step runs
    // twice.
    size_t FNext = 0;
};

TEST_P(Scenario, Row)
{
    // GoogleTest builds a new fixture for each row, so the walk starts at step 0 with no boxes
    // seen.
    Walk(GetParam().Steps, false);
    EXPECT_EQ(FBoxes.Texts(), std::vector<QString>{}) << "boxes after the row's last expectation";
}

// The row's name becomes part of the test's name unchanged, so names in the file must be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(View, Scenario, ::testing::ValuesIn(ReadScenarios()),
                         [](const ::testing::TestParamInfo<TScenario>& info) { return info.param.Name; });

} // namespace
