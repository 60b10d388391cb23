#include "Calculer.h"
#include "Controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

// What a view relies on when it builds a window from the rows: unique names, parents
// made before their children, one tab position each from 1 up without a gap, and every
// role that "Calculer" and the statistic rules ask for held by exactly one field.
TEST(ControlsTest, RowsAreWhatTheViewsBuildFrom)
{
    for (const auto rows : {MainControls(), AboutControls()}) {
        std::set<std::string> names;
        std::vector<int> tabs;
        for (const TControlRow& row : rows) {
            SCOPED_TRACE(row.Name);
            EXPECT_TRUE(names.insert(row.Name).second) << "two rows named " << row.Name;
            if (row.Parent != TParent::ClientArea) {
                const char* const group = ParentName(row.Parent);
                EXPECT_TRUE(names.contains(group)) << "the parent comes later";
                EXPECT_EQ(FindControl(rows, group)->Kind, TControlKind::GroupBox);
            }
            const bool focusable =
                row.Kind == TControlKind::Edit || row.Kind == TControlKind::Button || row.Kind == TControlKind::Memo;
            EXPECT_EQ(row.TabPosition > 0, focusable);
            if (row.TabPosition > 0)
                tabs.push_back(row.TabPosition);
            EXPECT_EQ(FindControl(rows, row.Name), &row);
        }
        std::sort(tabs.begin(), tabs.end());
        for (size_t k = 0; k < tabs.size(); ++k)
            EXPECT_EQ(tabs[k], static_cast<int>(k + 1));
        const std::vector<const TControlRow*> order = TabOrder(rows);
        ASSERT_EQ(order.size(), tabs.size());
        for (size_t k = 0; k < order.size(); ++k)
            EXPECT_EQ(order[k]->TabPosition, static_cast<int>(k + 1));
    }

    std::vector<TRole> roles;
    for (const TStat stat : AllStats) {
        roles.push_back(PureRole(stat));
        roles.push_back(BoostedRole(stat));
    }
    for (const TElement element : AllElements) {
        roles.push_back(SpellRole(element));
        roles.push_back(PowerRole(element));
        roles.push_back(GaugeRole(element));
    }
    roles.push_back(RankRole());
    for (const TRole role : roles) {
        const auto holders = std::count_if(MainControls().begin(), MainControls().end(),
                                           [role](const TControlRow& row) { return row.Role == role; });
        EXPECT_EQ(holders, 1) << static_cast<int>(role.Kind) << "/" << static_cast<int>(role.Index);
        const TControlRow* row = FindControl(MainControls(), role);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Kind, role.Kind == TRoleKind::Gauge ? TControlKind::Gauge : TControlKind::Edit);
    }
    EXPECT_EQ(FindControl(MainControls(), TRole{}), nullptr);
    EXPECT_EQ(FindControl(MainControls(), "Edit2x"), nullptr);

    // Views bind buttons by their command: every button has one, and each window's
    // commands are its own, once each.
    const auto commands = [](std::span<const TControlRow> rows) {
        std::multiset<TCommand> found;
        for (const TControlRow& row : rows) {
            EXPECT_EQ(row.Command != TCommand::None, row.Kind == TControlKind::Button) << row.Name;
            if (row.Command != TCommand::None)
                found.insert(row.Command);
        }
        return found;
    };
    EXPECT_EQ(commands(MainControls()), (std::multiset{TCommand::Quit, TCommand::Calculate, TCommand::About}));
    EXPECT_EQ(commands(AboutControls()), std::multiset{TCommand::Close});
}

// The statistic fields' first texts in the rows are those the statistic model starts
// with, which a view shows once it binds a field to its model.
TEST(ControlsTest, StatisticRowsStartWithTheModelsTexts)
{
    TErrorReport report = [](const std::string&) {};
    TStatFields fields(report);
    for (const TStat stat : AllStats) {
        SCOPED_TRACE(static_cast<int>(stat));
        EXPECT_EQ(FindControl(MainControls(), PureRole(stat))->Text, fields.Pure(stat).Text());
        EXPECT_EQ(FindControl(MainControls(), BoostedRole(stat))->Text, fields.Boosted(stat).Text());
    }
}

// Every control lies inside its parent, and the extent is exactly where the client
// area's controls reach.
TEST(ControlsTest, ControlsLieInsideTheirParentsAndReachTheExtent)
{
    for (const auto& [rows, window] :
         {std::pair{MainControls(), &MainWindow}, std::pair{AboutControls(), &AboutWindow}}) {
        int right = 0;
        int bottom = 0;
        for (const TControlRow& row : rows) {
            SCOPED_TRACE(row.Name);
            if (row.Parent == TParent::ClientArea) {
                right = std::max(right, row.Left + row.Width);
                bottom = std::max(bottom, row.Top + row.Height);
                continue;
            }
            const char* const group = ParentName(row.Parent);
            const TControlRow* parent = FindControl(rows, group);
            EXPECT_LE(row.Left + row.Width, parent->Width);
            EXPECT_LE(row.Top + row.Height, parent->Height);
        }
        EXPECT_EQ(right, window->ExtentRight);
        EXPECT_EQ(bottom, window->ExtentBottom);
    }
}

// The words of `text`, between blanks.
std::vector<std::string> Words(std::string_view text)
{
    std::vector<std::string> words;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find(' ', at), text.size());
        if (end > at)
            words.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// A Wrapped label's lines hold its words in order, no more lines than its height holds,
// and a longest line no longer than the best of every way of breaking its words into
// that many lines (worked out here by trying them all, the oracle); a made-up row checks
// the same with a long word and blanks at its ends.
TEST(ControlsTest, WrappedLinesAreTheShortestBreakOfTheWords)
{
    const TControlRow madeUp = {"Label0",
                                TControlKind::Label,
                                TParent::GroupBox3,
                                0,
                                0,
                                50,
                                3 * TextHeight,
                                "  un mot interminablement long puis deux  ",
                                0,
                                nullptr,
                                {},
                                Wrapped};
    std::vector<const TControlRow*> wrapped = {&madeUp};
    for (const TControlRow& row : MainControls())
        if (row.Options & Wrapped)
            wrapped.push_back(&row);
    ASSERT_GT(wrapped.size(), 1u);
    for (const TControlRow* row : wrapped) {
        SCOPED_TRACE(row->Text);
        const std::vector<std::string> words = Words(row->Text);
        const size_t height = static_cast<size_t>(row->Height / TextHeight);
        // The oracle: each subset of the gaps between words as the breaks.
        size_t best = std::string_view(row->Text).size();
        for (unsigned breaks = 0; breaks < (1u << (words.size() - 1)); ++breaks) {
            if (static_cast<size_t>(std::popcount(breaks)) + 1 > height)
                continue;
            size_t longest = 0;
            size_t line = words[0].size();
            for (size_t k = 1; k < words.size(); ++k) {
                if (breaks & (1u << (k - 1))) {
                    longest = std::max(longest, line);
                    line = words[k].size();
                } else {
                    line += 1 + words[k].size();
                }
            }
            best = std::min(best, std::max(longest, line));
        }

        const std::vector<std::string_view> lines = WrappedLines(*row);
        ASSERT_FALSE(lines.empty());
        EXPECT_LE(lines.size(), height);
        std::vector<std::string> laid;
        size_t longest = 0;
        for (const std::string_view line : lines) {
            EXPECT_FALSE(line.empty());
            EXPECT_NE(line.front(), ' ');
            EXPECT_NE(line.back(), ' ');
            longest = std::max(longest, line.size());
            for (std::string& word : Words(line))
                laid.push_back(std::move(word));
        }
        EXPECT_EQ(laid, words);
        EXPECT_EQ(longest, best);
    }
}

// The bar of a percentage is the widest that does not pass it: w/inner <= p% < (w+1)/inner,
// checked in exact integers against the division the function does; it grows with the
// percentage, and the bounds are the empty and the full bar.
TEST(GaugeFilledWidthTest, IsTheWidestBarWithinThePercentage)
{
    for (const int inner : {1, 2, 3, 7, 10, 100, 409, 411, 513, 1'000'003}) {
        SCOPED_TRACE(inner);
        int previous = 0;
        for (int percent = 0; percent <= 100; ++percent) {
            const int filled = GaugeFilledWidth(inner, percent);
            EXPECT_LE(int64_t{filled} * 100, int64_t{inner} * percent) << percent;
            EXPECT_GT(int64_t{filled + 1} * 100, int64_t{inner} * percent) << percent;
            EXPECT_GE(filled, previous) << percent;
            previous = filled;
        }
        EXPECT_EQ(GaugeFilledWidth(inner, 0), 0);
        EXPECT_EQ(GaugeFilledWidth(inner, 100), inner);
        EXPECT_EQ(GaugeFilledWidth(inner, -1), GaugeFilledWidth(inner, 0));
        EXPECT_EQ(GaugeFilledWidth(inner, 101), GaugeFilledWidth(inner, 100));
    }
    EXPECT_EQ(GaugeFilledWidth(0, 50), 0);
    EXPECT_EQ(GaugeFilledWidth(-5, 50), 0);
}

TEST(GaugeFilledWidthTest, TruncatesToWholePixels)
{
    struct Case {
        int InnerWidth;
        int Percent;
        int Expected;
    };
    // clang-format off
    const Case cases[] = {
        {409, 0, 0},   {409, 57, 233}, {409, 100, 409}, {409, 1, 4}, {409, 99, 404},
        {409, 50, 204}, {1, 99, 0},    {1, 100, 1},     {3, 34, 1},  {3, 66, 1},
        {3, 67, 2},    {10, 9, 0},     {10, 10, 1},     {0, 50, 0},  {2'000'000'000, 99, 1'980'000'000},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Percent << "% of " << c.InnerWidth);
        EXPECT_EQ(GaugeFilledWidth(c.InnerWidth, c.Percent), c.Expected);
    }
}

// The frame for a scale: the Qt window gives a ratio of device pixels, the Windows window
// a dpi, which its API rounds as MulDiv(1, dpi, 96) does, (dpi + 48) / 96 in integers.
// Both read the same function, which must give the integer answer for every dpi and, for
// a ratio, the dpi's answer (the scales the tests run at among them: 1.25, 1.5, 2); never
// less than one pixel, and a whole scale exactly.
TEST(GaugeFrameWidthTest, RoundsTheScaleAsTheWindowsDpiIsRounded)
{
    for (int dpi = 1; dpi <= 960; ++dpi) {
        SCOPED_TRACE(dpi);
        EXPECT_EQ(GaugeFrameWidth(dpi / 96.0), std::max(1, (dpi + 48) / 96));
    }
    for (const double ratio : {0.5, 1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 3.0}) {
        SCOPED_TRACE(ratio);
        EXPECT_EQ(GaugeFrameWidth(ratio), GaugeFrameWidth(static_cast<int>(ratio * 96) / 96.0));
    }
    for (int whole = 1; whole <= 8; ++whole)
        EXPECT_EQ(GaugeFrameWidth(whole), whole);
    EXPECT_EQ(GaugeFrameWidth(0.0), 1);
}

// The gauge's frame and back are plain colours, not the scheme's, and differ, so that
// the frame shows against the back.
TEST(GaugeColorsTest, AreFixedAndDistinct)
{
    for (const TColor color : {GaugeFrameColor, GaugeBackColor})
        EXPECT_EQ(static_cast<uint32_t>(color) >> 24, 0u) << std::hex << static_cast<uint32_t>(color);
    EXPECT_NE(GaugeFrameColor, GaugeBackColor);
}

// Fields that all read "100" (a text "Calculer" computes with to the end) and record the
// fields it writes.
class TWrittenFields final : public TCalculerFields {
public:
    std::string FieldText(TRole) const override { return "100"; }
    void SetFieldText(TRole field, const std::string&) override { Written.insert(FindControl(MainControls(), field)); }
    void SetProgress(TElement, int32_t) override {}
    std::set<const TControlRow*> Written;
};

// The results, which show their first characters, are exactly the fields that
// "Calculer" writes.
TEST(ControlsTest, TheResultsAreTheFieldsCalculerWrites)
{
    TWrittenFields fields;
    Calculer(fields);
    ASSERT_FALSE(fields.Written.empty());
    for (const TControlRow& row : MainControls())
        EXPECT_EQ(IsResult(row.Role), fields.Written.contains(&row)) << row.Name;
}

// Each window's first focus is the control Tab reaches first, one that takes the focus;
// rows without such a control give none.
TEST(ControlsTest, FirstFocusIsTheFirstControlTabReaches)
{
    for (const auto rows : {MainControls(), AboutControls()}) {
        const TControlRow* first = FirstFocus(rows);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->TabPosition, 1) << first->Name;
        for (const TControlRow& row : rows) {
            if (row.TabPosition > 0) {
                EXPECT_LE(first->TabPosition, row.TabPosition) << row.Name;
            }
        }
    }
    const std::span<const TControlRow> main = MainControls();
    const std::vector<TControlRow> groups(main.begin(), main.begin() + 3); // the groups take no focus
    for (const TControlRow& row : groups)
        ASSERT_EQ(row.TabPosition, 0) << row.Name;
    EXPECT_EQ(FirstFocus(groups), nullptr);
    EXPECT_EQ(FirstFocus({}), nullptr);
}

} // namespace
