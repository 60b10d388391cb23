#pragma once
// The about window: the credits in a read-only text and an "Ok" button that closes it.
// Shown only modally by the main window's "A propos"; hidden, never destroyed, between
// showings. It changes nothing in the main window.

#include "ModalForm.h"

class QPlainTextEdit;
class TButton;

class TForm2 : public TModalForm {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    void Button1Click();

    QPlainTextEdit* Memo1;
    TButton* Button1;
};

extern TForm2* Form2;
