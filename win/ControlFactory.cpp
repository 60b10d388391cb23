#include "ControlFactory.h"

#include "Accessibility.h"
#include "Form.h"
#include "Gauges.h"
#include "Text.h"
#include "WindowFont.h"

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
    }
    return place;
}
