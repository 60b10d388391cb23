#pragma once
// Drives the real main and about windows in this process through the application's
// message loop step (TApplication::HandleMessage, which calls IsDialogMessageW), with
// messages posted as the system posts a user's keys: WM_KEYDOWN and WM_CHAR to the
// focused control, then the queue pumped. Error boxes are the system's: a CBT hook reads
// each one's caption and text as it opens and closes it with OK.

#include "Application.h"
#include "Text.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The variable that marks the process RunInOwnProcess started.
inline constexpr wchar_t OwnProcessVariable[] = L"PUISSANCE_VIEW_TEST_OWN_PROCESS";

std::string TextOf(HWND control);
std::wstring WideTextOf(HWND control);

// The main window's controls that Tab walks, in order (Shift+Tab walks them backwards),
// over its lookup by name (TForm1::Control).
inline std::vector<HWND> TabChain(const TForm1& form)
{
    std::vector<HWND> chain;
    for (const TControlRow* row : TabOrder(MainControls()))
        chain.push_back(form.Control(row->Name));
    return chain;
}

struct TSeenBox {
    std::string Caption;
    std::string Text;
    HWND Owner;
    LONG Style; // the box's MB_ style bits are not kept: its window style
};

// Records every message box that opens while it lives and closes it with OK, or hands it
// to OnBox, which then closes it.
class TBoxWatcher {
public:
    TBoxWatcher();
    ~TBoxWatcher();
    TBoxWatcher(const TBoxWatcher&) = delete;
    TBoxWatcher& operator=(const TBoxWatcher&) = delete;

    const std::vector<TSeenBox>& Boxes() const { return FBoxes; }
    std::vector<std::string> Texts() const;
    void Clear() { FBoxes.clear(); }

    std::function<void(HWND box)> OnBox;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
    HHOOK FHook = nullptr;
    std::vector<TSeenBox> FBoxes;
    std::vector<HWND> FSeen;
};

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override { OpenWindows(); }
    void TearDown() override { CloseWindows(); }

    // Replaces the windows by fresh ones; the main window shown and active.
    void OpenWindows();
    void CloseWindows();

    // Every message queued, through the application's loop step.
    static void Pump();
    // A key pressed and released on the focused control, as the system posts it.
    static void Key(UINT key, bool shift = false, bool extended = false);
    // A character typed into the focused control.
    static void Char(wchar_t character);
    // Replaces a field's text as a user would: focus, Ctrl+A, then each character
    // (Delete for an empty text).
    static void Type(HWND field, const std::wstring& text);
    // Replaces a field's text in one change: focus, Ctrl+A, Ctrl+V.
    static void Paste(HWND field, const std::wstring& text);
    // The worked example typed field by field (tests/support/WorkedExample.h): boosted
    // Sag and Int, then the six spell powers; "Calculer" not pressed.
    void EnterWorkedExample();
    // A click on a button (BM_CLICK: pressed and released under the mouse).
    static void Click(HWND button);
    // The selection of an edit control: start, end.
    static std::pair<int, int> Selection(HWND field);
    // The control's place in its window's client area.
    static RECT PlaceInClient(HWND control);
    // The text colour a field is painted with (its WM_CTLCOLOR answer).
    static COLORREF FieldTextColor(HWND field);
    // Runs `action` from the message loop, for a modal loop that is running by then.
    static void RunLater(std::function<void()> action);

    // Whether this process is the one that RunInOwnProcess() started.
    static bool InOwnProcess();
    // Runs the current test once more, alone, in a new process of this program, and fails
    // unless that run ends with exit code 0 and no failure. For a test that ends the run.
    static void RunInOwnProcess();

    std::unique_ptr<TForm1> FForm1;
    std::unique_ptr<TForm2> FForm2;
};
