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

// The statistic rules through keys are the scenario rows StatisticRulesThroughKeys,
// GreenWhileBoostedExceedsPure and LetterInPureFieldGivesTwoBoxes. Here: a box that
// opens in the middle of typing, which only the desktop windows let typing go on after.
TEST_F(ViewTest, TypingGoesOnAfterABox)
{
    TBoxWatcher boxes;
    Type(FForm1->Edit4, L"12");
    // "0x" on the way to "0xB4" is no integer: a box, and typing goes on where it was.
    Type(FForm1->Edit9, L"0xB4");
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{NotIntegerBoxText("0x")});
    EXPECT_EQ(TextOf(FForm1->Edit9), "0xB4");
    EXPECT_EQ(FieldTextColor(FForm1->Edit9), Green); // 180 > 12
}

// The box of the starting state's 0/0 is the scenario row CalculerAtStartFails too; here
// the window it gives the activation back to.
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
