// What assistive technologies are told about both windows: the accessibility tree that Qt
// builds for the live widgets on the offscreen platform, walked from each window down,
// with the names, roles, states and values a screen reader would read; and the error
// box's role.
#include "Application.h"
#include "BoxWatcher.h"
#include "Button.h"
#include "Edit.h"
#include "ExpectedCredits.h"
#include "Gauges.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WindowFixture.h"

#include <QAccessible>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

// Every interface below `root`, depth first, the root included.
std::vector<QAccessibleInterface*> Walk(QAccessibleInterface* root)
{
    // A node is stored before its children, so the window itself comes first in the result.
    std::vector<QAccessibleInterface*> found;
    // A lambda cannot call itself by name, so the recursion goes through a std::function, which
    // the lambda captures by reference along with `found`.
    const std::function<void(QAccessibleInterface*)> visit = [&](QAccessibleInterface* node) {
        found.push_back(node);
        for (int i = 0; i < node->childCount(); ++i) {
            // A null child is skipped, so the callers can use every node of the result without a
            // check of their own.
            if (QAccessibleInterface* child = node->child(i))
                visit(child);
        }
    };
    // A null root gives an empty vector; for FindByName that means no match, which Named then
    // reports as a count of 0.
    if (root)
        visit(root);
    return found;
}

// The interfaces in `window`'s tree whose accessible name is `name`.
std::vector<QAccessibleInterface*> FindByName(QWidget* window, const QString& name)
{
    std::vector<QAccessibleInterface*> matches;
    // The comparison is exact, punctuation and spaces included. That keeps a label such as "Force
    // :" apart from the field "Force, pur".
    for (QAccessibleInterface* node : Walk(QAccessible::queryAccessibleInterface(window))) {
        if (node->text(QAccessible::Name) == name)
            matches.push_back(node);
    }
    return matches;
}

// The tests look a control up by its accessible name instead of asking the widget for its node, so
// each lookup also proves that the name is unique in the window and leads to the right widget.
class AccessibilityTest : public TWindowFixture {
protected:
    // The one node named `name` in the main window's tree; it must stand for `widget`.
    QAccessibleInterface* Named(const char* name, QWidget* widget) const
    {
        const std::vector<QAccessibleInterface*> matches = FindByName(FForm1.get(), QString::fromUtf8(name));
        // EXPECT and a null return stand in for ASSERT, which cannot be used in a function that
        // returns a value. The failure is recorded here, and callers must check for null before
        // they use the node.
        EXPECT_EQ(matches.size(), 1u) << name;
        if (matches.size() != 1)
            return nullptr;
        // A node that stands for another widget is recorded as a failure but still returned, so
        // the caller's remaining checks also report.
        EXPECT_EQ(matches[0]->object(), widget) << name;
        return matches[0];
    }

    // The worked example entered and calculated.
    void CalculateWorkedExample() const
    {
        EnterWorkedExample();
        // The handler is called directly, without a press of the button. The results are in the
        // fields and gauges when this returns.
        FForm1->Button2Click();
    }
};

TEST_F(AccessibilityTest, EveryFieldAndGaugeHasItsOwnName)
{
    // Fields and gauges go into one list, so that a field and a gauge sharing a name are caught as
    // well as two fields.
    const std::vector<TEdit*> fields = Fields(*FForm1);
    std::vector<QWidget*> controls(fields.begin(), fields.end());
    for (const TElement element : AllElements)
        controls.push_back(Gauge(*FForm1, element));
    std::set<QString> names;
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        const QString name = control->accessibleName();
        EXPECT_FALSE(name.isEmpty());
        // The set drops duplicates: two controls with one name leave it smaller than `controls`,
        // which the size check after the loop detects.
        names.insert(name);
        QAccessibleInterface* node = Named(name.toUtf8().constData(), control);
        ASSERT_NE(node, nullptr);
        // The cast gives null for a gauge; the role and value of gauges have their own test below.
        if (auto* field = qobject_cast<TEdit*>(control)) {
            EXPECT_EQ(node->role(), QAccessible::EditableText);
            // Only the rank field must be read-only. Every other kind of field in the list must be
            // reported as editable.
            EXPECT_EQ(node->state().readOnly, RoleOf(*FForm1, field).Kind == TRoleKind::Rank);
            EXPECT_TRUE(node->state().focusable);
            EXPECT_EQ(node->text(QAccessible::Value), field->text());
        }
    }
    EXPECT_EQ(names.size(), controls.size()) << "no two share a name";

    // No other field in the window is left unnamed.
    int editable = 0;
    // The count covers the whole tree, so an editable node that Fields does not list makes it too
    // large, even if that node has a name.
    for (QAccessibleInterface* node : Walk(QAccessible::queryAccessibleInterface(FForm1.get()))) {
        if (node->role() == QAccessible::EditableText)
            ++editable;
    }
    EXPECT_EQ(editable, static_cast<int>(fields.size()));

    // The name says the group, row and column as the window shows them.
    struct Case {
        QWidget* Control;
        const char* Name;
    };
    // clang-format off
    const Case cases[] = {
        {PureField(*FForm1, TStat::Force), "Force, pur"},
        {BoostedField(*FForm1, TStat::Int), "Int, booste"},
        {SpellField(*FForm1, TElement::Air), "Puissance de sort, Air"},
        {FForm1->Control(RankRole()), "Rang de puissance magique brute"},
        {PowerField(*FForm1, TElement::Eau), "Puissance elementaliste, Eau"},
        {Gauge(*FForm1, TElement::Necro), "Jauge Necro"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(c.Control->accessibleName(), QString::fromUtf8(c.Name));
}

TEST_F(AccessibilityTest, FieldValuesFollowTheCalculation)
{
    CalculateWorkedExample();
    // The control's own accessible name is the key, so each value is read by the same path as in
    // the test above. A failed lookup yields "(none)", which equals no number and fails the
    // comparison without a null dereference.
    const auto valueOf = [this](QWidget* control) {
        QAccessibleInterface* node = Named(control->accessibleName().toUtf8().constData(), control);
        return node ? node->text(QAccessible::Value) : QStringLiteral("(none)");
    };
    EXPECT_EQ(valueOf(BoostedField(*FForm1, TStat::Sag)), QString::number(WorkedExample.BoostedSag));
    EXPECT_EQ(valueOf(SpellField(*FForm1, TElement::Air)),
              QString::number(WorkedExample.SpellPower[Index(TElement::Air)]));
    EXPECT_EQ(valueOf(FForm1->Control(RankRole())), QString::number(WorkedExample.Rank));
    // The fields show the rounded powers: the first element's 408.6 must read "409".
    for (const TElement element : AllElements)
        EXPECT_EQ(valueOf(PowerField(*FForm1, element)), QString::number(WorkedExample.ShownPower[Index(element)]));
}

TEST_F(AccessibilityTest, GaugesAreProgressBarsWithTheirElementAndValue)
{
    // Before any calculation every gauge reads 0.
    for (const TElement element : AllElements) {
        TGauge* gauge = Gauge(*FForm1, element);
        SCOPED_TRACE(gauge->accessibleName().toStdString());
        QAccessibleInterface* node = Named(gauge->accessibleName().toUtf8().constData(), gauge);
        ASSERT_NE(node, nullptr);
        // An accessible object need not offer a value interface, so the pointer is checked before
        // it is used.
        ASSERT_NE(node->valueInterface(), nullptr);
        EXPECT_EQ(node->valueInterface()->currentValue().toInt(), 0);
        EXPECT_EQ(node->text(QAccessible::Value), QStringLiteral("0%"));
    }

    CalculateWorkedExample();
    for (const TElement element : AllElements) {
        TGauge* gauge = Gauge(*FForm1, element);
        // The position is the element's share of the largest power: 408.6 of 447.6 is 91.3 %, so
        // the first gauge stands at 91, and the element that has the largest power at 100.
        const int expected = WorkedExample.GaugePosition[Index(element)];
        SCOPED_TRACE(gauge->accessibleName().toStdString());
        QAccessibleInterface* node = Named(gauge->accessibleName().toUtf8().constData(), gauge);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::ProgressBar);
        EXPECT_FALSE(node->state().focusable);
        QAccessibleValueInterface* value = node->valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->currentValue().toInt(), expected);
        EXPECT_EQ(value->minimumValue().toInt(), 0);
        EXPECT_EQ(value->maximumValue().toInt(), 100);
        EXPECT_EQ(node->text(QAccessible::Value), QString::number(expected) + QLatin1Char('%'));
        // The gauge takes no input, from the keyboard or from an assistive technology.
        value->setCurrentValue(7);
        // None of the expected positions (91, 41, 100, 64, 93 and 45) is 7, so a write that got
        // through would show on every gauge.
        EXPECT_EQ(gauge->Progress(), expected);
    }
}

TEST(GaugeAccessibilityTest, ValueFollowsProgressAndRange)
{
    struct Case {
        const char* Name;
        // The first three numbers are what the gauge is given, the next three what its value
        // interface must report.
        int Min, Max, Progress;
        int Current, Minimum, Maximum;
        const char* Text; // the percentage drawn on the bar
    };
    // clang-format off
    const Case cases[] = {
        {"default range", 0, 100, 37, 37, 0, 100, "37%"},
        {"clamped above", 0, 100, 250, 100, 0, 100, "100%"},
        {"clamped below", 0, 100, -5, 0, 0, 100, "0%"},
        {"wider range", 0, 400, 100, 100, 0, 400, "25%"},
        {"negative range", -50, 50, 0, 0, -50, 50, "50%"},
        {"empty range", 10, 10, 10, 10, 10, 10, "0%"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGauge gauge;
        // The range is set before the progress, so that the progress meets the limits of its own
        // case: 250 in 0..100 must read 100, and -5 must read 0.
        gauge.SetMaxValue(c.Max);
        gauge.SetMinValue(c.Min);
        gauge.SetProgress(c.Progress);
        gauge.setAccessibleName(QStringLiteral("Jauge"));
        // The node belongs to this pass's gauge, which is destroyed at the end of the pass, so it
        // must not be kept any longer.
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&gauge);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::ProgressBar);
        EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Jauge"));
        QAccessibleValueInterface* value = node->valueInterface();
        ASSERT_NE(value, nullptr);
        // The current value is the progress itself, not the percentage: 100 in 0..400 reads 100
        // here while the text says "25%".
        EXPECT_EQ(value->currentValue().toInt(), c.Current);
        EXPECT_EQ(value->minimumValue().toInt(), c.Minimum);
        EXPECT_EQ(value->maximumValue().toInt(), c.Maximum);
        // The percentage is the progress measured from the minimum over the width of the range: 0
        // in -50..50 is 50 of 100, so "50%". The range 10..10 has no width to divide by and must
        // read "0%".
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
    // clang-format off
    const Case cases[] = {
        {FForm1->Button1, "Quitter", QAccessible::Button},
        {FForm1->Button2, "Calculer", QAccessible::Button},
        {FForm1->Button3, "A propos", QAccessible::Button},
        {FForm1->Label47, "Rang de puissance magique brute : ", QAccessible::StaticText},
        {FForm1->Label1, "Force :", QAccessible::StaticText},
        {FForm1->Label7, "Booste", QAccessible::StaticText},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Named wants exactly one match, so a label must not share its full name with a field. The
        // rank's label differs from the rank field by its colon and the spaces around it.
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
    // Both controls are found by their widget, not by name, so the search works whatever names
    // they report. One that is absent from the tree stays null and fails its ASSERT below.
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
    EXPECT_EQ(memo->text(QAccessible::Value), QString::fromUtf8(ExpectedCredits));
    ASSERT_NE(memo->textInterface(), nullptr);
    // Both sides count UTF-16 units of the decoded text. The byte length of the UTF-8 constant
    // would be larger wherever the text has an accented letter.
    EXPECT_EQ(memo->textInterface()->characterCount(), QString::fromUtf8(ExpectedCredits).size());

    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->role(), QAccessible::Button);
    EXPECT_EQ(ok->text(QAccessible::Name), QStringLiteral("Ok"));
    FForm2->hide();
}

TEST_F(AccessibilityTest, ErrorBoxIsAnAlert)
{
    // The watcher must exist before the click: its timer fires while the modal box is open,
    // records the box and presses OK, which lets the click return.
    TBoxWatcher boxes;
    // 0 in both boosted Sag and Int: the calculation fails and the box opens.
    FForm1->Button2->click();

    // ASSERT, since the lines below index the first record. They read what the watcher noted while
    // the box was open.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].Role, QAccessible::AlertMessage);
    EXPECT_EQ(boxes.Boxes()[0].AccessibleName, Application->Title());
    EXPECT_TRUE(boxes.Boxes()[0].TextIsAccessible) << "the message is read from the box";
}

} // namespace
