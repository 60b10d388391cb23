#include "ModalForm.h"

#include <QCloseEvent>

TModalForm::TModalForm(QWidget* parent) : TForm(parent)
{
}

void TModalForm::SetModalResult(int result)
{
    FModalResult = result;
    if (result != 0)
        emit ModalEnded();
}

void TModalForm::FocusActiveControl()
{
    QWidget* const control = FActiveControl ? FActiveControl : FFirstFocus;
    if (control)
        control->setFocus(Qt::ActiveWindowFocusReason);
}

void TModalForm::closeEvent(QCloseEvent* event)
{
    // However it is closed, the modal showing ends with ClosedResult; the window is
    // hidden, not destroyed, and keeps its place and size for next time.
    event->accept();
    if (FModalResult == 0)
        SetModalResult(ClosedResult);
}

bool TModalForm::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide) {
        if (QWidget* focus = focusWidget())
            FActiveControl = focus;
    }
    return TForm::event(event);
}

#include "moc_ModalForm.cpp"
