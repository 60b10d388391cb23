// The about window: modal over the main window, the credits read-only with the focus and
// the caret at their start the first time, Escape and Enter in the credits pressing
// nothing, "Ok" closing it, and a later showing keeping the focus where it was left.
#include "ViewFixture.h"

#include "Credits.h"

namespace {

// The click on Button3 returns only once the about window has closed, so what must be seen while
// it is open is queued with RunLater beforehand, recorded in a TSeen, and checked after the click.
TEST_F(ViewTest, AboutWindowIsModalAndKeepsItsState)
{
    // The flags and handles start at values the expectations reject, MainEnabled at true and the
    // others at false or null, so a step that never runs shows as a failure.
    struct TSeen {
        bool Visible = false;
        bool MainEnabled = true;
        HWND Focus = nullptr;
        std::pair<int, int> Selection;
        bool VisibleAfterEscape = false;
        bool VisibleAfterEnter = false;
        HWND FocusAfterTab = nullptr;
    };
    TSeen first, second;
    RunLater([&] {
        first.Visible = IsWindowVisible(FForm2->Handle);
        first.MainEnabled = IsWindowEnabled(FForm1->Handle);
        first.Focus = GetFocus();
        first.Selection = Selection(FForm2->Memo1);
        Key(VK_ESCAPE);
        first.VisibleAfterEscape = IsWindowVisible(FForm2->Handle);
        Key(VK_RETURN);
        first.VisibleAfterEnter = IsWindowVisible(FForm2->Handle);
        Key(VK_TAB);
        first.FocusAfterTab = GetFocus();
        // This key has to come last: it closes the window and lets the click below return. It also
        // leaves Button1 as the focused control, which the second showing relies on.
        Key(VK_RETURN); // on "Ok"
    });
    Click(FForm1->Button3);
    EXPECT_TRUE(first.Visible);
    EXPECT_FALSE(first.MainEnabled) << "the main window takes no input meanwhile";
    EXPECT_EQ(first.Focus, FForm2->Memo1);
    EXPECT_EQ(first.Selection, (std::pair<int, int>{0, 0})) << "the caret at the start";
    EXPECT_TRUE(first.VisibleAfterEscape);
    EXPECT_TRUE(first.VisibleAfterEnter);
    EXPECT_EQ(first.FocusAfterTab, FForm2->Button1);
    EXPECT_FALSE(IsWindowVisible(FForm2->Handle));
    EXPECT_TRUE(IsWindowEnabled(FForm1->Handle));
    EXPECT_EQ(GetFocus(), FForm1->Button3) << "focus back on A propos";

    RunLater([&] {
        second.Visible = IsWindowVisible(FForm2->Handle);
        second.Focus = GetFocus();
        Click(FForm2->Button1);
    });
    Click(FForm1->Button3);
    EXPECT_TRUE(second.Visible);
    EXPECT_EQ(second.Focus, FForm2->Button1) << "the focus where it was left";
    EXPECT_FALSE(IsWindowVisible(FForm2->Handle));
}

TEST_F(ViewTest, AboutWindowShowsTheCreditsReadOnly)
{
    std::wstring expected;
    // The edit control breaks lines at CR LF while the credits use LF alone, so "a\nb" is expected
    // back as "a\r\nb".
    for (const wchar_t c : Wide(CreditsText())) {
        if (c == L'\n')
            expected += L'\r';
        expected += c;
    }
    EXPECT_EQ(WideTextOf(FForm2->Memo1), expected);
    EXPECT_TRUE(GetWindowLongW(FForm2->Memo1, GWL_STYLE) & ES_READONLY);
    EXPECT_EQ(TextOf(FForm2->Handle), AboutWindow.Caption);
    EXPECT_EQ(TextOf(FForm2->Button1), "Ok");
}

TEST_F(ViewTest, TheCloseBoxClosesTheAboutWindowAlone)
{
    // The same command sent to the main window ends the run, hence the check below that Terminated
    // stays false.
    RunLater([&] { SendMessageW(FForm2->Handle, WM_SYSCOMMAND, SC_CLOSE, 0); });
    Click(FForm1->Button3);
    EXPECT_FALSE(IsWindowVisible(FForm2->Handle));
    EXPECT_TRUE(IsWindowVisible(FForm1->Handle));
    EXPECT_FALSE(Application->Terminated());
}

} // namespace
