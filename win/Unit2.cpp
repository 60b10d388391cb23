#include "Unit2.h"

#include "ControlFactory.h"
#include "Credits.h"
#include "Text.h"
#include "Unit1.h"

TForm2* Form2 = nullptr;

namespace {

// The credits with the line ends an edit control shows.
std::wstring CreditsForMemo()
{
    std::wstring credits;
    for (const wchar_t c : Wide(CreditsText())) {
        // A multi-line edit control breaks a line at a carriage return followed by a line feed, so
        // the return is added before each feed: three characters with one feed in the middle
        // become four.
        if (c == L'\n')
            credits += L'\r';
        credits += c;
    }
    return credits;
}

} // namespace

TForm2::TForm2()
{
    Form2 = this;
    // The main window, if there is one, becomes the owner, and this window stays above it.
    CreateHandle(AboutWindow, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, Form1 ? Form1->Handle : nullptr);
    const std::span<const TControlRow> rows = AboutControls();
    for (const TControlRow* row : TabOrder(rows)) {
        const int id = FirstControlId + static_cast<int>(row - rows.data());
        const std::wstring text = row->Kind == TControlKind::Memo ? CreditsForMemo() : Wide(row->Text);
        HWND created = CreateControl(*row, text, Handle, id);
        if (row->Kind == TControlKind::Memo)
            Memo1 = created;
        if (row->Command == TCommand::Close)
            Button1 = created;
    }
    ApplyFont();
    Layout();
}

TForm2::~TForm2()
{
    DestroyHandle();
    if (Form2 == this)
        Form2 = nullptr;
}

void TForm2::Layout()
{
    HDC dc = GetDC(Handle);
    HGDIOBJ old = SelectObject(dc, FFont);
    const std::span<const TControlRow> rows = AboutControls();
    for (const TControlRow& row : rows) {
        // Finds the control by the id the constructor gave it from the row's index; both places
        // must compute it alike.
        HWND control = GetDlgItem(Handle, FirstControlId + static_cast<int>(&row - rows.data()));
        const RECT place = ControlPlace(row, rows, FDpi, dc);
        SetWindowPos(control, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SelectObject(dc, old);
    ReleaseDC(Handle, dc);
}

HWND TForm2::FirstFocus()
{
    // The credits, the caret at their start.
    const std::span<const TControlRow> rows = AboutControls();
    const TControlRow* const row = ::FirstFocus(rows);
    HWND first = GetDlgItem(Handle, FirstControlId + static_cast<int>(row - rows.data()));
    if (row->Kind == TControlKind::Memo || row->Kind == TControlKind::Edit) {
        SendMessageW(first, EM_SETSEL, 0, 0);
        SendMessageW(first, EM_SCROLLCARET, 0, 0);
    }
    return first;
}

LRESULT TForm2::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && lParam && reinterpret_cast<HWND>(lParam) == Button1) {
            Button1Click();
            return 0;
        }
        break;
    case WM_CLOSE:
        // Hidden, not destroyed: the next showing finds it as it was left.
        EndModal();
        ShowWindow(Handle, SW_HIDE);
        return 0;
    default: break;
    }
    return TForm::WndProc(message, wParam, lParam);
}

void TForm2::Button1Click()
{
    Close();
}
