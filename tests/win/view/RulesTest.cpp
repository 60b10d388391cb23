// Typing and pasting run the model's rules at once; the boxes are the system's message
// boxes, one per error, in the order the errors arise, and the focus goes back to the
// control that had it.
#include "ViewFixture.h"
#include "WorkedExample.h"

#include "Controls.h"
#include "Gauges.h"

#include <string>

namespace {

constexpr COLORREF Green = RGB(0, 128, 0);

TEST_F(ViewTest, StatisticRulesThroughKeys)
{
    TBoxWatcher boxes;
    Type(FForm1->Edit4, L"150");
    EXPECT_EQ(TextOf(FForm1->Edit9), "150");
    Type(FForm1->Edit9, L"200");
    EXPECT_EQ(FieldTextColor(FForm1->Edit9), Green) << "a boosted value above its pure twin";
    Type(FForm1->Edit9, L"100");
    EXPECT_EQ(FieldTextColor(FForm1->Edit9), GetSysColor(COLOR_WINDOWTEXT));

    // Emptying a field gives "0" at once, the twin follows.
    Type(FForm1->Edit4, L"");
    EXPECT_EQ(TextOf(FForm1->Edit4), "0");
    EXPECT_EQ(TextOf(FForm1->Edit9), "0");
    EXPECT_TRUE(boxes.Boxes().empty());

    // A letter in a pure field: two identical boxes, the text in both fields.
    Type(FForm1->Edit9, L"7");
    ASSERT_EQ(FieldTextColor(FForm1->Edit9), Green);
    Type(FForm1->Edit4, L"z");
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{NotIntegerBoxText("z"), NotIntegerBoxText("z")}));
    EXPECT_EQ(TextOf(FForm1->Edit9), "z");
    EXPECT_EQ(FieldTextColor(FForm1->Edit9), Green) << "the colour stays when the rule fails";
    for (const TSeenBox& box : boxes.Boxes()) {
        EXPECT_EQ(box.Caption, Utf8(Application->Title()));
        EXPECT_EQ(box.Owner, FForm1->Handle);
    }
    EXPECT_EQ(GetFocus(), FForm1->Edit4) << "focus back on the field";

    // "0x" on the way to "0xB4" is no integer: a box, and typing goes on where it was.
    boxes.Clear();
    Type(FForm1->Edit4, L"12");
    Type(FForm1->Edit9, L"0xB4");
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{NotIntegerBoxText("0x")});
    EXPECT_EQ(TextOf(FForm1->Edit9), "0xB4");
    EXPECT_EQ(FieldTextColor(FForm1->Edit9), Green); // 180 > 12
}

TEST_F(ViewTest, AUserChangeRunsTheFieldsHandlerOnce)
{
    TBoxWatcher boxes;
    for (const TStat stat : AllStats) {
        SCOPED_TRACE(static_cast<int>(stat));
        Paste(FForm1->Control(PureRole(stat)), L"a");
        EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{NotIntegerBoxText("a"), NotIntegerBoxText("a")}));
        boxes.Clear();
        Paste(FForm1->Control(BoostedRole(stat)), L"z");
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{NotIntegerBoxText("z")});
        boxes.Clear();
    }
}

TEST_F(ViewTest, CalculerGivesTheWorkedExample)
{
    const TWorkedExample& e = WorkedExample;
    TBoxWatcher boxes;
    EnterWorkedExample();
    Click(FForm1->Button2);
    EXPECT_EQ(TextOf(FForm1->Edit39), std::to_string(e.Rank));
    for (const TElement element : AllElements) {
        const size_t index = static_cast<size_t>(element);
        EXPECT_EQ(GaugePercent(FForm1->Control(GaugeRole(element))), e.GaugePosition[index]) << index;
        EXPECT_EQ(TextOf(FForm1->Control(PowerRole(element))), std::to_string(e.ShownPower[index])) << index;
    }
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
    EXPECT_EQ(GetFocus(), FForm1->Button2);
}

TEST_F(ViewTest, CalculersErrorBoxGoesBackToCalculer)
{
    TBoxWatcher boxes;
    Click(FForm1->Button2); // the starting state: the rank, then 0/0
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].Text, "Opération en virgule flottante incorrecte.");
    EXPECT_EQ(boxes.Boxes()[0].Caption, Utf8(Application->Title()));
    EXPECT_EQ(boxes.Boxes()[0].Owner, FForm1->Handle);
    EXPECT_EQ(TextOf(FForm1->Edit39), "0");
    EXPECT_EQ(GetFocus(), FForm1->Button2);
    EXPECT_EQ(GetActiveWindow(), FForm1->Handle);
}

// Whether this runs under wine, whose edit control lays a line out in a time that grows
// with the square of its length: a million characters take most of an hour there.
bool UnderWine()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

TEST_F(ViewTest, MillionCharacterPasteGivesItsBoxAndTheWindowStaysUsable)
{
    // Under wine, a text five times longer than the longest a box shows whole.
    const int length = UnderWine() ? 20'000 : 1'000'000;
    const std::wstring huge(static_cast<size_t>(length), L'7');
    TBoxWatcher boxes;
    Paste(FForm1->Edit10, huge);
    EXPECT_EQ(GetWindowTextLengthW(FForm1->Edit10), length) << "the field keeps the whole text";
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const std::string& shown = boxes.Boxes()[0].Text;
    EXPECT_EQ(shown.rfind("'7777", 0), 0u);
    EXPECT_LT(shown.size(), 10'000u) << "the box shows the ends of the text, not all of it";
    // The window answers the next event: a small edit elsewhere still runs its rule.
    Type(FForm1->Edit1, L"3");
    EXPECT_EQ(TextOf(FForm1->Edit6), "3");
}

TEST_F(ViewTest, MarkupShowsAsText)
{
    TBoxWatcher boxes;
    Paste(FForm1->Edit10, L"<b>x</b>");
    EXPECT_EQ(TextOf(FForm1->Edit10), "<b>x</b>");
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{NotIntegerBoxText("<b>x</b>")});
}

} // namespace

namespace {

TEST_F(ViewTest, HighContrastGivesTheFieldsTheSystemsColours)
{
    HIGHCONTRASTW contrast = {};
    contrast.cbSize = sizeof contrast;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0));
    const HIGHCONTRASTW before = contrast;
    contrast.dwFlags |= HCF_HIGHCONTRASTON;
    contrast.lpszDefaultScheme = nullptr;
    // For this session alone, never written to the user's settings.
    if (!SystemParametersInfoW(SPI_SETHIGHCONTRAST, sizeof contrast, &contrast, 0))
        GTEST_SKIP() << "the system does not switch high contrast on here";
    SendMessageW(FForm1->Handle, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    Type(FForm1->Edit9, L"200");
    EXPECT_EQ(FieldTextColor(FForm1->Edit9), GetSysColor(COLOR_WINDOWTEXT)) << "no green in high contrast";
    HIGHCONTRASTW restore = before;
    SystemParametersInfoW(SPI_SETHIGHCONTRAST, sizeof restore, &restore, 0);
    SendMessageW(FForm1->Handle, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    EXPECT_EQ(FieldTextColor(FForm1->Edit9), Green);
}

} // namespace
