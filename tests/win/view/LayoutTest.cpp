// The places of the window and its controls at 96 dpi, as the rows give them: the outer
// size and place, fields and gauges in their groups, labels against their right edges,
// scroll bars only below the controls' extent; and the gauges' picture.
#include "ViewFixture.h"

#include "Controls.h"
#include "Gauges.h"
#include "WindowFont.h"

#include <set>

namespace {

// The row's place plus its group's, at the window's dpi.
RECT Expected(const TControlRow& row, UINT dpi)
{
    // The group's offset is added before scaling, and the right and bottom edges are scaled as
    // whole sums. An expected width is thus the difference of two scaled edges, which rounding can
    // make differ from Scale(row.Width, dpi).
    int left = row.Left, top = row.Top;
    // A null name means the row sits straight in the window and its own offsets are used as they
    // are. Only one level of group is added, and the name must belong to a row, since the result
    // of the lookup is used unchecked.
    if (const char* group = ParentName(row.Parent)) {
        const TControlRow* groupRow = FindControl(MainControls(), group);
        left += groupRow->Left;
        top += groupRow->Top;
    }
    return {Scale(left, dpi), Scale(top, dpi), Scale(left + row.Width, dpi), Scale(top + row.Height, dpi)};
}

// The row gives the outer rectangle, frame and caption included, so it is compared with
// GetWindowRect and not with the client area.
TEST_F(ViewTest, WindowHasItsOuterSizePlaceAndCaption)
{
    const UINT dpi = FForm1->Dpi();
    RECT outer;
    GetWindowRect(FForm1->Handle, &outer);
    EXPECT_EQ(outer.left, Scale(MainWindow.Left, dpi));
    EXPECT_EQ(outer.top, Scale(MainWindow.Top, dpi));
    EXPECT_EQ(outer.right - outer.left, Scale(MainWindow.Width, dpi));
    EXPECT_EQ(outer.bottom - outer.top, Scale(MainWindow.Height, dpi));
    EXPECT_EQ(TextOf(FForm1->Handle), MainWindow.Caption);
}

// The right edge, top and bottom are compared for every row. The left edge depends on the kind: a
// label that does not wrap is as wide as its text and grows leftwards from its right edge, so its
// width is measured instead.
TEST_F(ViewTest, ControlsSitAtTheirRowsPlaces)
{
    const UINT dpi = FForm1->Dpi();
    for (const TControlRow& row : MainControls()) {
        SCOPED_TRACE(row.Name);
        HWND control = FForm1->Control(row.Name);
        // Stops here on a missing control, because everything below reads from its handle.
        ASSERT_NE(control, nullptr);
        const RECT place = PlaceInClient(control);
        const RECT expected = Expected(row, dpi);
        EXPECT_EQ(place.right, expected.right) << "the right edge";
        EXPECT_EQ(place.top, expected.top);
        EXPECT_EQ(place.bottom, expected.bottom);
        if (row.Kind == TControlKind::Label && !(row.Options & Wrapped)) {
            // As wide as its text in the window's font.
            HDC dc = GetDC(control);
            // A fresh DC holds the system's default font. Without this the text would be measured
            // in a font the label does not use, and the widths would not agree.
            HGDIOBJ old = SelectObject(dc, FForm1->Font());
            const std::wstring text = WideTextOf(control);
            SIZE size = {};
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
            SelectObject(dc, old);
            ReleaseDC(control, dc);
            EXPECT_EQ(place.right - place.left, size.cx);
            // Keeps the equality above from passing on nothing: an empty label of width 0 would
            // match a measured width of 0.
            EXPECT_GT(size.cx, 0);
        } else {
            // Reached by wrapped labels too, which keep the full width of their row.
            EXPECT_EQ(place.left, expected.left);
        }
        if (row.Kind != TControlKind::Edit) {
            EXPECT_EQ(TextOf(control), row.Text);
        }
    }
}

TEST_F(ViewTest, TheRankLabelTakesTwoLines)
{
    const TControlRow* row = FindControl(MainControls(), "Label47");
    HDC dc = GetDC(FForm1->Label47);
    HGDIOBJ old = SelectObject(dc, FForm1->Font());
    const std::wstring text = WideTextOf(FForm1->Label47);
    // Only the width matters on entry: DT_CALCRECT wraps the text within it and works out the
    // height, drawing nothing.
    RECT box = {0, 0, Scale(row->Width, FForm1->Dpi()), 0};
    const int height = DrawTextW(dc, text.c_str(), -1, &box, DT_CALCRECT | DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(FForm1->Label47, dc);
    // Without DT_EXTERNALLEADING each line counts tmHeight, so the quotient is the number of
    // lines: with a tmHeight of 13, two lines give 26, and 26 / 13 is 2.
    EXPECT_EQ(height / metrics.tmHeight, 2);
    EXPECT_TRUE(GetWindowLongW(FForm1->Label47, GWL_STYLE) & SS_CENTER);
}

TEST_F(ViewTest, TabOrderIsZOrderAndGroupsComeLast)
{
    std::vector<HWND> zOrder;
    // GW_CHILD gives the child at the top of the Z order and GW_HWNDNEXT goes down from there, so
    // the vector runs from top to bottom.
    for (HWND child = GetWindow(FForm1->Handle, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        zOrder.push_back(child);
    const std::vector<HWND> chain = TabChain(*FForm1);
    // Must come before the two slices below: it keeps their iterators inside the vector, and it
    // leaves room for the three group boxes after the chain without overlap.
    ASSERT_GE(zOrder.size(), chain.size() + 3);
    EXPECT_EQ(std::vector<HWND>(zOrder.begin(), zOrder.begin() + static_cast<long>(chain.size())), chain);
    EXPECT_EQ(std::vector<HWND>(zOrder.end() - 3, zOrder.end()),
              (std::vector<HWND>{FForm1->GroupBox1, FForm1->GroupBox3, FForm1->GroupBox4}));
    // With this style the window would not paint its background where a child lies, and the inside
    // of a group box is that background.
    EXPECT_FALSE(GetWindowLongW(FForm1->Handle, GWL_STYLE) & WS_CLIPCHILDREN);
    EXPECT_TRUE(GetWindowLongW(FForm1->Edit39, GWL_STYLE) & ES_READONLY);
    EXPECT_TRUE(GetWindowLongW(FForm1->Edit39, GWL_STYLE) & WS_TABSTOP) << "read-only, yet focusable";
}

TEST_F(ViewTest, ScrollBarsShowOnlyBelowTheControlsExtent)
{
    // Reads the bars from the window's style, where the system sets and clears these bits as it
    // shows and hides them; the pair is horizontal, then vertical.
    const auto bars = [this] {
        const LONG style = GetWindowLongW(FForm1->Handle, GWL_STYLE);
        return std::pair<bool, bool>{(style & WS_HSCROLL) != 0, (style & WS_VSCROLL) != 0};
    };
    EXPECT_EQ(bars(), (std::pair<bool, bool>{false, false})) << "the window at its size";
    RECT outer;
    GetWindowRect(FForm1->Handle, &outer);
    // Taken once from the starting window: each case below is an offset from this size, not from
    // the size the case before it left.
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    // The window at its size leaves a few pixels around the controls' extent: a bar
    // that shows takes more than that from the other direction.
    struct Case {
        int Wider, Taller;
        std::pair<bool, bool> Bars;
    };
    // A bar takes room from the other direction. With {-200, 100} the added height absorbs the
    // horizontal bar, so it stays alone; with {-200, 0} it covers the bottom of the extent and
    // brings the vertical bar too. The last case goes back to the starting size, where both bars
    // must have gone again.
    for (const Case& c : {Case{-200, 100, {true, false}}, Case{100, -200, {false, true}}, Case{-200, 0, {true, true}},
                          Case{-200, -200, {true, true}}, Case{0, 0, {false, false}}}) {
        SetWindowPos(FForm1->Handle, nullptr, 0, 0, width + c.Wider, height + c.Taller,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Pump();
        EXPECT_EQ(bars(), c.Bars) << c.Wider << " " << c.Taller;
    }
    // Scrolled to the end and back, the controls follow.
    SetWindowPos(FForm1->Handle, nullptr, 0, 0, width - 200, height - 200, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    const RECT before = PlaceInClient(FForm1->Button1);
    // SB_BOTTOM and SB_TOP have the same values as SB_RIGHT and SB_LEFT, so they serve for the
    // horizontal bar as well.
    SendMessageW(FForm1->Handle, WM_HSCROLL, SB_BOTTOM, 0);
    const RECT after = PlaceInClient(FForm1->Button1);
    EXPECT_LT(after.left, before.left);
    SendMessageW(FForm1->Handle, WM_HSCROLL, SB_TOP, 0);
    EXPECT_EQ(PlaceInClient(FForm1->Button1).left, before.left);
}

// How far the controls are scrolled: where a control sits against its row's place.
POINT ScrolledBy(const TForm1& form)
{
    const RECT expected = Expected(*FindControl(MainControls(), "Button1"), form.Dpi());
    RECT place;
    GetWindowRect(form.Button1, &place);
    // Two points are mapped, the rectangle's two corners, from the screen to the client area.
    MapWindowPoints(nullptr, form.Handle, reinterpret_cast<POINT*>(&place), 2);
    // Positive when scrolled right or down: a button expected at 300 and found at 100 gives 200.
    // This relies on Button1 sitting exactly at its row's place when nothing is scrolled.
    return {expected.left - place.left, expected.top - place.top};
}

TEST_F(ViewTest, ScrolledToTheEndTheControlsLastPixelsMeetTheClientAreasEdge)
{
    RECT outer;
    GetWindowRect(FForm1->Handle, &outer);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    const int extentRight = Scale(MainWindow.ExtentRight, FForm1->Dpi());
    const int extentBottom = Scale(MainWindow.ExtentBottom, FForm1->Dpi());
    struct Case {
        const char* Name;
        int Wider, Taller;
        bool Horizontal, Vertical;
    };
    for (const Case& c : {Case{"horizontal bar", -200, 100, true, false}, Case{"vertical bar", 100, -200, false, true},
                          Case{"both bars", -200, -200, true, true}}) {
        SCOPED_TRACE(c.Name);
        SetWindowPos(FForm1->Handle, nullptr, 0, 0, width + c.Wider, height + c.Taller,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Pump();
        SendMessageW(FForm1->Handle, WM_HSCROLL, SB_BOTTOM, 0);
        SendMessageW(FForm1->Handle, WM_VSCROLL, SB_BOTTOM, 0);
        RECT client;
        GetClientRect(FForm1->Handle, &client);
        // Read after both scrolls, with the client area already reduced by the bars that show. For
        // an extent of 500 and a client width of 300, the controls must have moved by 200.
        const POINT scrolled = ScrolledBy(*FForm1);
        // Scrolled as far as it goes, the extent ends at the client area's edge: no
        // pixel out of reach under a bar, no blank beyond the controls.
        EXPECT_EQ(scrolled.x, c.Horizontal ? extentRight - client.right : 0);
        EXPECT_EQ(scrolled.y, c.Vertical ? extentBottom - client.bottom : 0);
        // The bar's position equals the distance in pixels, so one scroll unit is one pixel.
        EXPECT_EQ(GetScrollPos(FForm1->Handle, SB_HORZ), scrolled.x);
        EXPECT_EQ(GetScrollPos(FForm1->Handle, SB_VERT), scrolled.y);
        // Back to the start, so that the next case does not begin scrolled.
        SendMessageW(FForm1->Handle, WM_HSCROLL, SB_TOP, 0);
        SendMessageW(FForm1->Handle, WM_VSCROLL, SB_TOP, 0);
        EXPECT_EQ(ScrolledBy(*FForm1).x, 0);
        EXPECT_EQ(ScrolledBy(*FForm1).y, 0);
    }
}

TEST_F(ViewTest, ScrolledThenEnlargedTheControlsComeBack)
{
    RECT outer;
    GetWindowRect(FForm1->Handle, &outer);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    const int extentRight = Scale(MainWindow.ExtentRight, FForm1->Dpi());
    const int extentBottom = Scale(MainWindow.ExtentBottom, FForm1->Dpi());
    const auto resize = [&](int wider, int taller) {
        SetWindowPos(FForm1->Handle, nullptr, 0, 0, width + wider, height + taller,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Pump();
    };
    resize(-200, -200);
    SendMessageW(FForm1->Handle, WM_HSCROLL, SB_BOTTOM, 0);
    SendMessageW(FForm1->Handle, WM_VSCROLL, SB_BOTTOM, 0);
    // Makes sure there is a scroll to undo; without one, the checks that follow would prove
    // little.
    ASSERT_GT(ScrolledBy(*FForm1).y, 0);
    // Larger, still with both bars: scrolled less, the extent's end still at the edge.
    resize(-100, -100);
    RECT client;
    GetClientRect(FForm1->Handle, &client);
    // Both differences below must be positive, which holds only while the client area is still
    // smaller than the extent in each direction.
    ASSERT_LT(client.right, extentRight);
    ASSERT_LT(client.bottom, extentBottom);
    EXPECT_EQ(ScrolledBy(*FForm1).x, extentRight - client.right);
    EXPECT_EQ(ScrolledBy(*FForm1).y, extentBottom - client.bottom);
    // At its size and larger: no bar, and every control at its row's place.
    for (const int larger : {0, 100}) {
        SCOPED_TRACE(larger);
        resize(larger, larger);
        EXPECT_FALSE(GetWindowLongW(FForm1->Handle, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL));
        EXPECT_EQ(ScrolledBy(*FForm1).x, 0);
        EXPECT_EQ(ScrolledBy(*FForm1).y, 0);
        for (const TControlRow& row : MainControls()) {
            const RECT place = PlaceInClient(FForm1->Control(row.Name));
            // The left edge is left out because a label's depends on the width of its text; the
            // top and right edges hold for every kind.
            EXPECT_EQ(place.top, Expected(row, FForm1->Dpi()).top) << row.Name;
            EXPECT_EQ(place.right, Expected(row, FForm1->Dpi()).right) << row.Name;
        }
    }
}

TEST_F(ViewTest, TheArrowShowsOverBothWindowsBackgrounds)
{
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    // The windows' background, the group boxes' inside (a group box lets the mouse
    // through to its window) and the gauges, which draw themselves.
    for (HWND window : {FForm1->Handle, FForm2->Handle, FForm1->Gauge1}) {
        SCOPED_TRACE(TextOf(window));
        // The handles can be compared directly: the system's own cursors are shared, and loading
        // one again gives the same handle.
        EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrW(window, GCLP_HCURSOR)), arrow);
        // What the system does when the mouse moves over the window's own pixels.
        SetCursor(nullptr);
        // The first parameter is the window under the mouse; the second holds the hit test in its
        // low word and the mouse message in its high word. The cursor was cleared just before, so
        // the arrow found afterwards was set by this message.
        SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(GetCursor(), arrow);
    }
    EXPECT_EQ(SendMessageW(FForm1->GroupBox1, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
}

TEST_F(ViewTest, GaugesShowThePercentageInvertedOverTheBar)
{
    Type(FForm1->Edit9, L"420");
    Type(FForm1->Edit10, L"180");
    Type(FForm1->Edit11, L"12");
    Type(FForm1->Edit14, L"25");
    Click(FForm1->Button2);
    const int percent = GaugePercent(FForm1->Gauge1);
    // The picture checks need a bar that covers the left samples and leaves the right ones clear,
    // which an almost empty or almost full gauge would not give.
    ASSERT_GT(percent, 10);
    ASSERT_LT(percent, 95);

    RECT client;
    GetClientRect(FForm1->Gauge1, &client);
    const int width = client.right, height = client.bottom;
    BITMAPINFO info = {};
    // The negative height makes the picture top-down, so row 0 is the top one. At 32 bits a pixel
    // the rows have no padding, which lets a pixel be found at y * width + x.
    info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(FForm1->Gauge1, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    // GDI may hold drawing calls back in a batch; they must be finished before the bits are read
    // straight from memory.
    GdiFlush();
    const auto* pixels = static_cast<const uint32_t*>(bits);
    // The top byte of a BI_RGB pixel carries no colour, so it is masked off before comparing.
    const auto at = [&](int x, int y) { return pixels[y * width + x] & 0x00FFFFFFu; };
    // 0x00RRGGBB in the picture.
    const uint32_t black = 0, white = 0xFFFFFF, bar = 0x008000, inverseBar = 0xFF7FFF;
    EXPECT_EQ(at(0, 0), black) << "the frame";
    EXPECT_EQ(at(width - 1, height - 1), black);
    EXPECT_EQ(at(2, height / 2), bar) << "the bar from the left";
    EXPECT_EQ(at(width - 3, height / 2), white) << "the back after the bar";
    // The frame takes one pixel on each side, hence width - 2. The bar starts at x = 1, so a
    // filled width of 40 covers columns 1 to 40 and column "filled" is its last.
    const int filled = GaugeFilledWidth(width - 2, percent);
    EXPECT_EQ(at(filled, height / 2), bar);
    EXPECT_EQ(at(filled + 2, height / 2), white);
    std::set<uint32_t> colours;
    // The frame is skipped, so the set holds only what is drawn inside it.
    for (int y = 1; y < height - 1; ++y) {
        for (int x = 1; x < width - 1; ++x)
            colours.insert(at(x, y));
    }
    EXPECT_TRUE(colours.count(inverseBar)) << "the text inverted over the bar";
    for (const uint32_t colour : colours)
        EXPECT_TRUE(colour == black || colour == white || colour == bar || colour == inverseBar)
            << std::hex << colour << ": nothing smoothed";
    // A bitmap cannot be deleted while it is selected in a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

} // namespace

namespace {

TEST_F(ViewTest, AMoveToAMonitorOfAnotherDpiScalesEveryControl)
{
    // The window is not rebuilt between steps, so each scaling starts from the one before. Ending
    // at 96 after 192 also covers shrinking, and shows whether rounding has built up on the way.
    for (const UINT dpi : {120u, 144u, 192u, 96u}) {
        SCOPED_TRACE(dpi);
        const int left = Scale(MainWindow.Left, dpi), top = Scale(MainWindow.Top, dpi);
        // Stands for the rectangle the system suggests with WM_DPICHANGED: the outer size and
        // place at the new dpi.
        RECT suggested = {left, top, left + Scale(MainWindow.Width, dpi), top + Scale(MainWindow.Height, dpi)};
        SendMessageW(FForm1->Handle, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        Pump();
        EXPECT_EQ(FForm1->Dpi(), dpi);
        // The system keeps a window within the screen's size: a small screen holds the
        // controls' places at every dpi, and the outer size where it fits.
        const bool fits = Scale(MainWindow.Width, dpi) <= GetSystemMetrics(SM_CXMAXTRACK)
                          && Scale(MainWindow.Height, dpi) <= GetSystemMetrics(SM_CYMAXTRACK);
        RECT outer;
        GetWindowRect(FForm1->Handle, &outer);
        if (fits) {
            EXPECT_EQ(outer.right - outer.left, Scale(MainWindow.Width, dpi));
            EXPECT_EQ(outer.bottom - outer.top, Scale(MainWindow.Height, dpi));
        }
        // These are kinds whose four edges follow the row. A label that does not wrap is not among
        // them, as its left edge depends on its text.
        for (const char* name : {"Edit1", "Gauge7", "Button3", "Label47", "GroupBox4"}) {
            const RECT expected = Expected(*FindControl(MainControls(), name), dpi);
            const RECT place = PlaceInClient(FForm1->Control(name));
            EXPECT_EQ(place.left, expected.left) << name;
            EXPECT_EQ(place.top, expected.top) << name;
            EXPECT_EQ(place.right, expected.right) << name;
            EXPECT_EQ(place.bottom, expected.bottom) << name;
        }
        // The font at the new dpi, on every control.
        LOGFONTW font = {};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(FForm1->Edit1, WM_GETFONT, 0, 0)), sizeof font, &font);
        // A negative lfHeight asks for the height of the characters themselves, without internal
        // leading, hence the sign.
        EXPECT_EQ(font.lfHeight, -Scale(FontPixelSize, dpi));
        // Compares handles, not sizes: the label must hold the very font the form has now, not one
        // left from the previous dpi.
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(FForm1->Label1, WM_GETFONT, 0, 0)), FForm1->Font());
        const auto style = GetWindowLongW(FForm1->Handle, GWL_STYLE);
        // A window held smaller than its scaled size may rightly show bars, so their absence is
        // required only where it fits.
        if (fits) {
            EXPECT_FALSE(style & (WS_HSCROLL | WS_VSCROLL)) << "no scroll bars at the scaled size";
        }
    }
}

} // namespace
