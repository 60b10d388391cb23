#include "ControlFactory.h"

#include "Accessibility.h"
#include "Form.h"
#include "Gauges.h"
#include "Text.h"
#include "WindowFont.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The system's own procedure of the fields, behind FieldProc.
WNDPROC EditProc = nullptr;

LRESULT CALLBACK FieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CHAR:
        if (wParam == 1) { // Ctrl+A
            SendMessageW(field, EM_SETSEL, 0, -1);
            return 0;
        }
        break;
    case WM_GETOBJECT: AccessibilityAsked(); break;
    case WM_GETDLGCODE:
        if (GetWindowLongW(field, GWL_STYLE) & ES_MULTILINE) {
            // The credits text takes arrows and characters; Tab, Enter and Escape go to
            // the window (a multi-line field would insert Tab and close the window on
            // Escape).
            const LRESULT code = CallWindowProcW(EditProc, field, message, wParam, lParam);
            return code & ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTMESSAGE | DLGC_WANTTAB);
        }
        break;
    default: break;
    }
    return CallWindowProcW(EditProc, field, message, wParam, lParam);
}

void Subclass(HWND field)
{
    WNDPROC old =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FieldProc)));
    if (!EditProc)
        EditProc = old;
}

HWND Create(const TControlRow& row, const std::wstring& text, HWND parent, int id)
{
    const wchar_t* className = L"Static";
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD extended = 0;
    switch (row.Kind) {
    case TControlKind::GroupBox:
        className = L"Button";
        style |= BS_GROUPBOX;
        break;
    case TControlKind::Label: style |= SS_NOPREFIX | ((row.Options & Wrapped) ? SS_CENTER : SS_LEFTNOWORDWRAP); break;
    case TControlKind::Button:
        className = L"Button";
        style |= BS_PUSHBUTTON | WS_TABSTOP;
        break;
    case TControlKind::Edit:
        className = L"Edit";
        style |= ES_AUTOHSCROLL | ((row.Options & ReadOnly) ? ES_READONLY : 0);
        extended = WS_EX_CLIENTEDGE;
        break;
    case TControlKind::Memo:
        className = L"Edit";
        style |= ES_MULTILINE | ES_AUTOVSCROLL | ((row.Options & ReadOnly) ? ES_READONLY : 0);
        extended = WS_EX_CLIENTEDGE;
        break;
    case TControlKind::Gauge: className = GaugeClassName(); break;
    }
    if (row.TabPosition > 0)
        style |= WS_TABSTOP;
    return CreateWindowExW(extended, className, text.c_str(), style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

// A Wrapped label's text broken into lines between words where the row's width ends in
// the window font at 96 dpi, the lines joined by line breaks. The lines are the same at
// every dpi: the font does not grow in step with the places (its pixel size is rounded,
// its glyphs hinted), so a label left to wrap itself breaks elsewhere at 120 or 144 dpi
// and cuts its last words off. Rows are static, so the text is worked out once per row.
// The trailing blank of a caption is kept off the lines.
const std::wstring& WrappedText(const TControlRow& row)
{
    static std::vector<std::pair<const TControlRow*, std::wstring>> made;
    for (const auto& [madeRow, text] : made)
        if (madeRow == &row)
            return text;

    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateWindowFont(96);
    HGDIOBJ old = SelectObject(dc, font);
    auto width = [dc](const std::wstring& text) {
        SIZE size = {};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    };
    const std::wstring words = Wide(row.Text);
    std::wstring text, line;
    for (size_t start = 0; start < words.size();) {
        size_t end = words.find(L' ', start);
        if (end == std::wstring::npos)
            end = words.size();
        const std::wstring word = words.substr(start, end - start);
        if (!line.empty() && width(line + L' ' + word) > row.Width) {
            text += line + L"\r\n";
            line = word;
        } else {
            line += (line.empty() ? L"" : L" ") + word;
        }
        start = end + 1;
    }
    text += line;
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return made.emplace_back(&row, std::move(text)).second;
}

// A Wrapped label's own painting: its row's text in the lines of WrappedText, centred,
// in the colours its window gives labels. Its text stays the row's, for whoever reads it.
WNDPROC StaticProc = nullptr;
const wchar_t* const WrappedRowProperty = L"PuissanceWrappedRow";

LRESULT CALLBACK WrappedLabelProc(HWND label, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        const auto* row = static_cast<const TControlRow*>(GetPropW(label, WrappedRowProperty));
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(label, &paint);
        RECT client;
        GetClientRect(label, &client);
        auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
            GetParent(label), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label)));
        FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
        SetBkMode(dc, TRANSPARENT);
        const std::wstring& text = WrappedText(*row);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client, DT_CENTER | DT_NOPREFIX);
        SelectObject(dc, old);
        EndPaint(label, &paint);
        return 0;
    }
    if (message == WM_NCDESTROY)
        RemovePropW(label, WrappedRowProperty);
    return CallWindowProcW(StaticProc, label, message, wParam, lParam);
}

void ShowWrappedLines(HWND label, const TControlRow& row)
{
    SetPropW(label, WrappedRowProperty, const_cast<TControlRow*>(&row));
    WNDPROC old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(label, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WrappedLabelProc)));
    if (!StaticProc)
        StaticProc = old;
}

} // namespace

HWND CreateControl(const TControlRow& row, const std::wstring& text, HWND parent, int id)
{
    HWND control = Create(row, text, parent, id);
    if (!control)
        return nullptr;
    switch (row.Kind) {
    case TControlKind::Edit:
    case TControlKind::Memo:
        // Any length: a paste of any size reaches the rule, which says what is wrong.
        SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
        Subclass(control);
        break;
    case TControlKind::Label:
        if (row.Options & Wrapped)
            ShowWrappedLines(control, row);
        break;
    case TControlKind::Gauge:
        SetGaugeColor(control, ColorRef(row.Color));
        SetProgressBarRole(control);
        SetAccessibleValue(control, GaugeText(0));
        break;
    default: break;
    }
    // The fields' and gauges' names are not their labels' captions: annotated directly.
    if (row.AccessibleName && row.Kind != TControlKind::GroupBox)
        SetAccessibleName(control, row.AccessibleName);
    return control;
}

RECT ControlPlace(const TControlRow& row, std::span<const TControlRow> rows, UINT dpi, HDC measure)
{
    int left = row.Left, top = row.Top;
    if (const TControlRow* group = FindControl(rows, ParentName(row.Parent) ? ParentName(row.Parent) : "")) {
        left += group->Left;
        top += group->Top;
    }
    RECT place = {Scale(left, dpi), Scale(top, dpi), Scale(left + row.Width, dpi), Scale(top + row.Height, dpi)};
    if (row.Kind == TControlKind::Label && !(row.Options & Wrapped)) {
        const std::wstring text = Wide(row.Text);
        SIZE size = {};
        GetTextExtentPoint32W(measure, text.c_str(), static_cast<int>(text.size()), &size);
        place.left = place.right - size.cx;
    } else if (row.Kind == TControlKind::Label) {
        // Its lines as they are at 96 dpi, each whole: wider or taller than the scaled
        // place when the font needs it, about the same centre and from the same top.
        RECT lines = {};
        const std::wstring& text = WrappedText(row);
        DrawTextW(measure, text.c_str(), static_cast<int>(text.size()), &lines, DT_CALCRECT | DT_NOPREFIX);
        const int wider = lines.right - (place.right - place.left);
        if (wider > 0) {
            place.left -= wider / 2;
            place.right += wider - wider / 2;
        }
        place.bottom = std::max(place.bottom, place.top + lines.bottom);
    }
    return place;
}
