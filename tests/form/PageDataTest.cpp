#include "PageData.h"

#include "Credits.h"
#include "FormModelDriver.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

TEST(PageDataTest, JsonStringEscapesWhatJsonReserves)
{
    const struct {
        std::string Text;
        std::string Json;
    } cases[] = {
        {"", R"("")"},
        {"0", R"("0")"},
        {"a\"b", R"("a\"b")"},
        {"a\\b", R"("a\\b")"},
        {"1\n2\r3\t4", R"("1\n2\r3\t4")"},
        {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
        {std::string(1, '\0'), R"("\u0000")"},
        {"\x7f", "\"\x7f\""},
        {"entière […]", "\"entière […]\""},
        {"</script><b>", R"("</script><b>")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonString(c.Text), c.Json) << c.Json;
}

TEST(PageDataTest, CssColorOfPlainAndSystemColours)
{
    const struct {
        TColor Color;
        const char* Css;
    } cases[] = {
        {clGreen, "rgb(0, 128, 0)"},   {clRed, "rgb(255, 0, 0)"},   {clBlue, "rgb(0, 0, 255)"},
        {clYellow, "rgb(255, 255, 0)"}, {clBlack, "rgb(0, 0, 0)"},   {static_cast<TColor>(0x00332211u), "rgb(17, 34, 51)"},
        {clBtnFace, "ButtonFace"},      {clWindowText, "FieldText"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CssColor(c.Color), c.Css);
}

// A view appends each control to its parent in DocumentOrder(); walking the document
// from the client area, parents before children, must meet the focusable controls in
// tab order, and every control once.
TEST(PageDataTest, DocumentOrderGivesTheTabOrder)
{
    for (const auto rows : {MainControls(), AboutControls()}) {
        std::map<TParent, std::vector<const TControlRow*>> children;
        std::vector<const TControlRow*> appended;
        for (const TControlRow* row : DocumentOrder(rows)) {
            children[row->Parent].push_back(row);
            appended.push_back(row);
        }
        EXPECT_EQ(appended.size(), rows.size());

        const std::map<std::string, TParent> groups = {
            {"GroupBox1", TParent::GroupBox1}, {"GroupBox3", TParent::GroupBox3}, {"GroupBox4", TParent::GroupBox4}};
        std::vector<const TControlRow*> walked;
        std::vector<const TControlRow*> focusable;
        auto walk = [&](auto& self, TParent parent) -> void {
            for (const TControlRow* row : children[parent]) {
                walked.push_back(row);
                if (row->TabPosition > 0)
                    focusable.push_back(row);
                if (row->Kind == TControlKind::GroupBox)
                    self(self, groups.at(row->Name));
            }
        };
        walk(walk, TParent::ClientArea);
        EXPECT_EQ(walked.size(), rows.size()) << "a control whose parent is not a group of the window";
        EXPECT_EQ(focusable, TabOrder(rows));
    }
}

TEST(PageDataTest, LayoutCarriesTitleRowsAndCredits)
{
    const std::string layout = LayoutJson("Calcul");
    EXPECT_EQ(layout.rfind(R"({"applicationTitle":"Calcul",)", 0), 0u) << layout.substr(0, 80);

    const char* const rows[] = {
        R"({"name":"Label47","kind":"Label","parent":"GroupBox3","left":14,"top":192,"width":99,"height":27,)"
        R"("text":"Rang de puissance magique brute : ","tabPosition":0,"accessibleName":null,"readOnly":false,)"
        R"("wrapped":true})",
        R"({"name":"Edit39","kind":"Edit","parent":"GroupBox3","left":138,"top":195,"width":41,"height":21,)"
        R"("text":"","tabPosition":17,"accessibleName":"Rang de puissance magique brute","readOnly":true,)"
        R"("wrapped":false})",
        R"({"name":"Gauge3","kind":"Gauge","parent":"GroupBox4","left":72,"top":74,"width":411,"height":17,)"
        R"("text":"","tabPosition":0,"accessibleName":"Jauge Air","readOnly":false,"wrapped":false,)"
        R"("color":"ButtonFace"})",
        R"({"name":"GroupBox3","kind":"GroupBox","parent":null,"left":270,"top":6,"width":197,"height":243,)"
        R"("text":"   Puissance de sort :    ","tabPosition":0,"accessibleName":"Puissance de sort :",)"
        R"("readOnly":false,"wrapped":false})",
        R"({"name":"Button1","kind":"Button","parent":null,"left":148,"top":108,"width":75,"height":25,)"
        R"("text":"Ok","tabPosition":2,"accessibleName":null,"readOnly":false,"wrapped":false})",
    };
    for (const char* row : rows)
        EXPECT_NE(layout.find(row), std::string::npos) << row;
    EXPECT_NE(layout.find(R"("name":"Memo1",)"), std::string::npos);
    EXPECT_NE(layout.find(R"("text":)" + JsonString(CreditsText()) + ","), std::string::npos);

    // Each window's controls in document order, the main window's before the about window's.
    size_t from = layout.find(R"("Form1":{"caption":"Estimation de la puissance d'un perso :")");
    ASSERT_NE(from, std::string::npos);
    for (const auto controls : {MainControls(), AboutControls()}) {
        for (const TControlRow* row : DocumentOrder(controls)) {
            from = layout.find(R"({"name":")" + std::string(row->Name) + "\"", from);
            ASSERT_NE(from, std::string::npos) << row->Name;
        }
        from = layout.find(R"("Form2":{"caption":"A propos")", from);
    }
}

using PageUpdateTest = TFormModelDriver;

TEST(PageUpdateStartTest, ActivationReportsTheBoostedFieldsOnce)
{
    TFormModel model;
    model.Activate();
    EXPECT_EQ(TakeUpdateJson(model), R"({"changed":[)"
                                     R"({"name":"Edit6","text":"0","color":"FieldText"},)"
                                     R"({"name":"Edit7","text":"0","color":"FieldText"},)"
                                     R"({"name":"Edit8","text":"0","color":"FieldText"},)"
                                     R"({"name":"Edit9","text":"0","color":"FieldText"},)"
                                     R"({"name":"Edit10","text":"0","color":"FieldText"}],"messages":[]})");
    EXPECT_EQ(TakeUpdateJson(model), R"({"changed":[],"messages":[]})");
}

TEST_F(PageUpdateTest, BoostedAboveItsPureTwinTurnsGreen)
{
    Type(BoostedRole(TStat::Sag), "420");
    EXPECT_EQ(TakeUpdateJson(FModel), R"json({"changed":[{"name":"Edit9","text":"420","color":"rgb(0, 128, 0)"}],"messages":[]})json");
    Type(PureRole(TStat::Sag), "");
    EXPECT_EQ(TakeUpdateJson(FModel), R"({"changed":[{"name":"Edit4","text":"0","color":"FieldText"},)"
                                      R"({"name":"Edit9","text":"0","color":"FieldText"}],"messages":[]})");
}

TEST_F(PageUpdateTest, CalculerReportsGaugesWithTheirText)
{
    TypeWorkedExample();
    TakeUpdateJson(FModel);

    FModel.Calculer();
    const std::string update = TakeUpdateJson(FModel);
    std::string expected = R"({"changed":[)";
    const TWorkedExample& e = WorkedExample;
    for (const TElement element : AllElements) {
        const std::string value = std::to_string(e.GaugePosition[Index(element)]);
        expected += R"({"name":")" + Field(GaugeRole(element))
                    + R"(","value":)" + value + R"(,"text":")" + value + R"(%"},)";
    }
    EXPECT_EQ(update.substr(0, expected.size()), expected);
    EXPECT_NE(update.find(R"({"name":"Edit39","text":"3","color":"FieldText"})"), std::string::npos);
    EXPECT_NE(update.find(R"({"name":"Edit35","text":"448","color":"FieldText"})"), std::string::npos);
    EXPECT_EQ(update.substr(update.size() - 16), R"(],"messages":[]})");

    // The state holds the same, and reading it takes nothing.
    const std::string state = StateJson(FModel);
    EXPECT_NE(state.find(R"({"name":"Gauge1","value":91,"text":"91%"})"), std::string::npos);
    EXPECT_NE(state.find(R"({"name":"Edit1","text":"0","color":"FieldText"})"), std::string::npos);
    Type(BoostedRole(TStat::Sag), "0"); // no longer above its pure twin: its colour changes
    StateJson(FModel);
    EXPECT_EQ(TakeUpdateJson(FModel), R"({"changed":[{"name":"Edit9","text":"0","color":"FieldText"}],"messages":[]})");
}

TEST_F(PageUpdateTest, MessagesAreEscapedAndShownAsTheBoxShowsThem)
{
    Type(PureRole(TStat::Dext), "a\"b");
    EXPECT_EQ(TakeUpdateJson(FModel), R"({"changed":[{"name":"Edit8","text":"a\"b","color":"FieldText"}],)"
                                      R"("messages":["'a\"b' n'est pas une valeur entière correcte.",)"
                                      R"("'a\"b' n'est pas une valeur entière correcte."]})");

    // 70 letters without a blank, quoted: a break opportunity after the first 64 characters.
    Type(SpellRole(TElement::Terre), std::string(70, 'x'));
    TakeUpdateJson(FModel);
    FModel.Calculer();
    EXPECT_EQ(TakeUpdateJson(FModel), R"({"changed":[{"name":"Edit39","text":"0","color":"FieldText"}],"messages":[")"
                                          "'" + std::string(63, 'x') + "\u200B" + std::string(7, 'x')
                                          + R"(' n'est pas une valeur entière correcte."]})");
}

TEST(PageStateTest, FreshModelStateListsEveryFieldAndGauge)
{
    const TFormModel model;
    const std::string state = StateJson(model);
    size_t entries = 0;
    for (size_t at = state.find(R"({"name":)"); at != std::string::npos; at = state.find(R"({"name":)", at + 1))
        ++entries;
    size_t expected = 0;
    for (const TControlRow& row : MainControls())
        expected += row.Kind == TControlKind::Edit || row.Kind == TControlKind::Gauge;
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(state.rfind(R"({"changed":[{"name":"Gauge1","value":0,"text":"0%"},)", 0), 0u);
    EXPECT_NE(state.find(R"({"name":"Edit1","text":"0","color":"FieldText"})"), std::string::npos);
    EXPECT_NE(state.find(R"({"name":"Edit6","text":"","color":"FieldText"})"), std::string::npos);
    EXPECT_EQ(state.substr(state.size() - 16), R"(],"messages":[]})");
}

} // namespace
