/*
 * Gives both windows their shared life: the class, the font, the focus and the messages. A message
 * enters at the static Proc, which finds the form through the window's user data and passes it to
 * the virtual WndProc, where a derived class handles its own messages and hands the rest back
 * here. CreateHandle makes the window and its font but sets the font on no control, so ApplyFont
 * and Layout have to follow once the controls exist. Proc sets Handle while the window is being
 * created and clears it at its last message.
 */
#include "Form.h"

#include "Accessibility.h"

#include "Application.h"

#include "Resources.h"
#include "Text.h"
#include "WindowFont.h"

namespace {

constexpr wchar_t FormClassName[] = L"PuissanceForm";

// The class of both windows, registered once.
ATOM FormClass(WNDPROC proc)
{
    // The lambda runs on the first call only, so only that call's proc is registered; both callers
    // here pass TForm::Proc.
    static const ATOM atom = [proc] {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW formClass = {};
        formClass.cbSize = sizeof formClass;
        formClass.lpfnWndProc = proc;
        formClass.hInstance = instance;
        formClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        formClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        formClass.lpszClassName = FormClassName;
        // None in a program without the icon resource (the test programs).
        formClass.hIcon = static_cast<HICON>(
            LoadImageW(instance, MAKEINTRESOURCEW(IDI_PUISSANCE), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
        formClass.hIconSm =
            static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_PUISSANCE), IMAGE_ICON,
                                          GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
        return RegisterClassExW(&formClass);
    }();
    return atom;
}

bool IsButton(HWND control)
{
    wchar_t name[16] = {};
    GetClassNameW(control, name, 16);
    // Group boxes and check boxes share the Button class, so the style decides: only BS_PUSHBUTTON
    // (0) and BS_DEFPUSHBUTTON (1) pass, while BS_GROUPBOX (7) does not.
    return lstrcmpiW(name, L"Button") == 0 && (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) <= BS_DEFPUSHBUTTON;
}

} // namespace

COLORREF ColorRef(TColor color)
{
    switch (color) {
    case clBtnFace: return GetSysColor(COLOR_BTNFACE);
    case clWindowText: return GetSysColor(COLOR_WINDOWTEXT);
    default: break;
    }
    return RGB(Red(color), Green(color), Blue(color));
}

TForm::~TForm()
{
    DestroyHandle();
    if (Application)
        Application->FormDestroyed(*this);
}

TForm* TForm::FromHandle(HWND window)
{
    // The class atom is checked first because another class's window may keep something else in
    // its user data. After WM_NCDESTROY the result is nullptr too.
    if (!window || GetClassLongPtrW(window, GCW_ATOM) != FormClass(&TForm::Proc))
        return nullptr;
    return reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void TForm::CreateHandle(const TWindowRow& row, DWORD style, HWND owner)
{
    FRow = &row;
    ReadHighContrast();
    const std::wstring caption = Wide(row.Caption);
    // The form travels as the creation parameter, and Proc stores Handle during this call, so the
    // result is not needed. The row's numbers are used unscaled first, since the dpi can only be
    // asked of a window that exists.
    CreateWindowExW(0, MAKEINTATOM(FormClass(&TForm::Proc)), caption.c_str(), style, row.Left, row.Top, row.Width,
                    row.Height, owner, nullptr, GetModuleHandleW(nullptr), this);
    FDpi = GetDpiForWindow(Handle);
    if (FDpi == 0)
        FDpi = 96;
    if (FDpi != 96) {
        SetWindowPos(Handle, nullptr, Scale(row.Left, FDpi), Scale(row.Top, FDpi), Scale(row.Width, FDpi),
                     Scale(row.Height, FDpi), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    FFont = CreateWindowFont(FDpi);
}

void TForm::DestroyHandle()
{
    if (Handle)
        DestroyWindow(Handle);
    Handle = nullptr;
    if (FFont)
        DeleteObject(FFont);
    FFont = nullptr;
}

void TForm::ApplyFont()
{
    EnumChildWindows(
        Handle,
        [](HWND child, LPARAM font) -> BOOL {
            // FALSE asks each control not to redraw itself; the window is invalidated once after
            // the loop.
            SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(FFont));
    InvalidateRect(Handle, nullptr, TRUE);
}

void TForm::Show()
{
    ShowWindow(Handle, SW_SHOWNORMAL);
    SetForegroundWindow(Handle);
    UpdateWindow(Handle);
}

void TForm::Close()
{
    SendMessageW(Handle, WM_CLOSE, 0, 0);
}

void TForm::ReadHighContrast()
{
    HIGHCONTRASTW contrast = {};
    contrast.cbSize = sizeof contrast;
    FHighContrast = SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0)
                    && (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

LRESULT CALLBACK TForm::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->Handle = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Windows sends some messages, such as WM_GETMINMAXINFO, before WM_NCCREATE; no form is stored
    // yet, so they take the default path.
    if (!form)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_GETOBJECT)
        AccessibilityAsked();
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        form->Handle = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return form->WndProc(message, wParam, lParam);
}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            // A plain window keeps no focus of its own: remember it for the return.
            HWND focus = GetFocus();
            if (focus && IsChild(Handle, focus))
                FFocus = focus;
        } else {
            Activating();
            // Activating runs the derived class's code, and the window may be gone when it
            // returns.
            if (!Handle)
                return 0;
            if (FFocus && IsWindow(FFocus) && IsChild(Handle, FFocus))
                SetFocus(FFocus);
            else
                SetFocus(FFocus = FirstFocus());
        }
        // Going on to DefWindowProcW would put the focus on the window itself and undo the choice
        // above.
        return 0;
    case WM_SETFOCUS:
        // The window itself was given the focus: it goes to its control.
        if (FFocus && IsWindow(FFocus) && IsChild(Handle, FFocus))
            SetFocus(FFocus);
        return 0;
    case WM_COMMAND:
        if (lParam == 0 || !IsChild(Handle, reinterpret_cast<HWND>(lParam))) {
            if (LOWORD(wParam) == IDOK) {
                // Enter, from the dialog navigation: a focused button is pressed; in a
                // field nothing happens.
                HWND focus = GetFocus();
                if (focus && IsChild(Handle, focus) && IsButton(focus) && IsWindowEnabled(focus)) {
                    // It is sent again as a click from the button itself, so the derived WndProc
                    // treats it like a mouse click; with the button's handle in lParam it does not
                    // enter this branch a second time.
                    SendMessageW(Handle, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED),
                                 reinterpret_cast<LPARAM>(focus));
                }
                return 0;
            }
            if (LOWORD(wParam) == IDCANCEL)
                return 0; // Escape presses nothing
        }
        break;
    case WM_DPICHANGED: {
        const UINT dpi = HIWORD(wParam);
        if (dpi != 0 && dpi != FDpi) {
            FDpi = dpi;
            HFONT old = FFont;
            FFont = CreateWindowFont(FDpi);
            ApplyFont();
            // The old font may go only now that ApplyFont has given the controls the new one.
            if (old)
                DeleteObject(old);
        }
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(Handle, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        Layout();
        InvalidateRect(Handle, nullptr, TRUE);
        return 0;
    }
    case WM_SETTINGCHANGE:
    case WM_SYSCOLORCHANGE:
        ReadHighContrast();
        InvalidateRect(Handle, nullptr, TRUE);
        break;
    default: break;
    }
    return DefWindowProcW(Handle, message, wParam, lParam);
}
