#include "PageData.h"

#include "Credits.h"
#include "FormModelDriver.h"
#include "JsonCheck.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// The page parses each document whole: every one these tests get is checked first.
std::string Checked(const std::string& json)
{
    // A failed check does not stop the test: the text is returned all the same, so the caller's
    // own comparison still runs and reports.
    EXPECT_EQ(JsonError(json), "") << json;
    return json;
}

std::string Layout(std::string_view title)
{
    return Checked(LayoutJson(title));
}

std::string TakeUpdate(TFormModel& model)
{
    return Checked(TakeUpdateJson(model));
}

std::string State(const TFormModel& model)
{
    return Checked(StateJson(model));
}

// The check itself: JSON's grammar, and nothing that JSON.parse would refuse.
TEST(JsonCheckTest, AcceptsJsonAndNothingElse)
{
    // clang-format off
    const struct {
        // A repeated key counts as an error here, although JSON.parse would accept it and keep the
        // last value.
        std::string Text;
        bool Valid;
    } cases[] = {
        {"{}", true},
        {" [ ] ", true},
        {"0", true},
        {R"({"a":[1,-0.5e+3,2E7,true,false,null,"\"\\\/\b\f\n\r\t\u00e9"],"b":{}})", true},
        {"\"entière […]\"", true},
        {"", false},
        {"[1,]", false},
        {R"({"a":1,})", false},
        {R"({"a":1 "b":2})", false},
        {R"({"a" 1})", false},
        {"{a:1}", false},
        {"[1}", false},
        {R"({"a":1])", false},
        {"[01]", false},
        {"[+1]", false},
        {"[1.]", false},
        {"[.5]", false},
        {"[1e]", false},
        {"[tru]", false},
        {"'a'", false},
        {"\"a\x01\"", false},
        {R"("\x")", false},
        {R"("\u12g4")", false},
        {"\"abc", false},
        {R"({"a":1,"a":2})", false},
        {"[1] [2]", false},
        {"[1,,2]", false},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(JsonError(c.Text).empty(), c.Valid) << c.Text << ": " << JsonError(c.Text);
}

TEST(PageDataTest, JsonStringEscapesWhatJsonReserves)
{
    // clang-format off
    const struct {
        // A std::string, because one case is a single zero byte, at which a C string would already
        // end.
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
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(JsonString(c.Text), c.Json) << c.Json;
        EXPECT_EQ(JsonError(JsonString(c.Text)), "") << c.Json;
    }
}

// Each colour's name is its own, and the layout carries each with its CSS colour, the
// page's only way from a field's colour name to a colour.
TEST(PageDataTest, ColourNamesAndTheLayoutsTableOfThem)
{
    const std::string layout = Layout("Calcul");
    std::set<std::string_view> names;
    for (const TColor color : {clBlack, clGreen, clRed, clBlue, clYellow, clBtnFace, clWindowText}) {
        const std::string_view name = ColorName(color);
        EXPECT_TRUE(name.starts_with("cl")) << name;
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_NE(layout.find(JsonString(name) + ":" + JsonString(CssColor(color))), std::string::npos) << name;
    }
    EXPECT_EQ(ColorName(clGreen), "clGreen");
    EXPECT_EQ(ColorName(static_cast<TColor>(0x00123456u)), "");
}

TEST(PageDataTest, CssColorOfPlainAndSystemColours)
{
    // clang-format off
    const struct {
        // 0x00332211 splits into 0x11 = 17 red, 0x22 = 34 green and 0x33 = 51 blue. The system
        // colours become CSS system colour names instead, so their actual shade is left to the
        // browser.
        TColor Color;
        const char* Css;
    } cases[] = {
        {static_cast<TColor>(0x00332211u), "rgb(17, 34, 51)"}, // red in the low byte
        {clBtnFace, "ButtonFace"},
        {clWindowText, "FieldText"},
    };
    // clang-format on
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

        // The at() below throws for a group missing here, so a new group box in either window has
        // to be added to this table.
        const std::map<std::string, TParent> groups = {
            {"GroupBox1", TParent::GroupBox1}, {"GroupBox3", TParent::GroupBox3}, {"GroupBox4", TParent::GroupBox4}};
        std::vector<const TControlRow*> walked;
        std::vector<const TControlRow*> focusable;
        // A lambda cannot name itself, so it is handed itself as `self`; the return type is
        // written out because the recursive call needs it before it could be deduced.
        auto walk = [&](auto& self, TParent parent) -> void {
            // Looking up a group without controls inserts an empty list; the list being walked in
            // the outer call stays valid, since std::map does not move its elements.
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

// The start of a row's JSON, up to its tab position: its name, its kind and parent as the
// page names them, and its own place, size and text.
std::string RowJsonHead(const TControlRow& row, const char* kind, const char* parent)
{
    // `kind` is put in quotes here, but `parent` must arrive as finished JSON, either a quoted
    // name or null. The closing comma lets the caller append the options.
    return R"({"name":)" + JsonString(row.Name) + R"(,"kind":")" + kind + R"(","parent":)" + parent + R"(,"left":)"
           + std::to_string(row.Left) + R"(,"top":)" + std::to_string(row.Top) + R"(,"width":)"
           + std::to_string(row.Width) + R"(,"height":)" + std::to_string(row.Height) + R"(,"text":)"
           + JsonString(row.Text) + R"(,"tabPosition":)" + std::to_string(row.TabPosition) + ",";
}

// A wrapped label's lines as a JSON array of strings.
std::string LinesJson(const TControlRow& row)
{
    std::string json;
    for (const std::string_view line : WrappedLines(row)) {
        json += json.empty() ? '[' : ',';
        json += JsonString(line);
    }
    return json + "]";
}

TEST(PageDataTest, LayoutCarriesTitleRowsAndCredits)
{
    const std::string layout = Layout("Calcul");
    EXPECT_EQ(layout.rfind(R"({"applicationTitle":"Calcul",)", 0), 0u) << layout.substr(0, 80);

    // One row of each kind and option: a wrapped label, a read-only field, a gauge with its
    // colour, a group with its accessible name, a button of the about window with its
    // command.
    const TControlRow& label = *FindControl(MainControls(), "Label47");
    const TControlRow& rank = *FindControl(MainControls(), RankRole());
    const TControlRow& gauge = *FindControl(MainControls(), GaugeRole(TElement::Air));
    const TControlRow& group = *FindControl(MainControls(), "GroupBox3");
    const TControlRow& ok = *FindControl(AboutControls(), "Button1");
    // clang-format off
    const std::string rows[] = {
        RowJsonHead(label, "Label", R"("GroupBox3")") + R"("accessibleName":null,"readOnly":false,"wrapped":true,"command":null,)"
            + R"("lines":)" + LinesJson(label) + "}",
        RowJsonHead(rank, "Edit", R"("GroupBox3")") + R"("accessibleName":)" + JsonString(rank.AccessibleName)
            + R"(,"readOnly":true,"wrapped":false,"command":null})",
        RowJsonHead(gauge, "Gauge", R"("GroupBox4")") + R"("accessibleName":)" + JsonString(gauge.AccessibleName)
            + R"(,"readOnly":false,"wrapped":false,"command":null,"color":)" + JsonString(CssColor(gauge.Color))
            + "}",
        RowJsonHead(group, "GroupBox", "null") + R"("accessibleName":)" + JsonString(group.AccessibleName)
            + R"(,"readOnly":false,"wrapped":false,"command":null})",
        RowJsonHead(ok, "Button", "null") + R"("accessibleName":null,"readOnly":false,"wrapped":false,)"
            + R"("command":"Close"})",
    };
    for (const std::string& row : rows)
        EXPECT_NE(layout.find(row), std::string::npos) << row;
    EXPECT_NE(layout.find(R"("name":"Memo1",)"), std::string::npos);
    EXPECT_NE(layout.find(R"("text":)" + JsonString(CreditsText()) + ","), std::string::npos);

    // Each window's controls in document order, the main window's before the about window's.
    const auto windowStart = [](const TWindowRow& window) {
        return JsonString(window.Name) + R"(:{"caption":)" + JsonString(window.Caption);
    };
    size_t from = layout.find(windowStart(MainWindow));
    ASSERT_NE(from, std::string::npos);
    for (const auto controls : {MainControls(), AboutControls()}) {
        for (const TControlRow* row : DocumentOrder(controls)) {
            from = layout.find(R"({"name":")" + std::string(row->Name) + "\"", from);
            ASSERT_NE(from, std::string::npos) << row->Name;
        }
        from = layout.find(windowStart(AboutWindow), from);
    }
}

// The one-column layout keeps the window's reading order: every control of a group in
// one cell of its grid, no two cells overlapping; a control wholly above another on an
// earlier line, one wholly left of another (neither a wrapped label) in an earlier
// column, and controls whose spans across overlap in one column; a wrapped label from the
// first column up to its line's next control; each column's kind from what it holds.
TEST(PageDataTest, GridPlacesKeepTheWindowsOrder)
{
    const std::vector<TGroupGrid> grids = GridPlaces(MainControls());
    size_t groups = 0;
    for (const TControlRow& row : MainControls())
        groups += row.Kind == TControlKind::GroupBox;
    ASSERT_EQ(grids.size(), groups);
    for (const TGroupGrid& grid : grids) {
        SCOPED_TRACE(grid.Group->Name);
        size_t children = 0;
        for (const TControlRow& row : MainControls()) {
            const char* parent = ParentName(row.Parent);
            children += parent && std::string_view(parent) == grid.Group->Name;
        }
        EXPECT_EQ(grid.Cells.size(), children);
        const int columns = static_cast<int>(grid.Columns.size());
        std::vector<std::set<TControlKind>> held(grid.Columns.size());
        for (const TGridCell& a : grid.Cells) {
            SCOPED_TRACE(a.Row->Name);
            EXPECT_EQ(ParentName(a.Row->Parent), std::string_view(grid.Group->Name));
            EXPECT_GE(a.Line, 1);
            EXPECT_GE(a.FirstColumn, 1);
            EXPECT_LT(a.FirstColumn, a.EndColumn);
            EXPECT_LE(a.EndColumn, columns + 1);
            const bool wrapped = a.Row->Options & Wrapped;
            if (wrapped) {
                EXPECT_EQ(a.FirstColumn, 1);
            } else {
                EXPECT_EQ(a.EndColumn, a.FirstColumn + 1);
                held[static_cast<size_t>(a.FirstColumn - 1)].insert(a.Row->Kind);
            }
            int next = columns + 1;
            for (const TGridCell& b : grid.Cells) {
                if (&a == &b)
                    continue;
                const bool overlap = a.Line == b.Line && a.FirstColumn < b.EndColumn && b.FirstColumn < a.EndColumn;
                EXPECT_FALSE(overlap) << b.Row->Name;
                if (a.Row->Top + a.Row->Height <= b.Row->Top) {
                    EXPECT_LT(a.Line, b.Line) << b.Row->Name;
                }
                if (wrapped || (b.Row->Options & Wrapped))
                    continue;
                if (a.Row->Left + a.Row->Width <= b.Row->Left) {
                    EXPECT_LT(a.FirstColumn, b.FirstColumn) << b.Row->Name;
                } else if (b.Row->Left + b.Row->Width > a.Row->Left) {
                    EXPECT_EQ(a.FirstColumn, b.FirstColumn) << b.Row->Name;
                }
            }
            for (const TGridCell& b : grid.Cells)
                if (wrapped && b.Line == a.Line && !(b.Row->Options & Wrapped))
                    next = std::min(next, b.FirstColumn);
            if (wrapped) {
                EXPECT_EQ(a.EndColumn, next);
            }
        }
        for (size_t k = 0; k < held.size(); ++k) {
            SCOPED_TRACE(k + 1);
            ASSERT_FALSE(held[k].empty()) << "an empty column";
            const TGridColumn kind = held[k].contains(TControlKind::Gauge)                  ? TGridColumn::Fill
                                     : held[k] == std::set{TControlKind::Label} ? TGridColumn::Labels
                                                                                           : TGridColumn::Field;
            EXPECT_EQ(grid.Columns[k], kind);
        }
    }
}

// The controls side by side fit in ControlsWidth() from the leftmost one, which reach both
// of its edges; the layout carries it and the grids.
TEST(PageDataTest, ControlsWidthHoldsTheClientAreasControls)
{
    const int width = ControlsWidth(MainWindow, MainControls());
    int left = MainWindow.ExtentRight;
    int right = 0;
    for (const TControlRow& row : MainControls()) {
        if (row.Parent != TParent::ClientArea)
            continue;
        left = std::min(left, row.Left);
        right = std::max(right, row.Left + row.Width);
    }
    EXPECT_EQ(right - left, width);
    EXPECT_GT(width, 0);
    const std::string layout = Layout("Calcul");
    EXPECT_NE(layout.find(R"("controlsWidth":)" + std::to_string(width) + R"(,"grid":{)"), std::string::npos);
    for (const TGroupGrid& grid : GridPlaces(MainControls()))
        for (const TGridCell& cell : grid.Cells)
            EXPECT_NE(layout.find(JsonString(cell.Row->Name) + ":[" + std::to_string(cell.Line) + ","
                                  + std::to_string(cell.FirstColumn) + "," + std::to_string(cell.EndColumn) + "]"),
                      std::string::npos)
                << cell.Row->Name;
}

// The opening state is a new model's, then what its first activation changes, and the
// layout carries it.
TEST(PageDataTest, OpeningIsANewModelThenItsActivation)
{
    TFormModel model;
    const std::string created = State(model);
    model.Activate();
    const std::string opening = Checked(OpeningJson());
    EXPECT_EQ(opening, "[" + created + "," + TakeUpdate(model) + "]");
    const std::string layout = Layout("Calcul");
    const std::string tail = R"(,"opening":)" + opening + "}";
    ASSERT_GT(layout.size(), tail.size());
    EXPECT_EQ(layout.substr(layout.size() - tail.size()), tail);
}

using PageUpdateTest = TFormModelDriver;

TEST_F(PageUpdateTest, BoostedAboveItsPureTwinTurnsGreen)
{
    Type(BoostedRole(TStat::Sag), "420");
    EXPECT_EQ(TakeUpdate(FModel), R"json({"changed":[{"name":"Edit9","text":"420","color":"clGreen"}],"messages":[]})json");
    Type(PureRole(TStat::Sag), "");
    EXPECT_EQ(TakeUpdate(FModel), R"({"changed":[{"name":"Edit4","text":"0","color":"clWindowText"},)"
                                      R"({"name":"Edit9","text":"0","color":"clWindowText"}],"messages":[]})");
}

TEST_F(PageUpdateTest, CalculerReportsGaugesWithTheirText)
{
    TypeWorkedExample();
    TakeUpdate(FModel);

    FModel.Calculer();
    const std::string update = TakeUpdate(FModel);
    std::string expected = R"({"changed":[)";
    const TWorkedExample& e = WorkedExample;
    for (const TElement element : AllElements) {
        const std::string value = std::to_string(e.GaugePosition[Index(element)]);
        expected += R"({"name":")" + Field(GaugeRole(element))
                    + R"(","value":)" + value + R"(,"text":")" + value + R"(%"},)";
    }
    EXPECT_EQ(update.substr(0, expected.size()), expected);
    EXPECT_NE(update.find(R"({"name":"Edit39","text":"3","color":"clWindowText"})"), std::string::npos);
    EXPECT_NE(update.find(R"({"name":"Edit35","text":"448","color":"clWindowText"})"), std::string::npos);
    EXPECT_EQ(update.substr(update.size() - 16), R"(],"messages":[]})");

    // The state holds the same, and reading it takes nothing.
    const std::string state = State(FModel);
    EXPECT_NE(state.find(R"({"name":"Gauge1","value":91,"text":"91%"})"), std::string::npos);
    EXPECT_NE(state.find(R"({"name":"Edit1","text":"0","color":"clWindowText"})"), std::string::npos);
    Type(BoostedRole(TStat::Sag), "0"); // no longer above its pure twin: its colour changes
    State(FModel);
    EXPECT_EQ(TakeUpdate(FModel), R"({"changed":[{"name":"Edit9","text":"0","color":"clWindowText"}],"messages":[]})");
}

TEST_F(PageUpdateTest, MessagesAreEscapedAndShownAsTheBoxShowsThem)
{
    Type(PureRole(TStat::Dext), "a\"b");
    EXPECT_EQ(TakeUpdate(FModel), R"({"changed":[{"name":"Edit8","text":"a\"b","color":"clWindowText"}],)"
                                      R"("messages":["'a\"b' n'est pas une valeur entière correcte.",)"
                                      R"("'a\"b' n'est pas une valeur entière correcte."]})");

    // 70 letters without a blank, quoted: a break opportunity after the first 64 characters.
    Type(SpellRole(TElement::Terre), std::string(70, 'x'));
    TakeUpdate(FModel);
    FModel.Calculer();
    EXPECT_EQ(TakeUpdate(FModel), R"({"changed":[{"name":"Edit39","text":"0","color":"clWindowText"}],"messages":[")"
                                          "'" + std::string(63, 'x') + "\u200B" + std::string(7, 'x')
                                          + R"(' n'est pas une valeur entière correcte."]})");
}

TEST(PageStateTest, FreshModelStateListsEveryFieldAndGauge)
{
    const TFormModel model;
    const std::string state = State(model);
    size_t entries = 0;
    for (size_t at = state.find(R"({"name":)"); at != std::string::npos; at = state.find(R"({"name":)", at + 1))
        ++entries;
    size_t expected = 0;
    for (const TControlRow& row : MainControls())
        expected += row.Kind == TControlKind::Edit || row.Kind == TControlKind::Gauge;
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(state.rfind(R"({"changed":[{"name":"Gauge1","value":0,"text":"0%"},)", 0), 0u);
    // clang-format on
    EXPECT_NE(state.find(R"({"name":"Edit1","text":"0","color":"clWindowText"})"), std::string::npos);
    EXPECT_NE(state.find(R"({"name":"Edit6","text":"","color":"clWindowText"})"), std::string::npos);
    EXPECT_EQ(state.substr(state.size() - 16), R"(],"messages":[]})");
}

} // namespace
