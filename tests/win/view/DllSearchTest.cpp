// The program loads libraries from the system's folder only: a DLL put beside the program
// or in its current folder is never loaded by name once the application exists. Its own
// process, without the view tests' shared application: the first checks show that the
// planted library would load before the application restricts the search.
#include "Application.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

bool Loads(const wchar_t* name)
{
    HMODULE library = LoadLibraryW(name);
    if (library)
        FreeLibrary(library);
    return library != nullptr;
}

} // namespace

TEST(DllSearchTest, NoLibraryLoadsByNameFromTheProgramsOrTheCurrentFolder)
{
    const std::wstring folder = ProgramFolder();
    wchar_t temp[MAX_PATH] = {};
    ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring current = std::wstring(temp) + L"puissance-dll-search";
    CreateDirectoryW(current.c_str(), nullptr);
    const std::wstring inCurrent = current + L"\\planted_current.dll";
    ASSERT_TRUE(CopyFileW((folder + L"\\planted.dll").c_str(), inCurrent.c_str(), FALSE));
    ASSERT_TRUE(SetCurrentDirectoryW(current.c_str()));

    // Before: the default search finds both.
    EXPECT_TRUE(Loads(L"planted.dll"));
    EXPECT_TRUE(Loads(L"planted_current.dll"));

    TApplication application;
    EXPECT_FALSE(Loads(L"planted.dll"));
    EXPECT_FALSE(Loads(L"planted_current.dll"));
    // A system library still loads by name.
    EXPECT_TRUE(Loads(L"oleacc.dll"));

    SetCurrentDirectoryW(folder.c_str());
    DeleteFileW(inCurrent.c_str());
    RemoveDirectoryW(current.c_str());
}
