#include "FormModelDriver.h"

#include "Errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

using FormModelTest = TFormModelDriver;

TEST(FormModelStartTest, ActivationFillsTheBoostedFieldsOnce)
{
    TFormModel model;
    // Each field starts with its row's text (ControlsTest: the statistic rows' are the
    // statistic rules' own).
    for (const TControlRow& row : MainControls()) {
        if (row.Kind == TControlKind::Edit) {
            EXPECT_EQ(model.Text(row.Name), row.Text) << row.Name;
        }
    }
    model.Activate();
    EXPECT_EQ(model.TakeChanged(), (Strings{"Edit6", "Edit7", "Edit8", "Edit9", "Edit10"}));
    model.UserChanged("Edit6", "7");
    model.Activate(); // a second activation copies nothing
    EXPECT_EQ(model.Text("Edit6"), "7");
    EXPECT_EQ(model.FontColor("Edit6"), clGreen);
    EXPECT_EQ(model.TakeChanged(), Strings{"Edit6"}); // its colour
    EXPECT_EQ(model.TakeMessages(), Strings{});
}

TEST_F(FormModelTest, WorkedExampleFillsRankGaugesAndPowers)
{
    TypeWorkedExample();
    FModel.TakeChanged();

    const TWorkedExample& e = WorkedExample;
    FModel.Calculer();
    EXPECT_EQ(FModel.TakeMessages(), Strings{});
    EXPECT_EQ(FModel.Text(Field(RankRole())), std::to_string(e.Rank));
    for (const TElement element : AllElements) {
        SCOPED_TRACE(Index(element));
        EXPECT_EQ(FModel.Progress(element), e.GaugePosition[Index(element)]);
        EXPECT_EQ(FModel.Text(Field(PowerRole(element))), std::to_string(e.ShownPower[Index(element)]));
    }
    EXPECT_EQ(FModel.TakeChanged(), (Strings{"Gauge1", "Gauge2", "Gauge3", "Gauge4", "Gauge5", "Gauge7", "Edit39",
                                             "Edit32", "Edit33", "Edit35", "Edit34", "Edit37", "Edit38"}));
    FModel.Calculer(); // the same results: nothing changes
    EXPECT_EQ(FModel.TakeChanged(), Strings{});
}

TEST_F(FormModelTest, LetterInAPureFieldGivesTwoBoxesInTurn)
{
    Type(PureRole(TStat::Dext), "a");
    EXPECT_EQ(FModel.TakeMessages(), (Strings{NotIntegerBoxText("a"), NotIntegerBoxText("a")}));
    EXPECT_EQ(FModel.Text("Edit8"), "a");
    EXPECT_EQ(FModel.TakeChanged(), Strings{"Edit8"});
    Type(PureRole(TStat::Dext), "a"); // the twin holds it already: one box
    EXPECT_EQ(FModel.TakeMessages(), Strings{NotIntegerBoxText("a")});
}

TEST_F(FormModelTest, EmptiedFieldBecomesZero)
{
    Type(BoostedRole(TStat::Force), "12");
    Type(PureRole(TStat::Force), "");
    EXPECT_EQ(FModel.Text("Edit1"), "0");
    EXPECT_EQ(FModel.Text("Edit6"), "0");
    EXPECT_EQ(FModel.FontColor("Edit6"), clWindowText);
    EXPECT_EQ(FModel.TakeMessages(), Strings{});
}

TEST_F(FormModelTest, CalculerStopsAtTheFirstErrorAndKeepsWhatItWrote)
{
    Type(BoostedRole(TStat::Sag), "420");
    Type(BoostedRole(TStat::Int), "180");
    Type(SpellRole(TElement::Air), "x");
    Type(SpellRole(TElement::Necro), "<b>n</b>"); // read before Air
    FModel.TakeChanged();
    FModel.Calculer();
    EXPECT_EQ(FModel.TakeMessages(), Strings{NotIntegerBoxText("<b>n</b>")});
    EXPECT_EQ(FModel.Text("Edit39"), "3");
    EXPECT_EQ(FModel.TakeChanged(), Strings{"Edit39"});

    // Every power zero: the rank is written, then the first percentage fails.
    for (const TStat stat : {TStat::Sag, TStat::Int})
        Type(BoostedRole(stat), "0");
    for (const TElement element : AllElements)
        Type(SpellRole(element), "0");
    FModel.TakeChanged();
    FModel.Calculer();
    EXPECT_EQ(FModel.TakeMessages(), Strings{"Opération en virgule flottante incorrecte."});
    EXPECT_EQ(FModel.Text("Edit39"), "0");
    EXPECT_EQ(FModel.TakeChanged(), Strings{"Edit39"});
    EXPECT_EQ(FModel.Text("Edit32"), "");
}

TEST_F(FormModelTest, ReadOnlyAndUnknownFieldsIgnoreTheUser)
{
    FModel.UserChanged("Edit39", "5");
    FModel.UserChanged("Label1", "5");
    FModel.UserChanged("Edit99", "5");
    EXPECT_EQ(FModel.Text("Edit39"), "");
    EXPECT_EQ(FModel.Text("Label1"), "");
    FModel.UserChanged("Edit32", "77"); // a power field takes any text
    EXPECT_EQ(FModel.Text("Edit32"), "77");
    EXPECT_EQ(FModel.TakeChanged(), Strings{});
    EXPECT_EQ(FModel.TakeMessages(), Strings{});
}

// A view that gives its own error report and display hook (the desktop window) sees each
// box and each change at once, in the order the rules make them: a letter typed into a
// pure field shows in the boosted twin, then the nested boosted rule's box opens, then
// the pure rule's. The model keeps nothing for TakeMessages then.
TEST(FormModelViewTest, ReportAndDisplayHookSeeEachStepAtOnce)
{
    Strings log;
    TFormModel* seen = nullptr;
    TFormModel model([&log, &seen](const std::string& message) {
        log.push_back("box " + message + " / Edit7 " + seen->Text("Edit7"));
    });
    seen = &model;
    model.SetOnDisplay([&log](const TControlRow& row) { log.push_back(std::string("show ") + row.Name); });
    model.Activate();
    EXPECT_EQ(log, (Strings{"show Edit6", "show Edit6", "show Edit7", "show Edit7", "show Edit8", "show Edit8",
                            "show Edit9", "show Edit9", "show Edit10", "show Edit10"}))
        << "each boosted field's text, then its colour";

    log.clear();
    model.UserChanged("Edit2", "x");
    const std::string box = "box " + ExpectedNotIntegerMessage("x") + " / Edit7 x";
    EXPECT_EQ(log, (Strings{"show Edit7", box, box}));
    EXPECT_EQ(model.TakeMessages(), Strings{});

    log.clear();
    model.Protect([] { throw EInvalidOp(); });
    EXPECT_EQ(log, Strings{"box " + std::string(EInvalidOp::DefaultMessage) + " / Edit7 x"});
}

// A view's own handlers take the place of the model's rules: a statistic field's change
// runs the handler bound to it, the first activation the bound handler, once, inside the
// error boundary.
TEST(FormModelViewTest, BoundHandlersReplaceTheRulesAndRunInsideTheBoundary)
{
    Strings log;
    TFormModel model([&log](const std::string& message) { log.push_back("box " + message); });
    model.BindChange("Edit4", [&log, &model] {
        log.push_back("Edit4Change");
        model.PureChanged(TStat::Sag);
    });
    model.BindActivate([&log, &model] {
        log.push_back("FormActivate");
        model.CopyPureToBoosted();
        throw EZeroDivide();
    });
    model.Activate();
    model.Activate();
    EXPECT_EQ(log, (Strings{"FormActivate", "box " + std::string(EZeroDivide::DefaultMessage)}));
    EXPECT_EQ(model.Text("Edit9"), "0") << "the bound handler ran the copy";

    log.clear();
    model.UserChanged("Edit4", "12");
    model.UserChanged("Edit5", "13"); // still bound to its own rule
    EXPECT_EQ(log, Strings{"Edit4Change"});
    EXPECT_EQ(model.Text("Edit9"), "12");
    EXPECT_EQ(model.Text("Edit10"), "13");
}

} // namespace
