// The main and about windows driven through their public surface: real key presses and
// clicks on the offscreen platform, error boxes captured as they open.
#include "Application.h"
#include "BoxWatcher.h"
#include "WindowFixture.h"
#include "Button.h"
#include "Edit.h"
#include "Gauges.h"
#include "GroupBox.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

using WindowTest = TWindowFixture;

QString NotInteger(const QString& text)
{
    return QStringLiteral("'") + text + QStringLiteral("' n'est pas une valeur entière correcte.");
}

TEST_F(WindowTest, LayoutMatchesTheTable)
{
    struct Case {
        const char* Name;
        const char* Parent;
        int Left, Top, Width, Height;
    };
    const Case cases[] = {
        {"GroupBox1", "ClientArea", 6, 6, 259, 241},  {"GroupBox3", "ClientArea", 270, 6, 197, 243},
        {"GroupBox4", "ClientArea", 6, 254, 551, 211}, {"Button1", "ClientArea", 482, 116, 75, 25},
        {"Button2", "ClientArea", 480, 44, 75, 25},   {"Button3", "ClientArea", 482, 80, 75, 25},
        {"Edit1", "GroupBox1", 82, 63, 41, 21},       {"Edit6", "GroupBox1", 140, 63, 41, 21},
        {"Edit2", "GroupBox1", 82, 87, 41, 21},       {"Edit7", "GroupBox1", 140, 87, 41, 21},
        {"Edit3", "GroupBox1", 82, 110, 41, 21},      {"Edit8", "GroupBox1", 140, 110, 41, 21},
        {"Edit4", "GroupBox1", 82, 134, 41, 21},      {"Edit9", "GroupBox1", 140, 134, 41, 21},
        {"Edit5", "GroupBox1", 82, 157, 41, 21},      {"Edit10", "GroupBox1", 140, 159, 41, 21},
        {"Edit11", "GroupBox3", 78, 35, 41, 21},      {"Edit12", "GroupBox3", 78, 59, 41, 21},
        {"Edit14", "GroupBox3", 78, 82, 41, 21},      {"Edit13", "GroupBox3", 78, 106, 41, 21},
        {"Edit15", "GroupBox3", 78, 129, 41, 21},     {"Edit30", "GroupBox3", 78, 153, 41, 21},
        {"Label47", "GroupBox3", 14, 192, 99, 27},    {"Edit39", "GroupBox3", 138, 195, 41, 21},
        {"Gauge1", "GroupBox4", 72, 26, 411, 17},     {"Edit32", "GroupBox4", 498, 26, 41, 21},
        {"Gauge2", "GroupBox4", 72, 52, 411, 17},     {"Edit33", "GroupBox4", 498, 50, 41, 21},
        {"Gauge3", "GroupBox4", 72, 74, 411, 17},     {"Edit35", "GroupBox4", 498, 73, 41, 21},
        {"Gauge4", "GroupBox4", 74, 96, 411, 17},     {"Edit34", "GroupBox4", 498, 97, 41, 21},
        {"Gauge5", "GroupBox4", 72, 120, 411, 17},    {"Edit37", "GroupBox4", 498, 121, 41, 21},
        {"Gauge7", "GroupBox4", 72, 148, 411, 17},    {"Edit38", "GroupBox4", 498, 146, 41, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* widget = FForm1->findChild<QWidget*>(QString::fromLatin1(c.Name));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromLatin1(c.Parent));
        EXPECT_EQ(widget->geometry(), QRect(c.Left, c.Top, c.Width, c.Height));
    }

    // Labels size themselves to their text and keep their right edges.
    struct LabelCase {
        const char* Name;
        int Right, Top;
        const char* Caption;
    };
    const LabelCase labels[] = {
        {"Label6", 108, 46, "Pur"},       {"Label7", 177, 46, "Booste"},     {"Label1", 63, 66, "Force :"},
        {"Label2", 63, 91, "End :"},      {"Label3", 63, 112, "Dext :"},     {"Label4", 63, 139, "Sag :"},
        {"Label5", 63, 162, "Int :"},     {"Label26", 109, 18, "Puiss"},     {"Label20", 54, 38, "Terre : "},
        {"Label21", 54, 64, "Feu : "},    {"Label22", 54, 86, "Air : "},     {"Label23", 54, 110, "Eau : "},
        {"Label24", 54, 132, "Lumiere : "}, {"Label46", 54, 156, "Necro : "}, {"Label28", 62, 26, "Terre : "},
        {"Label29", 62, 52, "Feu : "},    {"Label30", 62, 74, "Air : "},     {"Label31", 62, 98, "Eau : "},
        {"Label32", 62, 120, "Lumiere : "}, {"Label45", 62, 148, "Necro : "},
    };
    for (const LabelCase& c : labels) {
        SCOPED_TRACE(c.Name);
        auto* label = FForm1->findChild<QLabel*>(QString::fromLatin1(c.Name));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(c.Caption));
        EXPECT_EQ(label->geometry().x() + label->geometry().width(), c.Right);
        EXPECT_EQ(label->geometry().y(), c.Top);
        EXPECT_EQ(label->height(), 13);
        EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
    }

    EXPECT_EQ(FForm1->windowTitle(), QStringLiteral("Estimation de la puissance d'un perso :"));
    EXPECT_EQ(FForm1->GroupBox1->Caption(), QStringLiteral("    Statistiques :    "));
    EXPECT_EQ(FForm1->GroupBox3->Caption(), QStringLiteral("   Puissance de sort :    "));
    EXPECT_EQ(FForm1->GroupBox4->Caption(), QStringLiteral("   Puissance elementaliste :   "));
    EXPECT_EQ(FForm1->Button1->text(), QStringLiteral("Quitter"));
    EXPECT_EQ(FForm1->Button2->text(), QStringLiteral("Calculer"));
    EXPECT_EQ(FForm1->Button3->text(), QStringLiteral("A propos"));
    EXPECT_EQ(FForm1->Label47->text(), QStringLiteral("Rang de puissance magique brute : "));
    EXPECT_EQ(QFontMetrics(FForm1->font()).height(), 13);
    // Without a window manager the client area is the outer size.
    EXPECT_EQ(FForm1->frameGeometry(), QRect(192, 107, 581, 505));
    EXPECT_TRUE(FForm1->Edit39->isReadOnly());
    EXPECT_EQ(FForm1->Edit39->focusPolicy(), Qt::StrongFocus);
    EXPECT_FALSE(FForm1->Edit32->isReadOnly());

    const QColor fore[] = {QColor(0, 128, 0), QColor(255, 0, 0), FForm1->palette().color(QPalette::Window),
                           QColor(0, 0, 255), QColor(255, 255, 0), QColor(0, 0, 0)};
    for (const TElement element : AllElements)
        EXPECT_EQ(FForm1->Gauge(element)->ForeColor(), fore[Index(element)]);
}

TEST_F(WindowTest, StartsActivatedWithFocusInPureForce)
{
    EXPECT_TRUE(FForm1->Activated());
    EXPECT_EQ(QApplication::focusWidget(), FForm1->Edit1);
    EXPECT_EQ(FForm1->Edit1->selectedText(), QStringLiteral("0"));
    for (TEdit* edit : {FForm1->Edit1, FForm1->Edit2, FForm1->Edit3, FForm1->Edit4, FForm1->Edit5, FForm1->Edit6,
                        FForm1->Edit7, FForm1->Edit8, FForm1->Edit9, FForm1->Edit10, FForm1->Edit11,
                        FForm1->Edit12, FForm1->Edit13, FForm1->Edit14, FForm1->Edit15, FForm1->Edit30})
        EXPECT_EQ(Text(edit), QStringLiteral("0")) << edit->objectName().toStdString();
    for (TEdit* edit :
         {FForm1->Edit39, FForm1->Edit32, FForm1->Edit33, FForm1->Edit34, FForm1->Edit35, FForm1->Edit37, FForm1->Edit38})
        EXPECT_EQ(Text(edit), QString()) << edit->objectName().toStdString();
    for (const TElement element : AllElements)
        EXPECT_EQ(FForm1->Gauge(element)->Progress(), 0);
    EXPECT_FALSE(FForm2->isVisible());
}

TEST_F(WindowTest, TabOrderWalksEveryControlAndWraps)
{
    const QWidget* expected[] = {
        FForm1->Edit1,  FForm1->Edit2,  FForm1->Edit3,  FForm1->Edit4,  FForm1->Edit5,   FForm1->Edit6,  FForm1->Edit7,
        FForm1->Edit8,  FForm1->Edit9,  FForm1->Edit10, FForm1->Edit11, FForm1->Edit12,  FForm1->Edit13, FForm1->Edit14,
        FForm1->Edit15, FForm1->Edit30, FForm1->Edit39, FForm1->Edit32, FForm1->Edit33,  FForm1->Edit34, FForm1->Edit35,
        FForm1->Edit37, FForm1->Edit38, FForm1->Button1, FForm1->Button2, FForm1->Button3, FForm1->Edit1,
    };
    ASSERT_EQ(QApplication::focusWidget(), FForm1->Edit1);
    for (size_t i = 1; i < std::size(expected); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), expected[i]) << "after " << i << " Tab presses";
        if (auto* edit = qobject_cast<TEdit*>(QApplication::focusWidget()))
            EXPECT_EQ(edit->selectedText(), edit->text()) << "Tab selects the whole text";
    }
    for (size_t i = std::size(expected) - 1; i-- > 0;) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), expected[i]) << "Shift+Tab back to " << i;
    }
}

TEST_F(WindowTest, ClickPlacesTheCaretWithoutSelecting)
{
    QTest::mouseClick(FForm1->Edit11, Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_EQ(QApplication::focusWidget(), FForm1->Edit11);
    EXPECT_FALSE(FForm1->Edit11->hasSelectedText());
}

struct TCalculation {
    const char* Name;
    const char* Sag;
    const char* Int;
    const char* Spells[6]; // window order: Terre, Feu, Air, Eau, Lumiere, Necro
    const char* Rank;
    int Gauges[6];
    const char* Powers[6];
};

TEST_F(WindowTest, CalculerFillsRankGaugesAndPowers)
{
    const TCalculation cases[] = {
        {"ordinary", "420", "180", {"12", "0", "25", "8", "0", "3"}, "3", {91, 41, 100, 64, 93, 45},
         {"409", "185", "448", "288", "415", "203"}},
        {"extended", "1818", "1093", {"0", "0", "0", "0", "0", "0"}, "17", {87, 61, 80, 71, 100, 61},
         {"1561", "1108", "1448", "1274", "1804", "1108"}},
        {"negative", "100", "0", {"-100", "0", "0", "0", "0", "0"}, "0", {0, 2, 50, 26, 100, 2},
         {"-34", "2", "49", "25", "98", "2"}},
        {"all negative", "100", "100", {"-200", "-200", "-200", "-200", "-200", "-200"}, "0",
         {100, 100, 100, 100, 100, 100}, {"-301", "-300", "-300", "-300", "-300", "-300"}},
        {"narrowing", "1", "0", {"-85899410", "0", "-100", "-100", "-100", "-100"}, "0", {96, 100, 0, 0, 0, 0},
         {"-858993", "0", "-1", "-1", "0", "-1"}},
        {"hexadecimal", "$1A4", "0xB4", {"x0C", "0", "25", "8", "0", "3"}, "3", {91, 41, 100, 64, 93, 45},
         {"409", "185", "448", "288", "415", "203"}},
    };
    TBoxWatcher boxes;
    for (const TCalculation& c : cases) {
        SCOPED_TRACE(c.Name);
        Paste(FForm1->Edit9, QString::fromUtf8(c.Sag)); // boosted fields: typed directly
        Paste(FForm1->Edit10, QString::fromUtf8(c.Int));
        for (const TElement element : AllElements)
            Paste(FForm1->SpellField(element), QString::fromUtf8(c.Spells[Index(element)]));
        Click(FForm1->Button2);
        EXPECT_EQ(Text(FForm1->Edit39), QString::fromUtf8(c.Rank));
        for (const TElement element : AllElements) {
            EXPECT_EQ(FForm1->Gauge(element)->Progress(), c.Gauges[Index(element)]) << Index(element);
            EXPECT_EQ(Text(FForm1->PowerField(element)), QString::fromUtf8(c.Powers[Index(element)])) << Index(element);
        }
    }
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{});
}

TEST_F(WindowTest, CalculerStopsAtTheFirstErrorAndKeepsWhatItWrote)
{
    TBoxWatcher boxes;
    // Starting state: the rank, then 0/0.
    Click(FForm1->Button2);
    EXPECT_EQ(Text(FForm1->Edit39), QStringLiteral("0"));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].Text, QStringLiteral("Opération en virgule flottante incorrecte."));
    EXPECT_EQ(boxes.Boxes()[0].Caption, Application->Title());
    EXPECT_EQ(boxes.Boxes()[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.Boxes()[0].ButtonCount, 1);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == Form1->Button2; }))
        << "focus back on Calculer";
    for (const TElement element : AllElements) {
        EXPECT_EQ(FForm1->Gauge(element)->Progress(), 0);
        EXPECT_EQ(Text(FForm1->PowerField(element)), QString());
    }

    // A good calculation, then errors at each stage over it.
    Paste(FForm1->Edit9, QStringLiteral("420"));
    Paste(FForm1->Edit10, QStringLiteral("180"));
    const char* spells[] = {"12", "0", "25", "8", "0", "3"};
    for (const TElement element : AllElements)
        Paste(FForm1->SpellField(element), QString::fromUtf8(spells[Index(element)]));
    Click(FForm1->Button2);
    ASSERT_EQ(Text(FForm1->Edit32), QStringLiteral("409"));
    boxes.Clear();

    // A spell field with no integer: the new rank only.
    Paste(FForm1->Edit9, QStringLiteral("1818"));
    Paste(FForm1->Edit12, QStringLiteral("abc"));
    Click(FForm1->Button2);
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{NotInteger(QStringLiteral("abc"))});
    EXPECT_EQ(Text(FForm1->Edit39), QStringLiteral("12"));
    EXPECT_EQ(FForm1->Gauge1->Progress(), 91);
    EXPECT_EQ(Text(FForm1->Edit32), QStringLiteral("409"));
    boxes.Clear();

    // Air and Necro both wrong: Necro is read first.
    Paste(FForm1->Edit12, QStringLiteral("0"));
    Paste(FForm1->Edit14, QStringLiteral("air"));
    Paste(FForm1->Edit30, QStringLiteral("necro"));
    Click(FForm1->Button2);
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{NotInteger(QStringLiteral("necro"))});
    boxes.Clear();

    // Boosted Sag wrong: nothing written.
    Paste(FForm1->Edit14, QStringLiteral("25"));
    Paste(FForm1->Edit30, QStringLiteral("3"));
    Paste(FForm1->Edit39, QStringLiteral("ignored")); // read-only: typing changes nothing
    EXPECT_EQ(Text(FForm1->Edit39), QStringLiteral("12"));
    Paste(FForm1->Edit9, QStringLiteral("<b>x</b>"));
    boxes.Clear(); // the boosted rule itself reported it
    Click(FForm1->Button2);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].Text, NotInteger(QStringLiteral("<b>x</b>")));
    EXPECT_EQ(boxes.Boxes()[0].Format, Qt::PlainText);
    EXPECT_EQ(Text(FForm1->Edit39), QStringLiteral("12"));

    // Percentage beyond 64 bits: the rank and Terre's gauge, then the error.
    Paste(FForm1->Edit9, QStringLiteral("17"));
    Paste(FForm1->Edit10, QStringLiteral("16"));
    const char* tiny[] = {"-50", "-100", "-100", "-100", "-100", "-100"};
    for (const TElement element : AllElements)
        Paste(FForm1->SpellField(element), QString::fromUtf8(tiny[Index(element)]));
    FForm1->Gauge1->SetProgress(5);
    boxes.Clear();
    Click(FForm1->Button2);
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{QStringLiteral("Opération en virgule flottante incorrecte.")});
    EXPECT_EQ(Text(FForm1->Edit39), QStringLiteral("0"));
    EXPECT_EQ(FForm1->Gauge1->Progress(), 100);
    EXPECT_EQ(FForm1->Gauge2->Progress(), 41);
    EXPECT_EQ(Text(FForm1->Edit32), QStringLiteral("409"));
    boxes.Clear();

    // Largest zero with Terre negative.
    Paste(FForm1->Edit9, QStringLiteral("100"));
    Paste(FForm1->Edit10, QStringLiteral("0"));
    const char* zero[] = {"-100", "-100", "-100", "-25", "-100", "-100"};
    for (const TElement element : AllElements)
        Paste(FForm1->SpellField(element), QString::fromUtf8(zero[Index(element)]));
    Click(FForm1->Button2);
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{QStringLiteral("Division par zéro en virgule flottante.")});
    EXPECT_EQ(FForm1->Gauge1->Progress(), 100);
}

TEST_F(WindowTest, StatisticRulesThroughKeys)
{
    TBoxWatcher boxes;
    Type(FForm1->Edit4, QStringLiteral("150"));
    EXPECT_EQ(Text(FForm1->Edit9), QStringLiteral("150"));
    Type(FForm1->Edit9, QStringLiteral("200"));
    EXPECT_EQ(FForm1->Edit9->FontColor(), clGreen);
    EXPECT_EQ(FForm1->Edit9->palette().color(QPalette::Text), QColor(0, 128, 0));
    Type(FForm1->Edit9, QStringLiteral("100"));
    EXPECT_EQ(FForm1->Edit9->FontColor(), clWindowText);
    EXPECT_NE(FForm1->Edit9->palette().color(QPalette::Text), QColor(0, 128, 0));

    // Emptying a field gives "0" at once, the twin follows.
    Type(FForm1->Edit4, QString());
    EXPECT_EQ(Text(FForm1->Edit4), QStringLiteral("0"));
    EXPECT_EQ(Text(FForm1->Edit9), QStringLiteral("0"));
    EXPECT_TRUE(boxes.Boxes().empty());

    // A letter in a pure field: two identical boxes, the text in both fields.
    Type(FForm1->Edit9, QStringLiteral("7"));
    ASSERT_EQ(FForm1->Edit9->FontColor(), clGreen);
    Type(FForm1->Edit4, QStringLiteral("z"));
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{NotInteger(QStringLiteral("z")), NotInteger(QStringLiteral("z"))}));
    EXPECT_EQ(Text(FForm1->Edit9), QStringLiteral("z"));
    EXPECT_EQ(FForm1->Edit9->FontColor(), clGreen) << "the colour stays when the rule fails";
    for (const TSeenBox& box : boxes.Boxes())
        EXPECT_EQ(box.Caption, Application->Title());

    // Typing one character at a time: one notification per key.
    boxes.Clear();
    Type(FForm1->Edit4, QStringLiteral("12"));
    EXPECT_EQ(Text(FForm1->Edit9), QStringLiteral("12"));
    EXPECT_TRUE(boxes.Boxes().empty());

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

TEST_F(WindowTest, EnterPressesOnlyAFocusedButton)
{
    TBoxWatcher boxes;
    Type(FForm1->Edit9, QStringLiteral("420"));
    Type(FForm1->Edit10, QStringLiteral("180"));
    QTest::keyClick(FForm1->Edit10, Qt::Key_Return);
    EXPECT_EQ(Text(FForm1->Edit39), QString()) << "Enter in a field presses nothing";
    FForm1->Button2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(FForm1->Button2, Qt::Key_Return);
    EXPECT_EQ(Text(FForm1->Edit39), QStringLiteral("3"));
    Type(FForm1->Edit9, QStringLiteral("840"));
    FForm1->Button2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(FForm1->Button2, Qt::Key_Space);
    EXPECT_EQ(Text(FForm1->Edit39), QStringLiteral("6"));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(WindowTest, SmallerWindowScrollsAndLargerMovesNothing)
{
    auto* area = FForm1->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->focusPolicy(), Qt::NoFocus);
    const QPoint before = FForm1->Button2->mapTo(FForm1.get(), QPoint(0, 0));
    FForm1->resize(300, 200);
    QTest::qWait(10);
    EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    FForm1->resize(900, 800);
    QTest::qWait(10);
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    EXPECT_EQ(FForm1->Button2->mapTo(FForm1.get(), QPoint(0, 0)), before);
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
        EXPECT_EQ(QApplication::focusWidget(), FForm2->Memo1) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() + " in " + QApplication::focusWidget()->window()->objectName().toStdString() : "none");
        EXPECT_FALSE(FForm2->Memo1->textCursor().hasSelection());
        EXPECT_EQ(FForm2->Memo1->textCursor().position(), 0);
        EXPECT_EQ(FForm2->Memo1->toPlainText(), CreditsText());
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
        EXPECT_EQ(FForm2->Memo1->toPlainText(), CreditsText());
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
