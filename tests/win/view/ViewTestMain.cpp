// The view's tests share one application object, as the program has one.
#include "Application.h"

#include <gtest/gtest.h>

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

} // namespace

int main(int argc, char** argv)
{
    WineManagesTheWindows();
    ::testing::InitGoogleTest(&argc, argv);
    TApplication application;
    return RUN_ALL_TESTS();
}
