#pragma once
// A top-level window of the program, placed by its outer rectangle (frame and title bar
// included) from its row, scaled with its monitor's dpi. What both windows share: the
// window font at the window's dpi on every control, the focus kept while the window is
// inactive and given back when it is active again (the first time to the control
// FirstFocus names), Enter pressing the focused button and nothing else, Escape pressing
// nothing, a move to a monitor of another dpi (WM_DPICHANGED), and the end of a modal
// showing (TApplication::ShowModal).

#include "Controls.h"
#include "Windows.h"

class TForm {
public:
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    // The window; nullptr once destroyed.
    HWND Handle = nullptr;

    // The form of a window made by this class, or nullptr.
    static TForm* FromHandle(HWND window);

    UINT Dpi() const { return FDpi; }
    HFONT Font() const { return FFont; }
    // Shows the window and activates it.
    void Show();
    // Closes the window as its close box does (WM_CLOSE).
    void Close();

    // The modal showing (TApplication::ShowModal): begun, ended by the window's close.
    void BeginModal() { FModalDone = false; }
    void EndModal() { FModalDone = true; }
    bool ModalDone() const { return FModalDone; }

    // High contrast is on: the fields take the system's colours.
    bool HighContrast() const { return FHighContrast; }

protected:
    TForm() = default;

    // Makes the window from `row` at the place and outer size it gives, scaled to the
    // window's dpi, hidden. `style` is the window's style.
    void CreateHandle(const TWindowRow& row, DWORD style, HWND owner);
    // Destroys the window, from the derived class's destructor (its members go before
    // the base's destructor runs).
    void DestroyHandle();

    virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The control that takes the focus the first time the window is active, prepared
    // (text selected, caret placed).
    virtual HWND FirstFocus() = 0;
    // Places every control for the window's dpi.
    virtual void Layout() = 0;
    // The window becomes active, before the focus is given back.
    virtual void Activating() {}

    // Sets the window font on every control.
    void ApplyFont();

    UINT FDpi = 96;
    HFONT FFont = nullptr;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void ReadHighContrast();

    const TWindowRow* FRow = nullptr;
    HWND FFocus = nullptr;
    bool FModalDone = true;
    bool FHighContrast = false;
};

// A plain colour of the model as it is, a system colour from the system.
COLORREF ColorRef(TColor color);
