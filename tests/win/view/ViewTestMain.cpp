// The view's tests share one application object, as the program has one.
#include "Application.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Under wine on an X server without a window manager, hiding or destroying a window that
// wine leaves to the window manager waits two seconds for a manager that never answers;
// each test closes its windows. For this program alone (wine's per-program settings),
// wine manages the windows itself. Read when wine's display driver starts, before the
// first window; Windows has no such key and ignores it.
void WineManagesTheWindows()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path, length);
    name = name.substr(name.find_last_of(L"\\/") + 1);
    const std::wstring key = L"Software\\Wine\\AppDefaults\\" + name + L"\\X11 Driver";
    const wchar_t value[] = L"N";
    RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"Managed", REG_SZ, value, sizeof value);
}

// Windows keeps one foreground window per desktop and one clipboard per window station.
// The tests run side by side, each in its own process under one wine server: on the
// default ones each new test's window would take the activation, and with it the
// keyboard focus, from the others, and one test's paste would find the clipboard open in
// another. Each process gets a window station and a desktop of its own, before its first
// window.
void OwnStationAndDesktop()
{
    const std::wstring name = L"ViewTest" + std::to_wstring(GetCurrentProcessId());
    HWINSTA station = CreateWindowStationW(name.c_str(), 0, WINSTA_ALL_ACCESS, nullptr);
    HDESK desktop = nullptr;
    if (station && SetProcessWindowStation(station))
        desktop = CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    if (!desktop || !SetThreadDesktop(desktop))
        std::fprintf(stderr, "no desktop of its own (error %lu): tests running beside it may take the focus\n",
                     GetLastError());
}

} // namespace

int main(int argc, char** argv)
{
    WineManagesTheWindows();
    OwnStationAndDesktop();
    ::testing::InitGoogleTest(&argc, argv);
    TApplication application;
    return RUN_ALL_TESTS();
}
