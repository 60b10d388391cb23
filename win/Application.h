#pragma once
// The application object: the title derived from the program file's name, the error
// box, the modal showing of a form, and the message loop, where every message to a
// window of the program goes through its dialog navigation (IsDialogMessageW: Tab,
// Shift+Tab, Enter, Escape). The run ends when the main window closes, whether closed
// by the user or by the end of the session. The windows' own work lives in TForm1 and
// TForm2.

#include "Windows.h"

#include <string>
#include <vector>

class TForm;

class TApplication {
public:
    // Also makes the process safe and DPI-aware: DLLs load from the system's folder only,
    // never from the program's or the current folder.
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // The boxes' caption: ApplicationTitleFromPath of the program file.
    const std::wstring& Title() const { return FTitle; }

    // The main window: the first form made (TForm1), set once.
    void SetMainForm(TForm& form);
    TForm* MainForm() const { return FMainForm; }
    // A form that goes is no longer the main window or a modal one.
    void FormDestroyed(TForm& form);

    // The window that takes the user's input: the modal form shown last, or else the
    // main window.
    HWND InputWindow() const;

    // The error box at once: the system's message box, caption the title, stop icon, OK
    // alone, the text as ErrorBoxShownText gives it. Returns when it is closed; the focus
    // goes back to the control that had it.
    void ShowException(const std::string& messageUtf8);

    // Shows `form` over the input window, which takes no input meanwhile, and returns
    // once it is closed or the run ends.
    void ShowModal(TForm& form);

    // Closing the main window ends the run: the messages already queued are handled,
    // then the loop and any modal loop in it end. Terminated() is true from then on.
    void Terminate();
    bool Terminated() const { return FTerminated; }

    // One message: through the dialog navigation of its program window, or else
    // translated and dispatched.
    void HandleMessage(MSG& message);
    // Every message in the queue, then returns; false when it met the end of the run
    // (WM_QUIT), which it leaves in the queue for the run's loop.
    bool ProcessMessages();

    // Shows the main window and runs the loop until the run ends; exit code 0.
    int Run(TForm& mainForm);

private:
    std::wstring FTitle;
    TForm* FMainForm = nullptr;
    std::vector<TForm*> FModalForms; // shown modally, innermost last
    bool FTerminated = false;
};

extern TApplication* Application;
