#pragma once
// The about window: the credits in a read-only text and an "Ok" button that closes it.
// Shown only modally by the main window's "A propos"; hidden, never destroyed, between
// showings, so that it keeps the focus and the place in the text where they were left.
// It changes nothing in the main window.

#include "Form.h"

class TForm2 : public TForm {
public:
    TForm2();
    ~TForm2() override;

    void Button1Click();

    HWND Memo1 = nullptr;
    HWND Button1 = nullptr;

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    HWND FirstFocus() override;
    void Layout() override;
};

extern TForm2* Form2;
