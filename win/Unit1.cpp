/*
 * Joins a table of control rows to the model behind the main window, in both directions. An edit
 * arrives as EN_CHANGE and goes to the model by row name; the model calls Display for a row, which
 * writes the value into its control. A control's id encodes its row's index, so WndProc can get
 * from a message back to the row. Layout, Scroll and UpdateScrollBars share the scroll offsets
 * FScrollX and FScrollY. The window must exist before the controls, and the controls before the
 * font and the layout.
 */
#include "Unit1.h"

#include "Accessibility.h"
#include "Application.h"
#include "ControlFactory.h"
#include "Gauges.h"
#include "MainHandlers.h"
#include "Text.h"
#include "Unit2.h"
#include "WindowFont.h"

#include <algorithm>

TForm1* Form1 = nullptr;

namespace {

using TMember = HWND TForm1::*;

const TMainAttachment<TForm1, TMember>* AttachmentOf(std::string_view name)
{
    return MainAttachment<TForm1, TMember>(name);
}

// The control a row created in `form`; nullptr for a row the window does not attach.
HWND ControlOf(const TForm1& form, const TControlRow& row)
{
    const auto* attachment = AttachmentOf(row.Name);
    return attachment ? form.*(attachment->Member) : nullptr;
}

// Z order: the controls Tab reaches in tab order, then the labels and gauges, the groups
// last (a group box paints only its frame and caption, under the others).
std::vector<const TControlRow*> CreationOrder()
{
    std::vector<const TControlRow*> order = TabOrder(MainControls());
    for (const TControlRow& row : MainControls()) {
        if (row.TabPosition == 0 && row.Kind != TControlKind::GroupBox)
            order.push_back(&row);
    }
    for (const TControlRow& row : MainControls()) {
        if (row.TabPosition == 0 && row.Kind == TControlKind::GroupBox)
            order.push_back(&row);
    }
    return order;
}

// The window's text of a control, UTF-8.
std::string TextOf(HWND control)
{
    // The length leaves out the terminator, hence the extra character; it may also be larger than
    // the real text, so the string is cut to the count actually copied. An empty control gives an
    // empty string.
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), length + 1)));
    return Utf8(text);
}

} // namespace

TForm1::TForm1() : FModel([](const std::string& message) { Application->ShowException(message); })
{
    Form1 = this;
    if (Application)
        Application->SetMainForm(*this);
    CreateHandle(MainWindow, WS_OVERLAPPEDWINDOW, nullptr);
    CreateControls();
    ApplyFont();
    Layout();
    UpdateScrollBars();

    // Bound after the controls exist, since Display looks a row's control up. FormActivate runs
    // later, when Activating calls the model.
    FModel.SetOnDisplay([this](const TControlRow& row) { Display(row); });
    FModel.BindActivate([this] { FormActivate(); });
}

TForm1::~TForm1()
{
    // The controls go before the model they show.
    DestroyHandle();
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::CreateControls()
{
    const std::span<const TControlRow> rows = MainControls();
    for (const TControlRow* row : CreationOrder()) {
        const auto* attachment = AttachmentOf(row->Name);
        if (!attachment)
            continue; // a row this window lacks; a test checks that there is none
        // The id follows the row's place in the table, not the order of creation: the row at index
        // 4 gets 1004 whenever it is made. RowOf turns it back.
        const int id = FirstControlId + static_cast<int>(row - rows.data());
        const std::string& text = row->Kind == TControlKind::Edit ? FModel.Text(row->Name) : std::string(row->Text);
        this->*(attachment->Member) = CreateControl(*row, Wide(text), Handle, id);
        if (attachment->Change)
            FModel.BindChange(row->Name, [this, handler = attachment->Change] { (this->*handler)(); });
    }
}

const TControlRow* TForm1::RowOf(HWND control) const
{
    // The parent is checked because an id identifies a control only within its own window.
    // Commands without a control arrive as null and get no row.
    if (!control || GetParent(control) != Handle)
        return nullptr;
    const int index = GetDlgCtrlID(control) - FirstControlId;
    const std::span<const TControlRow> rows = MainControls();
    if (index < 0 || index >= static_cast<int>(rows.size()))
        return nullptr;
    return &rows[static_cast<size_t>(index)];
}

void TForm1::Layout()
{
    HDC dc = GetDC(Handle);
    HGDIOBJ old = SelectObject(dc, FFont);
    HDWP places = BeginDeferWindowPos(static_cast<int>(MainControls().size()));
    for (const TControlRow& row : MainControls()) {
        HWND control = ControlOf(*this, row);
        if (!control)
            continue;
        const RECT place = ControlPlace(row, MainControls(), FDpi, dc);
        if (places) {
            // The handle may change with each call, so the new one is kept. Places are in
            // unscrolled coordinates: with FScrollX at 50, a control at 300 goes to 250.
            places = DeferWindowPos(places, control, nullptr, place.left - FScrollX, place.top - FScrollY,
                                    place.right - place.left, place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (places)
        EndDeferWindowPos(places);
    SelectObject(dc, old);
    ReleaseDC(Handle, dc);
}

void TForm1::UpdateScrollBars()
{
    // Only a client area smaller than the controls' extent scrolls. The area without
    // bars decides; a bar that shows takes room from the other direction.
    RECT client;
    GetClientRect(Handle, &client);
    const LONG style = GetWindowLongW(Handle, GWL_STYLE);
    const int barWidth = GetSystemMetricsForDpi(SM_CXVSCROLL, FDpi);
    const int barHeight = GetSystemMetricsForDpi(SM_CYHSCROLL, FDpi);
    // A bar already showing has been taken off the client area, so it is added back; otherwise the
    // decision would depend on the present bars and could flip at each WM_SIZE.
    int width = client.right + ((style & WS_VSCROLL) ? barWidth : 0);
    int height = client.bottom + ((style & WS_HSCROLL) ? barHeight : 0);
    const int extentRight = Scale(MainWindow.ExtentRight, FDpi);
    const int extentBottom = Scale(MainWindow.ExtentBottom, FDpi);
    bool horizontal = width < extentRight;
    bool vertical = height < extentBottom;
    // One bar can make the other necessary. With an extent of 600 by 400, a room of 590 by 410 and
    // bars of 17, the width needs a bar, which leaves 393 of the height, so both show.
    if (horizontal && !vertical)
        vertical = height - barHeight < extentBottom;
    if (vertical && !horizontal)
        horizontal = width - barWidth < extentRight;
    if (horizontal)
        height -= barHeight;
    if (vertical)
        width -= barWidth;
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    // The range is inclusive, hence the - 1. The last position is nMax - nPage + 1: an extent of
    // 600 with a page of 573 scrolls up to 27. A page as large as the extent leaves nothing to
    // scroll, and Windows hides the bar.
    info.nMax = extentRight - 1;
    info.nPage = static_cast<UINT>(horizontal ? std::max(width, 0) : extentRight);
    SetScrollInfo(Handle, SB_HORZ, &info, TRUE);
    info.nMax = extentBottom - 1;
    info.nPage = static_cast<UINT>(vertical ? std::max(height, 0) : extentBottom);
    SetScrollInfo(Handle, SB_VERT, &info, TRUE);
    // Windows pulls the position back when the range or page no longer allows it, as when the
    // window grows; the controls then have to follow.
    const int x = GetScrollPos(Handle, SB_HORZ), y = GetScrollPos(Handle, SB_VERT);
    if (x != FScrollX || y != FScrollY) {
        FScrollX = x;
        FScrollY = y;
        Layout();
        InvalidateRect(Handle, nullptr, TRUE);
    }
}

void TForm1::Scroll(int bar, WORD request)
{
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(Handle, bar, &info);
    int position = info.nPos;
    const int line = Scale(TextHeight, FDpi);
    switch (request) {
    case SB_LINEUP: position -= line; break;
    case SB_LINEDOWN: position += line; break;
    case SB_PAGEUP: position -= static_cast<int>(info.nPage); break;
    case SB_PAGEDOWN: position += static_cast<int>(info.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    case SB_TOP: position = info.nMin; break;
    case SB_BOTTOM: position = info.nMax; break;
    default: return;
    }
    SetScrollPos(Handle, bar, position, TRUE);
    // SetScrollPos limits the position to the range, so it is read back: with nMax 599 and a page
    // of 573, SB_BOTTOM asks for 599 and gets 27.
    position = GetScrollPos(Handle, bar);
    int& scroll = bar == SB_HORZ ? FScrollX : FScrollY;
    if (position == scroll)
        return;
    scroll = position;
    Layout();
    InvalidateRect(Handle, nullptr, TRUE);
}

void TForm1::Display(const TControlRow& row)
{
    HWND control = ControlOf(*this, row);
    if (!control)
        return;
    if (row.Kind == TControlKind::Gauge) {
        const int percent = FModel.Progress(static_cast<TElement>(row.Role.Index));
        if (GaugePercent(control) != percent) {
            SetGaugePercent(control, percent);
            SetAccessibleValue(control, GaugeText(percent));
        }
        return;
    }
    const std::string& text = FModel.Text(row.Name);
    // Equal text is not written again, because SetWindowTextW would move the caret of the field
    // the user is typing in.
    if (TextOf(control) != text) {
        // SetWindowTextW sends EN_CHANGE before it returns, and WndProc uses this flag to tell
        // such a change from the user's.
        FDisplaying = true;
        SetWindowTextW(control, Wide(text).c_str());
        FDisplaying = false;
        // A result wider than its field shows its first characters, as one reads a number.
        if (IsResult(row.Role)) {
            SendMessageW(control, EM_SETSEL, 0, 0);
            SendMessageW(control, EM_SCROLLCARET, 0, 0);
        }
    }
    InvalidateRect(control, nullptr, TRUE); // the colour
}

HWND TForm1::FirstFocus()
{
    // Pure Force, its text selected.
    HWND first = ControlOf(*this, *::FirstFocus(MainControls()));
    // 0 to -1 selects the whole text. The lookup's result is dereferenced, so the table must have
    // a first-focus row.
    SendMessageW(first, EM_SETSEL, 0, -1);
    return first;
}

void TForm1::Activating()
{
    // The first activation runs FormActivate, once (the model keeps the "once").
    FModel.Activate();
}

LRESULT TForm1::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: {
        HWND control = reinterpret_cast<HWND>(lParam);
        const TControlRow* row = RowOf(control);
        if (!row)
            break;
        if (HIWORD(wParam) == EN_CHANGE && row->Kind == TControlKind::Edit) {
            // The user's edit; the model's own writes are not sent back to it.
            if (!FDisplaying)
                FModel.UserChanged(row->Name, TextOf(control));
            return 0;
        }
        if (HIWORD(wParam) == BN_CLICKED && row->Kind == TControlKind::Button) {
            if (const auto handler = CommandHandler<TForm1>(row->Command))
                FModel.Protect([this, handler] { (this->*handler)(); });
            return 0;
        }
        break;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
        // The fields (the read-only one asks as a static): the model's font colour, a
        // boosted value green; the system's colours in high contrast.
        const TControlRow* row = RowOf(reinterpret_cast<HWND>(lParam));
        if (!row || row->Kind != TControlKind::Edit)
            break;
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, HighContrast() ? GetSysColor(COLOR_WINDOWTEXT) : ColorRef(FModel.FontColor(row->Name)));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        // Windows fills the field with this brush, which must match the background colour set for
        // the text. It is a system brush, so it is not to be deleted.
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_SIZE: UpdateScrollBars(); return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (lParam == 0) {
            Scroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
            return 0;
        }
        break;
    case WM_DPICHANGED: {
        const UINT old = FDpi;
        FScrollX = MulDiv(FScrollX, HIWORD(wParam), static_cast<int>(old));
        FScrollY = MulDiv(FScrollY, HIWORD(wParam), static_cast<int>(old));
        const LRESULT result = TForm::WndProc(message, wParam, lParam);
        UpdateScrollBars();
        return result;
    }
    case WM_CLOSE:
        // Closing the main window, however it is done, ends the application: no question.
        Application->Terminate();
        // WM_CLOSE is not passed to DefWindowProcW, which would destroy the window at once; that
        // is left to DestroyHandle.
        return 0;
    case WM_QUERYENDSESSION: return TRUE;
    // wParam is zero when the session is not ending after all, and the program then carries on.
    case WM_ENDSESSION:
        // The session ends: nothing to save or ask, whatever box or window is open.
        if (wParam)
            ExitProcess(0);
        return 0;
    default: break;
    }
    return TForm::WndProc(message, wParam, lParam);
}

HWND TForm1::Control(std::string_view name) const
{
    const TControlRow* row = FindControl(MainControls(), name);
    return row ? ControlOf(*this, *row) : nullptr;
}

HWND TForm1::Control(TRole role) const
{
    const TControlRow* row = FindControl(MainControls(), role);
    return row ? ControlOf(*this, *row) : nullptr;
}

void TForm1::FormActivate()
{
    FModel.CopyPureToBoosted();
}

// Edit1 to Edit5 report the pure stats in the order Force, End, Dext, Sag, Int; Edit6 to Edit10
// report the boosted ones in the same order, so Edit8 is the boosted Dext.
void TForm1::Edit1Change()
{
    FModel.PureChanged(TStat::Force);
}

void TForm1::Edit2Change()
{
    FModel.PureChanged(TStat::End);
}

void TForm1::Edit3Change()
{
    FModel.PureChanged(TStat::Dext);
}

void TForm1::Edit4Change()
{
    FModel.PureChanged(TStat::Sag);
}

void TForm1::Edit5Change()
{
    FModel.PureChanged(TStat::Int);
}

void TForm1::Edit6Change()
{
    FModel.BoostedChanged(TStat::Force);
}

void TForm1::Edit7Change()
{
    FModel.BoostedChanged(TStat::End);
}

void TForm1::Edit8Change()
{
    FModel.BoostedChanged(TStat::Dext);
}

void TForm1::Edit9Change()
{
    FModel.BoostedChanged(TStat::Sag);
}

void TForm1::Edit10Change()
{
    FModel.BoostedChanged(TStat::Int);
}

void TForm1::Button1Click()
{
    // This goes through WM_CLOSE, so the button ends the application by the same path as the close
    // box.
    Close();
}

void TForm1::Button2Click()
{
    FModel.Calculer();
}

// The about window is reached through its global, set when it is made after this one.
void TForm1::Button3Click()
{
    Application->ShowModal(*Form2);
}
