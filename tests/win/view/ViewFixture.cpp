/*
 * Plays a user against the program's two windows inside the test process and reads back what the
 * controls hold. Keys and characters are posted to the focused control and the queue is then
 * pumped, so handlers run before the helper returns. While a modal loop keeps the caller waiting,
 * TBoxWatcher answers dialogs from a hook and RunLater supplies an action for that loop to
 * dispatch. Both go through unlocked globals, so they belong to the one thread that owns the
 * windows. RunInOwnProcess starts the same program again for a single test and judges it by exit
 * code and output.
 */
#include "ViewFixture.h"

#include "Controls.h"
#include "Text.h"
#include "WorkedExample.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// The hook procedure receives no user data, so it finds its object here. One watcher may live at a
// time: a second would take the pointer over.
TBoxWatcher* Watcher = nullptr;

// RunLater's window and its actions.
std::map<UINT_PTR, std::function<void()>> Later;
UINT_PTR NextLater = 1;

LRESULT CALLBACK LaterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP) {
        auto action = Later.find(static_cast<UINT_PTR>(wParam));
        if (action != Later.end()) {
            // Taken out of the map before it runs: the action may call RunLater or start a modal
            // loop that comes back into this procedure.
            std::function<void()> run = std::move(action->second);
            Later.erase(action);
            run();
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND LaterWindow()
{
    // Made once, on the first call, and owned by the calling thread, so whichever loop that thread
    // is in, a modal one included, dispatches to it.
    static HWND window = [] {
        WNDCLASSW laterClass = {};
        laterClass.lpfnWndProc = LaterProc;
        laterClass.hInstance = GetModuleHandleW(nullptr);
        laterClass.lpszClassName = L"ViewTestLater";
        RegisterClassW(&laterClass);
        return CreateWindowExW(0, L"ViewTestLater", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }();
    return window;
}

void SetShift(bool down)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    // Posted key messages leave the thread's key state as it was, so it is set by hand; the high
    // bit, 0x80, means held down.
    keys[VK_SHIFT] = down ? 0x80 : 0;
    keys[VK_LSHIFT] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

} // namespace

std::wstring WideTextOf(HWND control)
{
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    // The reported length may exceed the real one, so the text is cut to the count actually
    // copied.
    text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), length + 1)));
    return text;
}

std::string TextOf(HWND control)
{
    return Utf8(WideTextOf(control));
}

TBoxWatcher::TBoxWatcher()
{
    Watcher = this;
    FHook = SetWindowsHookExW(WH_CBT, &TBoxWatcher::Hook, nullptr, GetCurrentThreadId());
}

TBoxWatcher::~TBoxWatcher()
{
    if (FHook)
        UnhookWindowsHookEx(FHook);
    Watcher = nullptr;
}

std::vector<std::string> TBoxWatcher::Texts() const
{
    std::vector<std::string> texts;
    for (const TSeenBox& box : FBoxes)
        texts.push_back(box.Text);
    return texts;
}

LRESULT CALLBACK TBoxWatcher::Hook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE && Watcher) {
        HWND box = reinterpret_cast<HWND>(wParam);
        wchar_t className[16] = {};
        GetClassNameW(box, className, 16);
        // A box is activated again whenever it regains activation; FSeen keeps it from being
        // recorded and answered twice, and Clear does not empty that list.
        bool seen = false;
        for (HWND known : Watcher->FSeen)
            seen = seen || known == box;
        if (!seen && lstrcmpW(className, L"#32770") == 0) {
            Watcher->FSeen.push_back(box);
            Watcher->FBoxes.push_back({TextOf(box), TextOf(GetDlgItem(box, 0xFFFF)), GetWindow(box, GW_OWNER),
                                       GetWindowLongW(box, GWL_STYLE)});
            // OK is posted, not sent, so the activation finishes first and the box's own loop
            // takes the message.
            if (Watcher->OnBox)
                Watcher->OnBox(box);
            else
                PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    }
    // The result must be passed on: a nonzero one would prevent the activation.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void ViewTest::OpenWindows()
{
    CloseWindows();
    FForm1 = std::make_unique<TForm1>();
    FForm2 = std::make_unique<TForm2>();
    FForm1->Show();
    Pump();
}

void ViewTest::CloseWindows()
{
    FForm2.reset();
    FForm1.reset();
    Pump();
}

void ViewTest::Pump()
{
    // Twice: a message handled may post others.
    for (int round = 0; round < 3; ++round)
        Application->ProcessMessages();
}

void ViewTest::Key(UINT key, bool shift, bool extended)
{
    HWND focus = GetFocus();
    if (shift)
        SetShift(true);
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, 0 /* MAPVK_VK_TO_VSC */)) << 16;
    // Repeat count in the low word, scan code from bit 16, extended flag in bit 24. Delete with
    // scan code 0x53 and extended gives 0x01530001.
    const LPARAM flags = 1 | scan | (extended ? (1 << 24) : 0);
    PostMessageW(focus, WM_KEYDOWN, key, flags);
    Pump();
    // The focus is read again because the key press may have moved it, as Tab does; the release
    // goes to the new control. Bits 30 and 31 mark a key that was down and is now going up.
    PostMessageW(GetFocus(), WM_KEYUP, key, flags | (1u << 30) | (1u << 31));
    Pump();
    if (shift)
        SetShift(false);
}

void ViewTest::Char(wchar_t character)
{
    PostMessageW(GetFocus(), WM_CHAR, character, 1);
    Pump();
}

void ViewTest::Type(HWND field, const std::wstring& text)
{
    // The field passes through each partial text: typing 120 over a selection shows 1, 12, then
    // 120. Characters go to whatever has the focus at that moment, so a handler that moves it
    // diverts the rest.
    SetFocus(field);
    Pump();
    Char(1); // Ctrl+A
    if (text.empty())
        Key(VK_DELETE, false, true);
    for (const wchar_t character : text)
        Char(character);
}

void ViewTest::Paste(HWND field, const std::wstring& text)
{
    ASSERT_TRUE(OpenClipboard(GetAncestor(field, GA_ROOT)));
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    auto* bytes = static_cast<wchar_t*>(GlobalLock(memory));
    std::copy(text.begin(), text.end(), bytes);
    bytes[text.size()] = L'\0';
    GlobalUnlock(memory);
    // Once this succeeds the system owns the memory, so it is not freed here.
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
    SetFocus(field);
    Pump();
    Char(1); // Ctrl+A
    if (text.empty())
        Key(VK_DELETE, false, true);
    else
        Char(0x16); // Ctrl+V
}

void ViewTest::EnterWorkedExample()
{
    const TWorkedExample& e = WorkedExample;
    Type(FForm1->Control(BoostedRole(TStat::Sag)), std::to_wstring(e.BoostedSag));
    Type(FForm1->Control(BoostedRole(TStat::Int)), std::to_wstring(e.BoostedInt));
    for (const TElement element : AllElements)
        Type(FForm1->Control(SpellRole(element)), std::to_wstring(e.SpellPower[static_cast<size_t>(element)]));
}

void ViewTest::Click(HWND button)
{
    // Sent, so a handler that opens a modal box holds this call until the box closes; set up a
    // TBoxWatcher or RunLater beforehand.
    SendMessageW(button, BM_CLICK, 0, 0);
    Pump();
}

std::pair<int, int> ViewTest::Selection(HWND field)
{
    DWORD start = 0, end = 0;
    SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start), static_cast<int>(end)};
}

RECT ViewTest::PlaceInClient(HWND control)
{
    RECT place;
    GetWindowRect(control, &place);
    // The count 2 treats the rectangle as two points, so both corners are converted from screen
    // coordinates.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

COLORREF ViewTest::FieldTextColor(HWND field)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // A read-only edit control asks its parent for colours with the static message. The parent
    // sets them in the memory DC, and nothing is painted.
    const UINT message = (GetWindowLongW(field, GWL_STYLE) & ES_READONLY) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    SendMessageW(GetParent(field), message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(field));
    const COLORREF color = GetTextColor(dc);
    DeleteDC(dc);
    return color;
}

void ViewTest::RunLater(std::function<void()> action)
{
    const UINT_PTR id = NextLater++;
    Later[id] = std::move(action);
    PostMessageW(LaterWindow(), WM_APP, id, 0);
}

bool ViewTest::InOwnProcess()
{
    // With no buffer the call returns the size needed, terminator included: 2 for the value 1, and
    // 0 when the variable is absent.
    return GetEnvironmentVariableW(OwnProcessVariable, nullptr, 0) > 0;
}

void ViewTest::RunInOwnProcess()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(program) + L"\" --gtest_filter=" + Wide(name);

    wchar_t folder[MAX_PATH] = {}, outputPath[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"vt", 0, outputPath);
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE output = CreateFileW(outputPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_TEMPORARY, nullptr);
    ASSERT_NE(output, INVALID_HANDLE_VALUE);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    // The child copies the environment as it starts, so the mark is needed just around
    // CreateProcessW; left set, it would make this process pass for the child.
    SetEnvironmentVariableW(OwnProcessVariable, L"1");
    const BOOL started =
        CreateProcessW(program, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableW(OwnProcessVariable, nullptr);
    CloseHandle(output);
    ASSERT_TRUE(started) << "the run of " << name << " alone did not start";
    const DWORD waited = WaitForSingleObject(process.hProcess, 60'000);
    if (waited != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 99);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    std::ifstream file(outputPath, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    file.close();
    DeleteFileW(outputPath);
    const std::string log = text.str();
    EXPECT_EQ(waited, WAIT_OBJECT_0) << "the run of " << name << " alone did not end\n" << log;
    EXPECT_EQ(exitCode, 0u) << log;
    // A filter that matches no test can still end with code 0, so the log must show that this test
    // began.
    EXPECT_NE(log.find("[ RUN      ] " + name), std::string::npos) << log;
    EXPECT_EQ(log.find("Failure"), std::string::npos) << log;
}
