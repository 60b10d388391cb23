// The yardstick for the Windows program's start-up and memory: one plain window with the
// main window's 56 controls (3 group boxes, 21 labels, 23 edit fields, 6 gauges, 3 buttons)
// made from the same rows (form/Controls.h) with the same system classes (EDIT, BUTTON,
// STATIC) and a gauge window of its own painted with GDI, at the same places, in a
// DejaVu Sans Condensed font of 11 pixels (from the program's font resource, loaded
// privately, when the build gives it: bench/win/CMakeLists.txt), at the same place on the
// screen, with the program's manifest when there is one; no model, no rule. It runs until
// its window is closed.
#include "Controls.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace {

std::wstring Wide(std::string_view text)
{
    std::wstring wide(
        static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0)),
        L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        static_cast<int>(wide.size()));
    return wide;
}

// A gauge: its bar's colour is the window's extra word, its percentage 0 (empty bar),
// the text centred.
LRESULT CALLBACK GaugeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT area;
    GetClientRect(window, &area);
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FrameRect(dc, &area, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    HGDIOBJ font = SelectObject(dc, reinterpret_cast<HFONT>(GetWindowLongPtrW(window, 0)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, static_cast<COLORREF>(GetWindowLongPtrW(window, sizeof(LONG_PTR))));
    DrawTextW(dc, L"0%", -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, font);
    EndPaint(window, &paint);
    return 0;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

POINT GroupPlace(TParent parent)
{
    if (parent == TParent::ClientArea)
        return {0, 0};
    for (const TControlRow& row : MainControls())
        if (row.Kind == TControlKind::GroupBox && ParentName(parent) == std::string_view(row.Name))
            return {row.Left, row.Top};
    return {0, 0};
}

void CreateControls(HWND window, HINSTANCE instance, HFONT font)
{
    // Tab order is creation order: first the controls Tab reaches, by tab position, then
    // the others, the groups last so that they paint under their contents.
    auto create = [&](const TControlRow& row) {
        const POINT group = GroupPlace(row.Parent);
        const std::wstring text = Wide(row.Text);
        const wchar_t* className = L"STATIC";
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD extended = 0;
        switch (row.Kind) {
        case TControlKind::GroupBox:
            className = L"BUTTON";
            style |= BS_GROUPBOX;
            break;
        case TControlKind::Label: style |= (row.Options & Wrapped) ? SS_CENTER : SS_RIGHT; break;
        case TControlKind::Edit:
        case TControlKind::Memo:
            className = L"EDIT";
            style |= WS_TABSTOP | ES_AUTOHSCROLL | ((row.Options & ReadOnly) ? ES_READONLY : 0);
            extended = WS_EX_CLIENTEDGE;
            break;
        case TControlKind::Gauge: className = L"BareGauge"; break;
        case TControlKind::Button:
            className = L"BUTTON";
            style |= WS_TABSTOP | BS_PUSHBUTTON;
            break;
        }
        HWND control = CreateWindowExW(extended, className, text.c_str(), style, group.x + row.Left, group.y + row.Top,
                                       row.Width, row.Height, window, nullptr, instance, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (row.Kind == TControlKind::Gauge) {
            SetWindowLongPtrW(control, 0, reinterpret_cast<LONG_PTR>(font));
            SetWindowLongPtrW(control, sizeof(LONG_PTR), static_cast<LONG_PTR>(row.Color));
        }
    };
    for (const TControlRow* row : TabOrder(MainControls()))
        create(*row);
    for (const TControlRow& row : MainControls())
        if (row.TabPosition == 0 && row.Kind != TControlKind::GroupBox)
            create(row);
    for (const TControlRow& row : MainControls())
        if (row.Kind == TControlKind::GroupBox)
            create(row);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show)
{
    WNDCLASSEXW gauge{};
    gauge.cbSize = sizeof gauge;
    gauge.lpfnWndProc = GaugeProc;
    gauge.cbWndExtra = 2 * sizeof(LONG_PTR);
    gauge.hInstance = instance;
    gauge.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    gauge.lpszClassName = L"BareGauge";
    RegisterClassExW(&gauge);

    WNDCLASSEXW main{};
    main.cbSize = sizeof main;
    main.lpfnWndProc = WindowProc;
    main.hInstance = instance;
    main.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    main.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    main.lpszClassName = L"BareWindow";
    RegisterClassExW(&main);

    // The program's face, when the build linked it in as resource 101 (raw data).
    if (HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(10))) {
        DWORD fonts = 0;
        AddFontMemResourceEx(LockResource(LoadResource(instance, resource)), SizeofResource(instance, resource),
                             nullptr, &fonts);
    }
    HFONT font =
        CreateFontW(-FontPixelSize, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"DejaVu Sans Condensed");
    const std::wstring caption = Wide(MainWindow.Caption) + L" (fenêtre nue)";
    HWND window =
        CreateWindowExW(0, L"BareWindow", caption.c_str(), WS_OVERLAPPEDWINDOW, MainWindow.Left, MainWindow.Top,
                        MainWindow.Width, MainWindow.Height, nullptr, nullptr, instance, nullptr);
    CreateControls(window, instance, font);
    ShowWindow(window, show);
    UpdateWindow(window);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    DeleteObject(font);
    return static_cast<int>(message.wParam);
}
