// The keyboard as the dialog navigation gives it in a window that is not a dialog (the
// Tab walk both ways is the scenario row TabWalksBothWays): Enter presses a focused
// button and nothing in a field, Escape closes nothing, Ctrl+A selects a field's text.
#include "ViewFixture.h"
#include "WorkedExample.h"

#include "Controls.h"

namespace {

TEST_F(ViewTest, StartsActivatedWithFocusInPureForceItsTextSelected)
{
    EXPECT_TRUE(FForm1->Activated());
    EXPECT_EQ(GetFocus(), FForm1->Edit1);
    EXPECT_EQ(Selection(FForm1->Edit1), (std::pair<int, int>{0, 1}));
    // The activation copied each pure value to its boosted twin.
    for (HWND boosted : {FForm1->Edit6, FForm1->Edit7, FForm1->Edit8, FForm1->Edit9, FForm1->Edit10})
        EXPECT_EQ(TextOf(boosted), "0");
}

TEST_F(ViewTest, EitherEnterKeyPressesAFocusedButtonAndNoneInAField)
{
    struct Case {
        const char* Name;
        HWND TForm1::*Focus;
        bool Extended; // the keypad's Enter
        size_t Boxes;  // "Calculer" in the starting state gives one box
    };
    // clang-format off
    const Case cases[] = {
        {"Enter in a field", &TForm1::Edit11, false, 0},
        {"keypad Enter in a field", &TForm1::Edit1, true, 0},
        {"Enter in the rank", &TForm1::Edit39, false, 0},
        {"Enter on Calculer", &TForm1::Button2, false, 1},
        {"keypad Enter on Calculer", &TForm1::Button2, true, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        OpenWindows();
        TBoxWatcher boxes;
        SetFocus(FForm1.get()->*c.Focus);
        Pump();
        Key(VK_RETURN, false, c.Extended);
        EXPECT_EQ(boxes.Boxes().size(), c.Boxes);
        EXPECT_EQ(TextOf(FForm1->Edit39), c.Boxes ? "0" : "");
        EXPECT_EQ(GetFocus(), FForm1.get()->*c.Focus);
        EXPECT_FALSE(Application->Terminated());
    }
}

TEST_F(ViewTest, EnterOnAProposOpensTheAboutWindow)
{
    bool shown = false;
    SetFocus(FForm1->Button3);
    Pump();
    // Enter first, then the check, which the about window's own loop runs.
    PostMessageW(FForm1->Button3, WM_KEYDOWN, VK_RETURN, 1);
    RunLater([&] {
        shown = IsWindowVisible(FForm2->Handle) && GetFocus() == FForm2->Memo1;
        FForm2->Button1Click();
    });
    Pump();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(IsWindowVisible(FForm2->Handle));
}

TEST_F(ViewTest, EscapeClosesNothingInTheMainWindow)
{
    for (HWND TForm1::*focus : {&TForm1::Edit1, &TForm1::Edit39, &TForm1::Button1, &TForm1::Button2}) {
        SetFocus(FForm1.get()->*focus);
        Pump();
        Key(VK_ESCAPE);
        EXPECT_TRUE(IsWindowVisible(FForm1->Handle));
        EXPECT_EQ(GetFocus(), FForm1.get()->*focus);
        EXPECT_FALSE(Application->Terminated());
    }
    MSG quit;
    EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST_F(ViewTest, CtrlASelectsTheWholeTextOfEveryField)
{
    for (const TControlRow& row : MainControls()) {
        if (row.Kind != TControlKind::Edit)
            continue;
        SCOPED_TRACE(row.Name);
        HWND field = FForm1->Control(row.Name);
        if (!(row.Options & ReadOnly))
            Type(field, L"1234");
        SetFocus(field);
        Pump();
        SendMessageW(field, EM_SETSEL, 1, 1);
        Char(1);
        EXPECT_EQ(Selection(field), (std::pair<int, int>{0, GetWindowTextLengthW(field)}));
    }
}

TEST_F(ViewTest, UndoAndClipboardKeysAreTheFieldsOwn)
{
    TBoxWatcher boxes;
    Type(FForm1->Edit4, L"150");
    EXPECT_EQ(TextOf(FForm1->Edit9), "150");
    // Ctrl+C, then Ctrl+V over the selection in another field.
    SetFocus(FForm1->Edit4);
    Pump();
    Char(1);
    Char(3); // Ctrl+C
    SetFocus(FForm1->Edit5);
    Pump();
    Char(1);
    Char(0x16); // Ctrl+V
    EXPECT_EQ(TextOf(FForm1->Edit5), "150");
    EXPECT_EQ(TextOf(FForm1->Edit10), "150") << "the paste ran the pure rule";
    // Ctrl+Z undoes the paste, and the rule runs on the text it gives back.
    Char(0x1A);
    EXPECT_EQ(TextOf(FForm1->Edit5), "0");
    EXPECT_EQ(TextOf(FForm1->Edit10), "0");
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
}

} // namespace
