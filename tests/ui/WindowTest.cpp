// The main and about windows driven through their public surface: real key presses and
// clicks on the offscreen platform, error boxes captured as they open.
#include "Application.h"
#include "BoxWatcher.h"
#include "Button.h"
#include "Edit.h"
#include "ExpectedCredits.h"
#include "Gauges.h"
#include "GroupBox.h"
#include "QtColor.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WindowFixture.h"

#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using WindowTest = TWindowFixture;

// The group each kind of field sits in.
QString GroupOf(TRoleKind kind)
{
    switch (kind) {
    case TRoleKind::Pure:
    case TRoleKind::Boosted: return QStringLiteral("GroupBox1");
    case TRoleKind::Spell:
    case TRoleKind::Rank: return QStringLiteral("GroupBox3");
    default: return QStringLiteral("GroupBox4");
    }
}

TEST_F(WindowTest, FieldsAndGaugesSitInTheirGroups)
{
    // Each control's place and size are its row's (HandlerTest), and the rows are the
    // approved layout (LayoutPictureTest). Here: the window's font, place and caption, and
    // the group, editing and focus of each field and gauge.
    EXPECT_EQ(QFontMetrics(FForm1->font()).height(), TextHeight);
    // Without a window manager the client area is the outer size.
    EXPECT_EQ(FForm1->frameGeometry(), QRect(MainWindow.Left, MainWindow.Top, MainWindow.Width, MainWindow.Height));
    EXPECT_EQ(FForm1->windowTitle(), QString::fromUtf8(MainWindow.Caption));

    for (TEdit* field : Fields(*FForm1)) {
        SCOPED_TRACE(field->objectName().toStdString());
        const TRole role = RoleOf(*FForm1, field);
        ASSERT_NE(role.Kind, TRoleKind::None);
        EXPECT_EQ(field->parentWidget()->objectName(), GroupOf(role.Kind));
        EXPECT_EQ(field->isReadOnly(), role.Kind == TRoleKind::Rank);
        EXPECT_EQ(field->focusPolicy(), Qt::StrongFocus);
    }
    for (const TElement element : AllElements) {
        SCOPED_TRACE(Index(element));
        EXPECT_EQ(Gauge(*FForm1, element)->parentWidget(), FForm1->GroupBox4);
        // Each gauge sits on its power field's row, to its left.
        EXPECT_LT(std::abs(Gauge(*FForm1, element)->y() - PowerField(*FForm1, element)->y()), 3);
        EXPECT_LT(Gauge(*FForm1, element)->geometry().right(), PowerField(*FForm1, element)->x());
    }
}

TEST_F(WindowTest, LabelsFitTheirTextAndKeepTheirRightEdge)
{
    // Each label shows its row's text and is as wide as that text measures, so whatever
    // the font it ends where its row puts its right edge: against its field. A wrapped
    // label keeps its row's place and size.
    for (const TControlRow& row : MainControls()) {
        if (row.Kind != TControlKind::Label)
            continue;
        SCOPED_TRACE(row.Name);
        auto* label = qobject_cast<QLabel*>(FForm1->Control(row.Name));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(row.Text));
        EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
        if (row.Options & Wrapped) {
            EXPECT_EQ(label->geometry(), QRect(row.Left, row.Top, row.Width, row.Height));
            continue;
        }
        EXPECT_EQ(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
        EXPECT_EQ(label->x() + label->width(), row.Left + row.Width);
        EXPECT_EQ(label->y(), row.Top);
        EXPECT_EQ(label->height(), row.Height);
    }
    // The groups and buttons show their rows' captions too.
    for (const TControlRow& row : MainControls()) {
        SCOPED_TRACE(row.Name);
        if (row.Kind == TControlKind::GroupBox) {
            auto* group = qobject_cast<TGroupBox*>(FForm1->Control(row.Name));
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(group->Caption(), QString::fromUtf8(row.Text));
        } else if (row.Kind == TControlKind::Button) {
            auto* button = qobject_cast<TButton*>(FForm1->Control(row.Name));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), QString::fromUtf8(row.Text));
        }
    }
}

TEST_F(WindowTest, GaugesHaveTheirElementsColours)
{
    for (const TControlRow& row : MainControls()) {
        if (row.Kind != TControlKind::Gauge)
            continue;
        SCOPED_TRACE(row.Name);
        auto* gauge = qobject_cast<TGauge*>(FForm1->Control(row.Name));
        ASSERT_NE(gauge, nullptr);
        EXPECT_EQ(gauge->ForeColor(), QtColor(row.Color, gauge));
    }
}

TEST_F(WindowTest, StartsActivatedWithFocusInPureForce)
{
    EXPECT_TRUE(FForm1->Activated());
    EXPECT_EQ(QApplication::focusWidget(), PureField(*FForm1, TStat::Force));
    EXPECT_EQ(PureField(*FForm1, TStat::Force)->selectedText(), QStringLiteral("0"));
    // Statistics (boosted copied from pure) and spells start at "0"; results are empty.
    for (TEdit* field : Fields(*FForm1)) {
        const TRoleKind kind = RoleOf(*FForm1, field).Kind;
        const bool input = kind == TRoleKind::Pure || kind == TRoleKind::Boosted || kind == TRoleKind::Spell;
        EXPECT_EQ(Text(field), input ? QStringLiteral("0") : QString()) << field->objectName().toStdString();
    }
    for (const TElement element : AllElements)
        EXPECT_EQ(Gauge(*FForm1, element)->Progress(), 0);
    EXPECT_FALSE(FForm2->isVisible());
}

// The walk itself, both ways, is the scenario row TabWalksBothWays.
TEST_F(WindowTest, TabChainHoldsEveryControlOnceInItsOrder)
{
    std::vector<QWidget*> expected = TabChain(*FForm1);
    // Every field and button is in the chain, each once.
    EXPECT_EQ(expected.size(), FForm1->findChildren<TEdit*>().size() + FForm1->findChildren<QPushButton*>().size());
    EXPECT_EQ(std::set<QWidget*>(expected.begin(), expected.end()).size(), expected.size());
    // The irregular places: down the pure column before the boosted one, Eau before Air,
    // and "Quitter" before "Calculer" and "A propos".
    const auto position = [&expected](const QWidget* control) {
        return std::find(expected.begin(), expected.end(), control) - expected.begin();
    };
    EXPECT_EQ(position(PureField(*FForm1, TStat::Force)), 0);
    EXPECT_EQ(position(PureField(*FForm1, TStat::Int)) + 1, position(BoostedField(*FForm1, TStat::Force)));
    EXPECT_LT(position(SpellField(*FForm1, TElement::Eau)), position(SpellField(*FForm1, TElement::Air)));
    EXPECT_LT(position(PowerField(*FForm1, TElement::Eau)), position(PowerField(*FForm1, TElement::Air)));
    EXPECT_EQ(position(FForm1->Button1) + 1, position(FForm1->Button2));
    EXPECT_EQ(position(FForm1->Button3) + 1, static_cast<ptrdiff_t>(expected.size()));
}

TEST_F(WindowTest, ClickPlacesTheCaretWithoutSelecting)
{
    QTest::mouseClick(FForm1->Edit11, Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_EQ(QApplication::focusWidget(), FForm1->Edit11);
    EXPECT_FALSE(FForm1->Edit11->hasSelectedText());
}

// The worked example itself is the scenario row WorkedExample.
TEST_F(WindowTest, CalculerFillsRankGaugesAndPowers)
{
    const TWorkedExample& e = WorkedExample;
    struct Case {
        const char* Name;
        std::string Sag;
        std::string Int;
        TPerElement<std::string> Spells; // window order: Terre, Feu, Air, Eau, Lumiere, Necro
        int32_t Rank;
        TPerElement<int32_t> Gauges;
        TPerElement<int64_t> Powers;
    };
    // clang-format off
    const Case cases[] = {
        // The worked example, its numbers in each hexadecimal form.
        {"hexadecimal", "$1A4", "0xB4", {"x0C", "0", "X19", "0X8", "$0", "3"}, e.Rank, e.GaugePosition, e.ShownPower},
        {"negative", "100", "0", {"-100", "0", "0", "0", "0", "0"}, 0, {0, 2, 50, 26, 100, 2}, {-34, 2, 49, 25, 98, 2}},
        {"narrowing", "1", "0", {"-85899410", "0", "-100", "-100", "-100", "-100"}, 0, {96, 100, 0, 0, 0, 0},
         {-858993, 0, -1, -1, 0, -1}},
    };
    // clang-format on
    TBoxWatcher boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Paste(BoostedField(*FForm1, TStat::Sag), QString::fromStdString(c.Sag)); // boosted fields: typed directly
        Paste(BoostedField(*FForm1, TStat::Int), QString::fromStdString(c.Int));
        for (const TElement element : AllElements)
            Paste(SpellField(*FForm1, element), QString::fromStdString(c.Spells[Index(element)]));
        Click(FForm1->Button2);
        EXPECT_EQ(Text(FForm1->Edit39), QString::number(c.Rank));
        for (const TElement element : AllElements) {
            EXPECT_EQ(Gauge(*FForm1, element)->Progress(), c.Gauges[Index(element)]) << Index(element);
            EXPECT_EQ(Text(PowerField(*FForm1, element)), QString::number(c.Powers[Index(element)])) << Index(element);
        }
    }
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{});
}

// The starting state's 0/0, a spell without an integer and Necro read before Air are the
// scenario rows CalculerAtStartFails, CalculerStopsAtFirstError and
// CalculerReadsNecroBeforeAir.
TEST_F(WindowTest, CalculerStopsAtTheFirstErrorAndKeepsWhatItWrote)
{
    const TWorkedExample& e = WorkedExample;
    TPerElement<QString> examplePowers;
    for (const TElement element : AllElements)
        examplePowers[Index(element)] = QString::number(e.ShownPower[Index(element)]);
    TPerElement<int32_t> terreFull = e.GaugePosition;
    terreFull[Index(TElement::Terre)] = 100;
    const QString invalidOp = QStringLiteral("Opération en virgule flottante incorrecte.");
    const QString zeroDivide = QStringLiteral("Division par zéro en virgule flottante.");
    const TPerElement<const char*> unchanged{};
    struct Case {
        const char* Name;
        bool AfterWorkedExample; // the worked example calculated first
        const char* Sag;         // pasted in the boosted field; nullptr: left as it is
        const char* Int;
        TPerElement<const char*> Spells; // window order; nullptr: left as it is
        QString Box;
        QString Rank;
        TPerElement<int32_t> Gauges; // what the window shows after the box
        TPerElement<QString> Powers;
    };
    // clang-format off
    const Case cases[] = {
        {"boosted Sag without an integer: nothing written", true, "<b>x</b>", "1600", unchanged,
         NotInteger(QStringLiteral("<b>x</b>")), "3", e.GaugePosition, examplePowers},
        {"boosted Int without an integer: nothing written", true, nullptr, "int", unchanged,
         NotInteger(QStringLiteral("int")), "3", e.GaugePosition, examplePowers},
        {"percentage beyond 64 bits: the rank and Terre's gauge, then the error", true, "17", "16",
         {"-50", "-100", "-100", "-100", "-100", "-100"}, invalidOp, "0", terreFull, examplePowers},
        {"largest zero with Terre negative: the rank, then the error", true, "100", "0",
         {"-100", "-100", "-100", "-25", "-100", "-100"}, zeroDivide, "0", e.GaugePosition, examplePowers},
    };
    // clang-format on
    TBoxWatcher boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        OpenWindows();
        ASSERT_FALSE(HasFatalFailure());
        if (c.AfterWorkedExample) {
            EnterWorkedExample();
            Click(FForm1->Button2);
            ASSERT_EQ(Text(FForm1->Edit39), QString::number(e.Rank));
        }
        if (c.Sag)
            Paste(BoostedField(*FForm1, TStat::Sag), QString::fromUtf8(c.Sag));
        if (c.Int)
            Paste(BoostedField(*FForm1, TStat::Int), QString::fromUtf8(c.Int));
        for (const TElement element : AllElements) {
            if (const char* spell = c.Spells[Index(element)])
                Paste(SpellField(*FForm1, element), QString::fromUtf8(spell));
        }
        boxes.Clear(); // a statistic's own rule may have complained already

        Click(FForm1->Button2);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        const TSeenBox& box = boxes.Boxes()[0];
        EXPECT_EQ(box.Text, c.Box);
        EXPECT_EQ(box.Format, Qt::PlainText);
        EXPECT_EQ(box.Caption, Application->Title());
        EXPECT_EQ(box.Icon, QMessageBox::Critical);
        EXPECT_EQ(box.ButtonCount, 1);
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == FForm1->Button2; }))
            << "focus back on Calculer";
        EXPECT_EQ(Text(FForm1->Edit39), c.Rank);
        for (const TElement element : AllElements) {
            EXPECT_EQ(Gauge(*FForm1, element)->Progress(), c.Gauges[Index(element)]) << Index(element);
            EXPECT_EQ(Text(PowerField(*FForm1, element)), c.Powers[Index(element)]) << Index(element);
        }
    }
}

// The statistic rules through keys are the scenario rows StatisticRulesThroughKeys,
// GreenWhileBoostedExceedsPure and LetterInPureFieldGivesTwoBoxes. Here: a box that
// opens in the middle of typing, which only the desktop window lets typing go on after.
TEST_F(WindowTest, TypingGoesOnAfterABox)
{
    TBoxWatcher boxes;
    Type(FForm1->Edit4, QStringLiteral("12"));
    // "0x" on the way to "0xB4" is no integer: a box, and typing goes on where it was.
    Type(FForm1->Edit9, QStringLiteral("0xB4"));
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{NotInteger(QStringLiteral("0x"))});
    EXPECT_EQ(Text(FForm1->Edit9), QStringLiteral("0xB4"));
    EXPECT_EQ(FForm1->Edit9->FontColor(), clGreen); // 180 > 12
}

TEST_F(WindowTest, RetypingTheSelectedCharacterChangesNothing)
{
    TBoxWatcher boxes;
    Type(FForm1->Edit6, QStringLiteral("q")); // one box: no integer
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    FForm1->Edit6->selectAll();
    QTest::keyClick(FForm1->Edit6, Qt::Key_Q);
    EXPECT_EQ(boxes.Boxes().size(), 1u) << "no change, so no rule and no box";
}

TEST_F(WindowTest, UndoAndPasteReachTheModel)
{
    TBoxWatcher boxes;
    Type(FForm1->Edit5, QStringLiteral("42"));
    EXPECT_EQ(Text(FForm1->Edit10), QStringLiteral("42"));
    QTest::keyClick(FForm1->Edit5, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(Text(FForm1->Edit5), QStringLiteral("42"));
    EXPECT_EQ(Text(FForm1->Edit10), Text(FForm1->Edit5)) << "the undo reached the rules";

    // Longer than Qt's default limit of 32767 characters: nothing is cut.
    const QString longText(40000, QLatin1Char('9'));
    QApplication::clipboard()->setText(longText);
    FForm1->Edit5->selectAll();
    QTest::keyClick(FForm1->Edit5, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(FForm1->Edit5).size(), 40000);
    EXPECT_EQ(Text(FForm1->Edit10).size(), 40000);
    EXPECT_EQ(boxes.Boxes().size(), 2u); // no integer: pure rule and boosted rule
}

TEST_F(WindowTest, AboutWindowIsModalAndKeepsItsState)
{
    TBoxWatcher boxes;
    Type(FForm1->Edit9, QStringLiteral("77")); // a boosted value the activation must not overwrite
    FForm1->Button3->setFocus(Qt::TabFocusReason);

    bool checked = false;
    QTimer::singleShot(0, FForm2.get(), [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == FForm2.get(); }));
        EXPECT_TRUE(FForm2->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), FForm2.get());
        EXPECT_EQ(FForm2->frameGeometry(), QRect(192, 107, 360, 174));
        EXPECT_EQ(QApplication::focusWidget(), FForm2->Memo1)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() + " in "
                                                  + QApplication::focusWidget()->window()->objectName().toStdString()
                                            : "none");
        EXPECT_FALSE(FForm2->Memo1->textCursor().hasSelection());
        EXPECT_EQ(FForm2->Memo1->textCursor().position(), 0);
        EXPECT_EQ(FForm2->Memo1->toPlainText(), QString::fromUtf8(ExpectedCredits));
        // Keys and clicks on the main window do nothing while the about window is open
        // (sent through the window system, which is where the modality acts).
        QTest::keyClick(FForm1->windowHandle(), Qt::Key_5);
        QTest::mouseClick(FForm1->windowHandle(), Qt::LeftButton, {},
                          FForm1->Button1->mapTo(FForm1.get(), QPoint(10, 10)));
        EXPECT_EQ(FForm1->Edit1->text(), QStringLiteral("0"));
        EXPECT_TRUE(FForm1->isVisible());
        // Typing in the memo changes nothing; Enter there and Escape close nothing.
        QTest::keyClicks(FForm2->Memo1, QStringLiteral("x"));
        QTest::keyClick(FForm2->Memo1, Qt::Key_Return);
        QTest::keyClick(FForm2->Memo1, Qt::Key_Escape);
        EXPECT_EQ(FForm2->Memo1->toPlainText(), QString::fromUtf8(ExpectedCredits));
        EXPECT_TRUE(FForm2->isVisible());
        QTest::keyClick(FForm2->Memo1, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), FForm2->Button1);
        FForm2->move(250, 150);
        checked = true;
        QTest::keyClick(FForm2->Button1, Qt::Key_Return); // "Ok" has the focus
    });
    Click(FForm1->Button3);
    ASSERT_TRUE(checked);
    EXPECT_FALSE(FForm2->isVisible());
    EXPECT_EQ(FForm2->ModalResult(), TModalForm::ClosedResult);
    EXPECT_TRUE(QTest::qWaitForWindowActive(FForm1.get()));
    EXPECT_EQ(QApplication::focusWidget(), FForm1->Button3);
    EXPECT_EQ(Text(FForm1->Edit9), QStringLiteral("77"));

    // The second showing: same place it was left, focus on "Ok"; the close box ends it.
    bool second = false;
    QTimer::singleShot(0, FForm2.get(), [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == FForm2.get(); }));
        EXPECT_EQ(FForm2->pos(), QPoint(250, 150));
        EXPECT_EQ(QApplication::focusWidget(), FForm2->Button1);
        second = true;
        FForm2->close();
    });
    Click(FForm1->Button3);
    ASSERT_TRUE(second);
    EXPECT_FALSE(FForm2->isVisible());
    EXPECT_EQ(Text(FForm1->Edit9), QStringLiteral("77"));
    EXPECT_TRUE(boxes.Boxes().empty());
}

} // namespace
