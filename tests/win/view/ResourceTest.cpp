// What a long session costs: paints, relayouts (a smaller window with its scroll bars,
// scrolled, then its size again; another monitor's dpi and back) and new results, over
// and over, hold no more GDI objects and no more memory than the first rounds did. A
// leak of a few objects per paint would end, hours later, in windows that no longer
// paint once the process has used up its GDI objects.
#include "ViewFixture.h"
#include "WorkedExample.h"

#include "Controls.h"
#include "WindowFont.h"

#include <psapi.h>

#include <cstdint>
#include <string>

namespace {

// The GDI objects the process holds. Windows counts them (GetGuiResources); wine
// answers 0 there, so under wine the live entries of its GDI handle table are counted
// instead: wine keeps one table per process and takes a handle whose upper word is 0 as
// naming the entry of that index, whatever its generation.
size_t GdiObjects()
{
    if (const DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS))
        return counted;
    size_t live = 0;
    for (uintptr_t index = 1; index < 0x10000; ++index) {
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)))
            ++live;
    }
    return live;
}

// The memory the process has allocated and not given back: its commit charge, which is
// its private bytes on Windows; wine gives there the process's resident anonymous memory
// and its swapped-out part (PrivateUsage stays 0 under wine).
size_t PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PagefileUsage;
}

class ResourceTest : public ViewTest {
protected:
    // One round of what a session does to the windows.
    void Round(int round)
    {
        HWND window = FForm1->Handle;
        // New results: every gauge and field shows other values.
        Type(FForm1->Control(SpellRole(TElement::Terre)), std::to_wstring(round % 2 ? 12 : 30));
        Click(FForm1->Button2);
        // Every control painted again at once.
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        // Smaller, with both bars, scrolled to the end, then its size again.
        RECT outer;
        GetWindowRect(window, &outer);
        const int width = outer.right - outer.left, height = outer.bottom - outer.top;
        SetWindowPos(window, nullptr, 0, 0, width - 200, height - 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(window, WM_HSCROLL, SB_BOTTOM, 0);
        SendMessageW(window, WM_VSCROLL, SB_BOTTOM, 0);
        UpdateWindow(window);
        SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        UpdateWindow(window);
        // Another monitor's dpi and back: new fonts on every control.
        for (const UINT dpi : {144u, 96u}) {
            RECT suggested = {outer.left, outer.top, outer.left + Scale(MainWindow.Width, dpi),
                              outer.top + Scale(MainWindow.Height, dpi)};
            SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
            UpdateWindow(window);
        }
        // The about window shown and painted, then closed.
        RunLater([this] {
            RedrawWindow(FForm2->Handle, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            Click(FForm2->Button1);
        });
        Click(FForm1->Button3);
        Pump();
    }
};

TEST_F(ResourceTest, RepeatedPaintsAndRelayoutsHoldNoMoreGdiObjectsOrMemory)
{
    EnterWorkedExample();
    // The first rounds make what is made once: cached texts, the system's brushes and
    // pens, the heap's first blocks.
    for (int round = 0; round < 3; ++round)
        Round(round);
    const size_t objects = GdiObjects(), bytes = PrivateBytes();
    ASSERT_GT(objects, 0u) << "no GDI object counted";
    ASSERT_GT(bytes, 0u) << "no memory counted";
    constexpr int Rounds = 20;
    for (int round = 0; round < Rounds; ++round)
        Round(round);
    EXPECT_EQ(GdiObjects(), objects) << "GDI objects held after " << Rounds << " rounds";
    // Each round paints the six gauges' pictures several times, more than a megabyte in
    // all: a leak of them passes this bound in the first round.
    const size_t now = PrivateBytes();
    EXPECT_LT(now > bytes ? now - bytes : 0, size_t{256} << 10) << "bytes grown after " << Rounds << " rounds";
}

} // namespace
