// Each window as it is painted at 96 dpi in a fixed state, compared pixel for pixel with
// its approved reference picture in tests/win/reference/ (see Picture.h): a control moved
// or resized by one pixel, a caption drawn in another face or one pixel wider, a label
// painted blank or a gauge's text in another font fails here. The pictures are the
// windows as they were approved; the control table is not repeated in the test.
//
// The states: the main window as it opens (boosted fields "0", the focus in pure Force
// with its text selected); the main window once the worked example has been typed and
// "Calculer" pressed from the keyboard (rank, gauges and powers shown, the focus on
// "Calculer"); the about window at its first showing (the focus in the credits). The
// caret is hidden while a picture is taken, and the mouse is never used.
//
// The pictures depend, besides the program, on Debian 12's wine 8.0 (its controls, its
// system colours, its FreeType rendering) and on the faces wine finds. With the host's
// DejaVu faces, wine draws with the host's file of the window's face rather than the one
// the program carries; the second run, where wine finds no DejaVu face on the host
// (NoHostFont.*, tests/win/view/CMakeLists.txt), draws with the program's own, as on
// Windows, and compares with reference/no-host-fonts/. Both sets differ only in the
// Terre power's "409", whose "0" the carried subset draws one pixel closer to the "4".
#include "Picture.h"
#include "ViewFixture.h"
#include "WorkedExample.h"

#include "Credits.h"
#include "ExpectedCredits.h"
#include "Text.h"
#include "WindowFont.h"

namespace {

using WindowPictureTest = ViewTest;

TEST_F(WindowPictureTest, MainWindowOpened)
{
    ASSERT_EQ(FForm1->Dpi(), 96u) << "the references are drawn at 96 dpi";
    ASSERT_TRUE(FForm1->Activated());
    ASSERT_EQ(GetFocus(), FForm1->Edit1);
    ASSERT_EQ(Selection(FForm1->Edit1), (std::pair<int, int>{0, 1}));
    CheckPicture("MainWindowOpened", ClientPicture(FForm1->Handle), FForm1->Font());
}

TEST_F(WindowPictureTest, MainWindowCalculated)
{
    ASSERT_EQ(FForm1->Dpi(), 96u);
    EnterWorkedExample();
    SetFocus(FForm1->Button2);
    Pump();
    Key(VK_SPACE);
    ASSERT_EQ(TextOf(FForm1->Edit39), std::to_string(WorkedExample.Rank));
    const size_t last = static_cast<size_t>(TElement::Necro);
    ASSERT_EQ(TextOf(FForm1->Control(PowerRole(TElement::Necro))), std::to_string(WorkedExample.ShownPower[last]));
    ASSERT_EQ(GetFocus(), FForm1->Button2);
    CheckPicture("MainWindowCalculated", ClientPicture(FForm1->Handle), FForm1->Font());
}

TEST_F(WindowPictureTest, AboutWindow)
{
    // The credits depend on names chosen when the program is built: a build with other
    // names is drawn with the default ones, the reference's. The picture checks the
    // layout, AboutWindowShowsTheCreditsReadOnly the text.
    if (CreditsText() != ExpectedCredits) {
        std::wstring credits;
        for (const wchar_t c : Wide(ExpectedCredits))
            credits += c == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, c);
        SetWindowTextW(FForm2->Memo1, credits.c_str());
    }
    bool taken = false;
    TPicture picture;
    RunLater([&] {
        if (IsWindowVisible(FForm2->Handle) && GetFocus() == FForm2->Memo1) {
            picture = ClientPicture(FForm2->Handle);
            taken = true;
        }
        Click(FForm2->Button1);
    });
    Click(FForm1->Button3);
    ASSERT_TRUE(taken) << "the about window did not open with the focus in its credits";
    CheckPicture("AboutWindow", picture, FForm2->Font());
}

} // namespace
