#pragma once
// A top-level window that is only ever shown modally (TApplication::ShowModal): it keeps
// its modal result, hides rather than closes, and remembers the control that last had
// the focus so that the next showing puts the focus back there. It is a plain window,
// not a QDialog: Escape closes nothing and Enter presses no default button.

#include "Form.h"

#include <QPointer>

class TModalForm : public TForm {
    Q_OBJECT
public:
    explicit TModalForm(QWidget* parent = nullptr);

    // The modal result of every way of closing the window: its own button, the close box,
    // Alt+F4 and the window menu.
    static constexpr int ClosedResult = 2;

    int ModalResult() const { return FModalResult; }
    // A value other than 0 ends the modal showing.
    void SetModalResult(int result);

    // The control that last had the focus here, or the first focus (SetFirstFocus).
    void FocusActiveControl();

signals:
    void ModalEnded();

protected:
    // The control that takes the focus at the first showing.
    void SetFirstFocus(QWidget* control) { FFirstFocus = control; }

    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    int FModalResult = 0;
    QPointer<QWidget> FFirstFocus;
    QPointer<QWidget> FActiveControl;
};
