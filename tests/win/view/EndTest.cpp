// The ends of the run: "Quitter", the close box and Alt+F4 end the loop with exit code 0;
// a log-off or shut-down (WM_QUERYENDSESSION, then WM_ENDSESSION) ends the process with
// exit code 0, also with an error box or the about window open. Each runs in a process
// of its own: the end of the run is taken once per process.
#include "ViewFixture.h"

namespace {

// The run ends: the end request is taken by the loop, after the queued messages.
void ExpectTheRunEnds()
{
    MSG message;
    bool quit = false;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quit = true;
            EXPECT_EQ(message.wParam, 0u) << "exit code 0";
            break;
        }
        Application->HandleMessage(message);
    }
    EXPECT_TRUE(quit);
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(ViewTest, QuitterEndsTheRun)
{
    if (!InOwnProcess())
        return RunInOwnProcess();
    SendMessageW(FForm1->Button1, BM_CLICK, 0, 0);
    ExpectTheRunEnds();
    EXPECT_TRUE(IsWindowVisible(FForm1->Handle)) << "the window stays until the exit work";
}

TEST_F(ViewTest, TheCloseBoxEndsTheRun)
{
    if (!InOwnProcess())
        return RunInOwnProcess();
    SendMessageW(FForm1->Handle, WM_SYSCOMMAND, SC_CLOSE, 0);
    ExpectTheRunEnds();
}

TEST_F(ViewTest, AltF4EndsTheRun)
{
    if (!InOwnProcess())
        return RunInOwnProcess();
    // As the system posts Alt+F4: a system key, turned into SC_CLOSE by the window.
    PostMessageW(GetFocus(), WM_SYSKEYDOWN, VK_F4, 1 | (1 << 29));
    ExpectTheRunEnds();
}

TEST_F(ViewTest, EndOfSessionWithAnErrorBoxOpenExitsWithCodeZero)
{
    if (!InOwnProcess())
        return RunInOwnProcess();
    TBoxWatcher boxes;
    boxes.OnBox = [this](HWND) {
        EXPECT_EQ(SendMessageW(FForm1->Handle, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
        // Declined first: nothing ends.
        SendMessageW(FForm1->Handle, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
        EXPECT_TRUE(IsWindow(FForm1->Handle));
        std::fflush(stdout);
        SendMessageW(FForm1->Handle, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    };
    Click(FForm1->Button2); // the starting state gives a box
    ADD_FAILURE() << "the process went on after the end of the session";
}

TEST_F(ViewTest, EndOfSessionWithTheAboutWindowOpenExitsWithCodeZero)
{
    if (!InOwnProcess())
        return RunInOwnProcess();
    RunLater([this] {
        EXPECT_EQ(SendMessageW(FForm1->Handle, WM_QUERYENDSESSION, 0, 0), TRUE);
        std::fflush(stdout);
        SendMessageW(FForm1->Handle, WM_ENDSESSION, TRUE, 0);
    });
    Click(FForm1->Button3);
    ADD_FAILURE() << "the process went on after the end of the session";
}

} // namespace
