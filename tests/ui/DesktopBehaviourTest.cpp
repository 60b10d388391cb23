// How the windows behave on a desktop, checked on the offscreen platform: scroll bars
// only below the controls' extent, either Enter key or Space on a focused button, boxes
// and the about window going back to the window they came from, the end request, what
// the fields show (selection, border, first characters, French menu) and the caret blink
// that stops when nothing happens. The same points are checked on a real X server by
// tests/ui/desktop_test.py.
#include "Application.h"
#include "BoxWatcher.h"
#include "Button.h"
#include "CaretBlink.h"
#include "Edit.h"
#include "GroupBox.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WindowFixture.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <set>

namespace {

using DesktopBehaviourTest = TWindowFixture;

constexpr int ExtentWidth = 557; // where the controls end in the client area
constexpr int ExtentHeight = 465;

TEST_F(DesktopBehaviourTest, ScrollBarsShowOnlyBelowTheControlsExtent)
{
    auto* area = FForm1->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->focusPolicy(), Qt::NoFocus);
    const QPoint place = FForm1->Button2->mapTo(FForm1.get(), QPoint(0, 0));
    // A bar takes room from the other direction: a horizontal bar can imply the vertical.
    const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    struct Case {
        const char* Name;
        int Width, Height;
        bool Horizontal, Vertical;
    };
    // clang-format off
    const Case cases[] = {
        {"exactly the extent", ExtentWidth, ExtentHeight, false, false},
        {"the outer size without a frame", 581, 505, false, false},
        {"one pixel too narrow", ExtentWidth - 1, ExtentHeight, true, true},
        {"one pixel too low", ExtentWidth, ExtentHeight - 1, true, true},
        {"too low, room for the vertical bar", ExtentWidth + bar, ExtentHeight - 1, false, true},
        {"too low, one pixel short of room for it", ExtentWidth + bar - 1, ExtentHeight - 1, true, true},
        {"too narrow, room for the horizontal bar", ExtentWidth - 1, ExtentHeight + bar, true, false},
        {"much smaller", 300, 200, true, true},
        {"larger, after scrolling to the end", 900, 800, false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FForm1->resize(c.Width, c.Height);
        QCoreApplication::processEvents();
        ASSERT_EQ(FForm1->size(), QSize(c.Width, c.Height));
        EXPECT_EQ(area->horizontalScrollBar()->isVisible(), c.Horizontal);
        EXPECT_EQ(area->verticalScrollBar()->isVisible(), c.Vertical);
        if (!c.Horizontal && !c.Vertical) {
            EXPECT_EQ(FForm1->Button2->mapTo(FForm1.get(), QPoint(0, 0)), place) << "without bars nothing moves";
        }
        // Scrolled to the end, the controls' far corner is in view.
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        const QPoint corner =
            FForm1->GroupBox4->mapTo(area->viewport(), QPoint(FForm1->GroupBox4->width(), FForm1->GroupBox4->height()));
        EXPECT_LE(corner.x(), area->viewport()->width());
        EXPECT_LE(corner.y(), area->viewport()->height());
    }
}

TEST_F(DesktopBehaviourTest, EitherEnterKeyOrSpacePressesAFocusedButtonAndNoneInAField)
{
    // Only the buttons' own press is watched here: the window's handlers are cut off. A
    // space typed in a field is no integer, and the boxes it opens are closed.
    TBoxWatcher boxes;
    TButton* const buttons[] = {FForm1->Button1, FForm1->Button2, FForm1->Button3, FForm2->Button1};
    std::vector<std::unique_ptr<QSignalSpy>> presses;
    for (TButton* button : buttons) {
        QObject::disconnect(button, &QPushButton::clicked, button->window(), nullptr);
        presses.push_back(std::make_unique<QSignalSpy>(button, &QPushButton::clicked));
    }
    struct Case {
        const char* Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
    };
    const Case keys[] = {
        {"main Enter", Qt::Key_Return, Qt::NoModifier},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
        {"Space", Qt::Key_Space, Qt::NoModifier},
    };
    for (const Case& key : keys) {
        SCOPED_TRACE(key.Name);
        for (size_t i = 0; i < std::size(buttons); ++i) {
            SCOPED_TRACE(buttons[i]->text().toStdString());
            const auto before = presses[i]->count();
            buttons[i]->setFocus(Qt::TabFocusReason);
            QTest::keyClick(buttons[i], key.Key, key.Modifiers);
            EXPECT_EQ(presses[i]->count(), before + 1);
        }
        std::vector<qsizetype> before;
        for (const auto& spy : presses)
            before.push_back(spy->count());
        for (TEdit* field : {FForm1->Edit1, FForm1->Edit39}) {
            field->setFocus(Qt::TabFocusReason);
            QTest::keyClick(field, key.Key, key.Modifiers);
        }
        for (size_t i = 0; i < presses.size(); ++i)
            EXPECT_EQ(presses[i]->count(), before[i]) << "the key in a field pressed a button";
    }
}

// Another window of the desktop takes the activation away from the main window.
class TOtherWindow {
public:
    TOtherWindow()
    {
        FWidget.setGeometry(700, 500, 100, 80);
        FWidget.show();
        FWidget.activateWindow();
    }
    bool Active() { return QTest::qWaitForWindowActive(&FWidget); }

private:
    QWidget FWidget;
};

TEST_F(DesktopBehaviourTest, ErrorBoxesGoBackToTheMainWindowWhicheverWindowIsActive)
{
    FForm1->Edit2->setFocus(Qt::TabFocusReason);
    TOtherWindow other;
    ASSERT_TRUE(other.Active());
    TBoxWatcher boxes;
    // A letter in a pure field: one box from the pure field's rule, one from its twin's.
    QTest::keyClick(FForm1->Edit2, Qt::Key_A);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_TRUE(QTest::qWaitForWindowActive(FForm1.get()));
    EXPECT_EQ(QApplication::focusWidget(), FForm1->Edit2);
}

TEST_F(DesktopBehaviourTest, AboutWindowGoesBackToTheMainWindowWhenOpenedWhileAnotherIsActive)
{
    FForm1->Button3->setFocus(Qt::TabFocusReason);
    TOtherWindow other;
    ASSERT_TRUE(other.Active());
    bool shown = false;
    QTimer::singleShot(0, FForm2.get(), [&] {
        shown = QTest::qWaitForWindowActive(FForm2.get());
        EXPECT_EQ(FForm2->windowHandle()->transientParent(), FForm1->windowHandle());
        FForm2->close();
    });
    QTest::keyClick(FForm1->Button3, Qt::Key_Space);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(QTest::qWaitForWindowActive(FForm1.get()));
    EXPECT_EQ(QApplication::focusWidget(), FForm1->Button3);
}

TEST_F(DesktopBehaviourTest, QuitterEndsTheRunAfterTheQueuedEventsWithTheWindowStillShown)
{
    if (!InOwnProcess())
        return RunInOwnProcess(); // the application object takes the end request once
    bool queuedRanFirst = false;
    QMetaObject::invokeMethod(
        FForm1.get(), [&] { queuedRanFirst = !Application->Terminated(); }, Qt::QueuedConnection);
    FForm1->Button1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(FForm1->Button1, Qt::Key_Space);
    EXPECT_TRUE(FForm1->isVisible()) << "the main window stays on the screen until the exit work";
    EXPECT_TRUE(QTest::qWaitFor([] { return Application->Terminated(); }));
    EXPECT_TRUE(queuedRanFirst);
    EXPECT_TRUE(FForm1->isVisible());
}

// The pixels of a field's selection: the highlight colour of either colour group.
int HighlightPixels(QWidget* field)
{
    const QImage image = field->grab().toImage();
    const QRgb active = QApplication::palette().color(QPalette::Active, QPalette::Highlight).rgb();
    const QRgb inactive = QApplication::palette().color(QPalette::Inactive, QPalette::Highlight).rgb();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            count += pixel == active || pixel == inactive;
        }
    }
    return count;
}

TEST_F(DesktopBehaviourTest, SelectionShowsOnlyWhileTheFieldHasTheFocus)
{
    TEdit* field = FForm1->Edit1;
    QTest::keyClicks(field, QStringLiteral("1234"));
    field->selectAll();
    EXPECT_GT(HighlightPixels(field), 20) << "focused";

    FForm1->Edit2->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(HighlightPixels(field), 0) << "another field has the focus";

    field->setFocus(Qt::TabFocusReason);
    EXPECT_GT(HighlightPixels(field), 20) << "focused again";
    {
        TOtherWindow other;
        ASSERT_TRUE(other.Active());
        EXPECT_TRUE(field->hasSelectedText());
        EXPECT_EQ(HighlightPixels(field), 0) << "the window is inactive";
    }
    FForm1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FForm1.get()));
    EXPECT_GT(HighlightPixels(field), 20) << "the window active again";
}

TEST_F(DesktopBehaviourTest, FieldsAndTheMemoHaveASunkenBorder)
{
    FForm2->show();
    QWidget* const controls[] = {FForm1->Edit1, FForm1->Edit39, FForm1->Edit32, FForm2->Memo1};
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        const QImage image = control->grab().toImage();
        const QPalette& colours = control->palette();
        const int right = image.width() - 1;
        const int bottom = image.height() - 1;
        struct Line {
            const char* Name;
            QPoint Pixel;
            QPalette::ColorRole Role;
        };
        // Two lines a side: dark outside and darkest inside at the top and left, light
        // outside and lighter inside at the bottom and right.
        // clang-format off
        const Line lines[] = {
            {"outer top", {right / 2, 0}, QPalette::Dark},        {"outer left", {0, bottom / 2}, QPalette::Dark},
            {"inner top", {right / 2, 1}, QPalette::Shadow},      {"inner left", {1, bottom / 2}, QPalette::Shadow},
            {"outer bottom", {right / 2, bottom}, QPalette::Light}, {"outer right", {right, bottom / 2}, QPalette::Light},
            {"inner bottom", {right / 2, bottom - 1}, QPalette::Midlight},
            {"inner right", {right - 1, bottom / 2}, QPalette::Midlight},
        };
        // clang-format on
        for (const Line& line : lines) {
            SCOPED_TRACE(line.Name);
            EXPECT_EQ(QColor(image.pixel(line.Pixel)).name(), colours.color(line.Role).name());
        }
    }
}

TEST_F(DesktopBehaviourTest, AHandlersWideNumberShowsItsFirstCharacters)
{
    // The same field holding the number's beginning alone draws the same left part.
    const std::string wide = "-858993460";
    const std::string beginning = "-8589";
    TEdit* field = FForm1->Edit32;
    field->SetFieldText(beginning);
    const QImage expected = field->grab().toImage();
    field->SetFieldText(wide);
    EXPECT_EQ(field->cursorPosition(), 0);
    const QImage shown = field->grab().toImage();
    const QRect left(0, 0, field->fontMetrics().horizontalAdvance(QString::fromStdString(beginning)), field->height());
    EXPECT_EQ(shown.copy(left), expected.copy(left));
}

// The texts of the context menu that a right click on `control` opens.
std::set<QString> ContextMenuTexts(QWidget* control, QWidget* receiver)
{
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), receiver->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(receiver, &click);
    std::set<QString> texts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(widget);
        if (!menu || !menu->isVisible())
            continue;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                texts.insert(action->text().section(QLatin1Char('\t'), 0, 0));
        }
        menu->close();
    }
    EXPECT_FALSE(texts.empty()) << control->objectName().toStdString();
    return texts;
}

TEST_F(DesktopBehaviourTest, ContextMenusAreInFrench)
{
    FForm2->show();
    // clang-format off
    const std::set<QString> field = {
        QStringLiteral("&Annuler"), QStringLiteral("&Rétablir"),  QStringLiteral("Co&uper"),
        QStringLiteral("&Copier"),  QStringLiteral("Co&ller"),    QStringLiteral("&Supprimer"),
        QStringLiteral("&Tout sélectionner"),
    };
    // clang-format on
    EXPECT_EQ(ContextMenuTexts(FForm1->Edit1, FForm1->Edit1), field);
    const std::set<QString> memo = {QStringLiteral("&Copier"), QStringLiteral("&Tout sélectionner")};
    EXPECT_EQ(ContextMenuTexts(FForm2->Memo1, FForm2->Memo1->viewport()), memo);
}

// Whether the caret is drawn: a pixel of the text colour where the caret stands.
bool CaretShown(TEdit* field)
{
    const QImage image = field->grab().toImage();
    const QRect caret = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QColor text = field->palette().color(QPalette::Text);
    for (int x = caret.left() - 1; x <= caret.right() + 1; ++x) {
        if (QColor(image.pixel(x, caret.center().y())) == text)
            return true;
    }
    return false;
}

TEST_F(DesktopBehaviourTest, CaretStopsBlinkingWhenIdleStaysShownAndBlinksAgainOnAKey)
{
    const int flashTime = QApplication::cursorFlashTime();
    ASSERT_GT(flashTime, 0);
    TEdit* field = FForm1->Edit1;
    field->setFocus(Qt::MouseFocusReason);
    field->end(false);
    TCaretBlink blink(std::chrono::milliseconds(300));
    EXPECT_TRUE(blink.Blinking());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !blink.Blinking(); }, 3000));
    EXPECT_EQ(QApplication::cursorFlashTime(), 0);
    // Over a blink period and a half, the caret is never hidden.
    for (int i = 0; i < 15; ++i) {
        EXPECT_TRUE(CaretShown(field)) << "at " << i * flashTime / 10 << " ms";
        QTest::qWait(flashTime / 10);
    }
    QTest::keyClick(field, Qt::Key_1);
    EXPECT_TRUE(blink.Blinking());
    EXPECT_EQ(QApplication::cursorFlashTime(), flashTime);
    // And it stops again after the next quiet spell.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !blink.Blinking(); }, 3000));
}

TEST_F(DesktopBehaviourTest, CaretBlinkGivesTheDesktopsFlashTimeBackWhenItEnds)
{
    const int flashTime = QApplication::cursorFlashTime();
    ASSERT_GT(flashTime, 0);
    {
        TCaretBlink blink(std::chrono::milliseconds(1));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !blink.Blinking(); }, 3000));
        ASSERT_EQ(QApplication::cursorFlashTime(), 0);
    }
    EXPECT_EQ(QApplication::cursorFlashTime(), flashTime);
}

} // namespace
