/*
 * Sets up the process, then drives the program's windows through message loops that can nest: Run
 * holds the outer one, and ShowModal runs an inner one for each modal form. Messages from these
 * loops and from ProcessMessages pass through HandleMessage. Terminate posts a single WM_QUIT; an
 * inner loop that takes it posts it again, so that it travels outwards until Run ends. FModalForms
 * and FMainForm together decide which window owns an error box or is disabled under a modal form.
 */
#include "Application.h"

#include "Accessibility.h"
#include "ErrorText.h"
#include "Form.h"
#include "Text.h"

#include <objbase.h>

#include <algorithm>

TApplication* Application = nullptr;

namespace {

// DLLs from the system's folder only. The DPI awareness the manifest gives, also
// without it where the system offers the call.
void PrepareProcess()
{
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    SetDllDirectoryW(L"");
    using TSetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    if (HMODULE user = GetModuleHandleW(L"user32.dll")) {
        if (auto set = reinterpret_cast<TSetContext>(
                reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDpiAwarenessContext"))))
            set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    }
}

std::wstring ProgramTitle()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A result equal to the buffer's size means the path was cut. With a path of 300
        // characters the first call fills 260 and returns 260, so the buffer doubles to 520; the
        // second returns 300 and the text is trimmed to that.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    std::string utf8 = Utf8(path);
    // Replacing single bytes is sound in UTF-8: no byte of a multi-byte character equals a
    // backslash.
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    return Wide(ApplicationTitleFromPath(utf8));
}

} // namespace

TApplication::TApplication()
{
    // Comes first because the DPI awareness has to be set before the process makes a window.
    PrepareProcess();
    FTitle = ProgramTitle();
    Application = this;
}

TApplication::~TApplication()
{
    ReleaseAccessibility();
    if (Application == this)
        Application = nullptr;
}

void TApplication::SetMainForm(TForm& form)
{
    if (!FMainForm)
        FMainForm = &form;
}

void TApplication::FormDestroyed(TForm& form)
{
    if (FMainForm == &form)
        FMainForm = nullptr;
}

HWND TApplication::InputWindow() const
{
    // Innermost first; a form whose window is already gone is passed over.
    for (auto form = FModalForms.rbegin(); form != FModalForms.rend(); ++form) {
        if ((*form)->Handle)
            return (*form)->Handle;
    }
    return FMainForm ? FMainForm->Handle : nullptr;
}

void TApplication::ShowException(const std::string& messageUtf8)
{
    HWND owner = InputWindow();
    HWND focus = GetFocus();
    const std::wstring text = Wide(ErrorBoxShownText(messageUtf8));
    MessageBoxW(owner, text.c_str(), FTitle.c_str(), MB_OK | MB_ICONERROR);
    // The messages handled while the box was open may have destroyed or hidden the owner, so it is
    // checked again before it is activated.
    if (owner && IsWindow(owner) && IsWindowVisible(owner)) {
        SetActiveWindow(owner);
        if (focus && IsWindow(focus) && IsChild(owner, focus))
            SetFocus(focus);
    }
}

void TApplication::ShowModal(TForm& form)
{
    if (FTerminated)
        return;
    // Taken before the form joins FModalForms; afterwards InputWindow could return the form
    // itself, and it would be disabled instead of the window beneath.
    HWND previous = InputWindow();
    HWND focus = GetFocus();
    FModalForms.push_back(&form);
    form.BeginModal();
    if (previous)
        EnableWindow(previous, FALSE);
    form.Show();
    MSG message;
    while (!form.ModalDone()) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        // 0 is WM_QUIT and -1 a failure; both end the loop.
        if (got == 0 || got == -1) {
            // The end of the run: left for the outer loop.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        HandleMessage(message);
    }
    form.EndModal();
    // Enabled before the modal form goes, so that the system activates it next.
    if (previous)
        EnableWindow(previous, TRUE);
    if (form.Handle)
        ShowWindow(form.Handle, SW_HIDE);
    FModalForms.pop_back();
    if (previous && IsWindow(previous) && IsWindowVisible(previous)) {
        SetActiveWindow(previous);
        if (focus && IsWindow(focus) && IsChild(previous, focus))
            SetFocus(focus);
    }
}

void TApplication::Terminate()
{
    if (FTerminated)
        return;
    FTerminated = true;
    // Taken once the queue is empty: the messages before it are handled first.
    PostQuitMessage(0);
}

void TApplication::HandleMessage(MSG& message)
{
    // Only windows of the form class get dialog navigation. A message without a window, or under
    // another kind of top-level window, is simply dispatched. What IsDialogMessageW has handled
    // must not be dispatched a second time.
    HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (root && TForm::FromHandle(root) && IsDialogMessageW(root, &message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

bool TApplication::ProcessMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Left for the run's loop.
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        HandleMessage(message);
    }
    return true;
}

int TApplication::Run(TForm& mainForm)
{
    SetMainForm(mainForm);
    mainForm.Show();
    MSG message;
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1)
            break;
        HandleMessage(message);
    }
    // The exit work: the windows leave the screen; their owners destroy them. Nothing is
    // saved, nothing is asked.
    if (mainForm.Handle)
        ShowWindow(mainForm.Handle, SW_HIDE);
    return 0;
}
