#include "FormModelDriver.h"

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

} // namespace
