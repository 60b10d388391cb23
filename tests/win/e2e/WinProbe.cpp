// Reads the program's windows from outside, as an automation client would, for the
// end-to-end and DPI scripts that drive it under wine: run under the same wine server, it
// finds the process whose top-level window has the caption given, and prints as one JSON
// object every top-level window of that process (class, caption, outer rectangle, client
// area's place and size on the screen, dots per inch, visible, enabled, owner) with its
// child windows (id, class, text, place and size in the client area, style), and the
// thread's keyboard focus and active window, with an edit field's selection.
//   WinProbe CAPTION
// Texts are read through WM_GETTEXT sent with a time limit; the output is UTF-8. Exit
// code 1 when no window has that caption.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    std::string out(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                            nullptr, 0, nullptr, nullptr)),
                    '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                        static_cast<int>(out.size()), nullptr, nullptr);
    return out;
}

std::string Json(const std::wstring& text)
{
    std::string out = "\"";
    for (const char c : Utf8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Handle(HWND window)
{
    return std::to_string(reinterpret_cast<uintptr_t>(window));
}

std::wstring Text(HWND window)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length))
        return L"";
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                             2000, &copied))
        return L"";
    text.resize(copied);
    return text;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::string Rect(const RECT& r)
{
    char text[64];
    std::snprintf(text, sizeof text, "[%ld,%ld,%ld,%ld]", r.left, r.top, r.right - r.left, r.bottom - r.top);
    return text;
}

struct TFind {
    std::wstring Caption;
    HWND Found = nullptr;
};

BOOL CALLBACK FindCaption(HWND window, LPARAM data)
{
    auto* find = reinterpret_cast<TFind*>(data);
    wchar_t caption[512] = {};
    GetWindowTextW(window, caption, 512);
    if (find->Caption == caption && IsWindowVisible(window)) {
        find->Found = window;
        return FALSE;
    }
    return TRUE;
}

struct TCollect {
    DWORD Process;
    std::vector<HWND> Windows;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM data)
{
    auto* collect = reinterpret_cast<TCollect*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == collect->Process)
        collect->Windows.push_back(window);
    return TRUE;
}

BOOL CALLBACK CollectChildren(HWND window, LPARAM data)
{
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
    return TRUE;
}

UINT DpiOf(HWND window)
{
    using TGetDpiForWindow = UINT(WINAPI*)(HWND);
    static const auto get = reinterpret_cast<TGetDpiForWindow>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    return get ? get(window) : 0;
}

std::string Describe(HWND window)
{
    RECT outer{};
    GetWindowRect(window, &outer);
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    std::string out = "{\"hwnd\":" + Handle(window) + ",\"class\":" + Json(ClassOf(window))
                      + ",\"caption\":" + Json(Text(window)) + ",\"outer\":" + Rect(outer) + ",\"client\":["
                      + std::to_string(origin.x) + "," + std::to_string(origin.y) + "," + std::to_string(client.right)
                      + "," + std::to_string(client.bottom) + "],\"dpi\":" + std::to_string(DpiOf(window))
                      + ",\"visible\":" + (IsWindowVisible(window) ? "true" : "false")
                      + ",\"enabled\":" + (IsWindowEnabled(window) ? "true" : "false")
                      + ",\"owner\":" + Handle(GetWindow(window, GW_OWNER)) + ",\"children\":[";
    std::vector<HWND> children;
    EnumChildWindows(window, CollectChildren, reinterpret_cast<LPARAM>(&children));
    bool first = true;
    for (HWND child : children) {
        RECT place{};
        GetWindowRect(child, &place);
        MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&place), 2);
        out += std::string(first ? "" : ",") + "{\"hwnd\":" + Handle(child)
               + ",\"id\":" + std::to_string(GetDlgCtrlID(child)) + ",\"class\":" + Json(ClassOf(child))
               + ",\"text\":" + Json(Text(child)) + ",\"rect\":" + Rect(place)
               + ",\"style\":" + std::to_string(GetWindowLongW(child, GWL_STYLE))
               + ",\"visible\":" + (IsWindowVisible(child) ? "true" : "false") + "}";
        first = false;
    }
    return out + "]}";
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fputs("usage: WinProbe CAPTION\n", stderr);
        return 2;
    }
    TFind find{argv[1]};
    EnumWindows(FindCaption, reinterpret_cast<LPARAM>(&find));
    if (!find.Found) {
        std::puts("{\"windows\":[]}");
        return 1;
    }
    TCollect collect{};
    const DWORD thread = GetWindowThreadProcessId(find.Found, &collect.Process);
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&collect));

    std::string out = "{\"main\":" + Handle(find.Found) + ",\"windows\":[";
    bool first = true;
    for (HWND window : collect.Windows) {
        out += std::string(first ? "" : ",") + Describe(window);
        first = false;
    }
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(thread, &info);
    out += "],\"focus\":" + Handle(info.hwndFocus) + ",\"active\":" + Handle(info.hwndActive);
    if (info.hwndFocus && lstrcmpiW(ClassOf(info.hwndFocus).c_str(), L"Edit") == 0) {
        DWORD_PTR selection = 0;
        SendMessageTimeoutW(info.hwndFocus, EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, 2000, &selection);
        out += ",\"selection\":[" + std::to_string(LOWORD(selection)) + "," + std::to_string(HIWORD(selection)) + "]";
    }
    out += "}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
