// What assistive technologies are told about both windows: the accessibility tree that Qt
// builds for the live widgets on the offscreen platform, walked from each window down,
// with the names, roles, states and values a screen reader would read; the error box's
// role; and the window icon.
#include "Application.h"
#include "BoxWatcher.h"
#include "Button.h"
#include "Edit.h"
#include "Gauges.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WindowFixture.h"

#include <QAccessible>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Every interface below `root`, depth first, the root included.
std::vector<QAccessibleInterface*> Walk(QAccessibleInterface* root)
{
    std::vector<QAccessibleInterface*> found;
    const std::function<void(QAccessibleInterface*)> visit = [&](QAccessibleInterface* node) {
        found.push_back(node);
        for (int i = 0; i < node->childCount(); ++i) {
            if (QAccessibleInterface* child = node->child(i))
                visit(child);
        }
    };
    if (root)
        visit(root);
    return found;
}

// The interfaces in `window`'s tree whose accessible name is `name`.
std::vector<QAccessibleInterface*> FindByName(QWidget* window, const QString& name)
{
    std::vector<QAccessibleInterface*> matches;
    for (QAccessibleInterface* node : Walk(QAccessible::queryAccessibleInterface(window))) {
        if (node->text(QAccessible::Name) == name)
            matches.push_back(node);
    }
    return matches;
}

class AccessibilityTest : public TWindowFixture {
protected:
    // The one node named `name` in the main window's tree; it must stand for `widget`.
    QAccessibleInterface* Named(const char* name, QWidget* widget) const
    {
        const std::vector<QAccessibleInterface*> matches = FindByName(FForm1.get(), QString::fromUtf8(name));
        EXPECT_EQ(matches.size(), 1u) << name;
        if (matches.size() != 1)
            return nullptr;
        EXPECT_EQ(matches[0]->object(), widget) << name;
        return matches[0];
    }

    // Fills the boosted Sag and Int and the spell powers, then presses "Calculer".
    void Calculate(const char* sag, const char* intelligence, const std::vector<const char*>& spells) const
    {
        FForm1->Edit9->SetFieldText(sag);
        FForm1->Edit10->SetFieldText(intelligence);
        for (const TElement element : AllElements)
            FForm1->SpellField(element)->SetFieldText(spells[Index(element)]);
        FForm1->Button2Click();
    }
};

TEST_F(AccessibilityTest, EveryFieldIsNamedByItsGroupRowAndColumn)
{
    struct Case {
        TEdit* TForm1::*Field;
        const char* Name;
        bool ReadOnly;
    };
    const Case cases[] = {
        {&TForm1::Edit1, "Force, pur", false},
        {&TForm1::Edit6, "Force, booste", false},
        {&TForm1::Edit2, "End, pur", false},
        {&TForm1::Edit7, "End, booste", false},
        {&TForm1::Edit3, "Dext, pur", false},
        {&TForm1::Edit8, "Dext, booste", false},
        {&TForm1::Edit4, "Sag, pur", false},
        {&TForm1::Edit9, "Sag, booste", false},
        {&TForm1::Edit5, "Int, pur", false},
        {&TForm1::Edit10, "Int, booste", false},
        {&TForm1::Edit11, "Puissance de sort, Terre", false},
        {&TForm1::Edit12, "Puissance de sort, Feu", false},
        {&TForm1::Edit14, "Puissance de sort, Air", false},
        {&TForm1::Edit13, "Puissance de sort, Eau", false},
        {&TForm1::Edit15, "Puissance de sort, Lumiere", false},
        {&TForm1::Edit30, "Puissance de sort, Necro", false},
        {&TForm1::Edit39, "Rang de puissance magique brute", true},
        {&TForm1::Edit32, "Puissance elementaliste, Terre", false},
        {&TForm1::Edit33, "Puissance elementaliste, Feu", false},
        {&TForm1::Edit35, "Puissance elementaliste, Air", false},
        {&TForm1::Edit34, "Puissance elementaliste, Eau", false},
        {&TForm1::Edit37, "Puissance elementaliste, Lumiere", false},
        {&TForm1::Edit38, "Puissance elementaliste, Necro", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QAccessibleInterface* node = Named(c.Name, FForm1.get()->*c.Field);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::EditableText);
        EXPECT_EQ(node->state().readOnly, c.ReadOnly);
        EXPECT_EQ(node->state().focusable, true);
        EXPECT_EQ(node->text(QAccessible::Value), (FForm1.get()->*c.Field)->text());
    }

    // Every field of the window is in the table above: none is left unnamed.
    int fields = 0;
    for (QAccessibleInterface* node : Walk(QAccessible::queryAccessibleInterface(FForm1.get()))) {
        if (node->role() == QAccessible::EditableText) {
            ++fields;
            EXPECT_FALSE(node->text(QAccessible::Name).isEmpty()) << node->object()->objectName().toStdString();
        }
    }
    EXPECT_EQ(fields, static_cast<int>(std::size(cases)));
}

TEST_F(AccessibilityTest, FieldValuesFollowTheCalculation)
{
    Calculate("420", "180", {"12", "0", "25", "8", "0", "3"});
    struct Case {
        const char* Name;
        const char* Value;
    };
    const Case cases[] = {
        {"Sag, booste", "420"},
        {"Int, booste", "180"},
        {"Puissance de sort, Air", "25"},
        {"Rang de puissance magique brute", "3"},
        {"Puissance elementaliste, Terre", "409"},
        {"Puissance elementaliste, Feu", "185"},
        {"Puissance elementaliste, Air", "448"},
        {"Puissance elementaliste, Eau", "288"},
        {"Puissance elementaliste, Lumiere", "415"},
        {"Puissance elementaliste, Necro", "203"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<QAccessibleInterface*> matches = FindByName(FForm1.get(), QString::fromUtf8(c.Name));
        ASSERT_EQ(matches.size(), 1u);
        EXPECT_EQ(matches[0]->text(QAccessible::Value), QString::fromUtf8(c.Value));
    }
}

TEST_F(AccessibilityTest, GaugesAreProgressBarsWithTheirElementAndValue)
{
    struct Case {
        TElement Element;
        const char* Name;
        int Value;
    };
    const Case cases[] = {
        {TElement::Terre, "Jauge Terre", 91}, {TElement::Feu, "Jauge Feu", 41},
        {TElement::Air, "Jauge Air", 100},    {TElement::Eau, "Jauge Eau", 64},
        {TElement::Lumiere, "Jauge Lumiere", 93}, {TElement::Necro, "Jauge Necro", 45},
    };

    // Before any calculation every gauge reads 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QAccessibleInterface* node = Named(c.Name, FForm1->Gauge(c.Element));
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->valueInterface(), nullptr);
        EXPECT_EQ(node->valueInterface()->currentValue().toInt(), 0);
        EXPECT_EQ(node->text(QAccessible::Value), QStringLiteral("0%"));
    }

    Calculate("420", "180", {"12", "0", "25", "8", "0", "3"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QAccessibleInterface* node = Named(c.Name, FForm1->Gauge(c.Element));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::ProgressBar);
        EXPECT_FALSE(node->state().focusable);
        QAccessibleValueInterface* value = node->valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->currentValue().toInt(), c.Value);
        EXPECT_EQ(value->minimumValue().toInt(), 0);
        EXPECT_EQ(value->maximumValue().toInt(), 100);
        EXPECT_EQ(node->text(QAccessible::Value), QString::number(c.Value) + QLatin1Char('%'));
        // The gauge takes no input, from the keyboard or from an assistive technology.
        value->setCurrentValue(7);
        EXPECT_EQ(FForm1->Gauge(c.Element)->Progress(), c.Value);
    }
}

TEST(GaugeAccessibilityTest, ValueFollowsProgressAndRange)
{
    struct Case {
        const char* Name;
        int Min, Max, Progress;
        int Current, Minimum, Maximum;
        const char* Text; // the percentage drawn on the bar
    };
    const Case cases[] = {
        {"default range", 0, 100, 37, 37, 0, 100, "37%"},
        {"clamped above", 0, 100, 250, 100, 0, 100, "100%"},
        {"clamped below", 0, 100, -5, 0, 0, 100, "0%"},
        {"wider range", 0, 400, 100, 100, 0, 400, "25%"},
        {"negative range", -50, 50, 0, 0, -50, 50, "50%"},
        {"empty range", 10, 10, 10, 10, 10, 10, "0%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGauge gauge;
        gauge.SetMaxValue(c.Max);
        gauge.SetMinValue(c.Min);
        gauge.SetProgress(c.Progress);
        gauge.setAccessibleName(QStringLiteral("Jauge"));
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&gauge);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::ProgressBar);
        EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Jauge"));
        QAccessibleValueInterface* value = node->valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->currentValue().toInt(), c.Current);
        EXPECT_EQ(value->minimumValue().toInt(), c.Minimum);
        EXPECT_EQ(value->maximumValue().toInt(), c.Maximum);
        EXPECT_EQ(node->text(QAccessible::Value), QString::fromLatin1(c.Text));
    }
}

TEST_F(AccessibilityTest, ButtonsAndLabelsSayWhatTheyShow)
{
    struct Case {
        QWidget* Widget;
        const char* Name;
        QAccessible::Role Role;
    };
    const Case cases[] = {
        {FForm1->Button1, "Quitter", QAccessible::Button},
        {FForm1->Button2, "Calculer", QAccessible::Button},
        {FForm1->Button3, "A propos", QAccessible::Button},
        {FForm1->Label47, "Rang de puissance magique brute : ", QAccessible::StaticText},
        {FForm1->Label1, "Force :", QAccessible::StaticText},
        {FForm1->Label7, "Booste", QAccessible::StaticText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QAccessibleInterface* node = Named(c.Name, c.Widget);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), c.Role);
    }
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(FForm1.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Estimation de la puissance d'un perso :"));
}

TEST_F(AccessibilityTest, AboutWindowReadsTheCreditsAndOk)
{
    FForm2->show();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(FForm2.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("A propos"));

    QAccessibleInterface* memo = nullptr;
    QAccessibleInterface* ok = nullptr;
    for (QAccessibleInterface* node : Walk(window)) {
        if (node->object() == FForm2->Memo1)
            memo = node;
        if (node->object() == FForm2->Button1)
            ok = node;
    }
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->role(), QAccessible::EditableText);
    EXPECT_TRUE(memo->state().readOnly);
    EXPECT_TRUE(memo->state().multiLine);
    EXPECT_EQ(memo->text(QAccessible::Value), CreditsText());
    ASSERT_NE(memo->textInterface(), nullptr);
    EXPECT_EQ(memo->textInterface()->characterCount(), CreditsText().size());

    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->role(), QAccessible::Button);
    EXPECT_EQ(ok->text(QAccessible::Name), QStringLiteral("Ok"));
    FForm2->hide();
}

TEST_F(AccessibilityTest, ErrorBoxIsAnAlert)
{
    struct TSeen {
        QAccessible::Role Role = QAccessible::NoRole;
        QString Name;
        bool TextFound = false;
    };
    std::vector<TSeen> seen;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        TSeen s;
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(box);
        if (node) {
            s.Role = node->role();
            s.Name = node->text(QAccessible::Name);
            for (QAccessibleInterface* child : Walk(node))
                s.TextFound = s.TextFound || child->text(QAccessible::Name) == box->text();
        }
        seen.push_back(s);
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();

    // 0 in both boosted Sag and Int: the calculation fails and the box opens.
    FForm1->Button2->click();
    poll.stop();

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Role, QAccessible::AlertMessage);
    EXPECT_EQ(seen[0].Name, Application->Title());
    EXPECT_TRUE(seen[0].TextFound) << "the message is read from the box";
}

TEST_F(AccessibilityTest, BothWindowsShowTheProgramIcon)
{
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    const QImage image = icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(32, 32));
    // Transparent corners, a black outline at the top, a cyan highlight below it.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(image.pixel(11, 3), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(12, 4), qRgb(0, 255, 255));

    for (QWidget* window : {static_cast<QWidget*>(FForm1.get()), static_cast<QWidget*>(FForm2.get())}) {
        SCOPED_TRACE(window->objectName().toStdString());
        EXPECT_EQ(window->windowIcon().pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32), image);
    }
}

} // namespace
