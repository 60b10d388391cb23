#include "Button.h"

#include <QKeyEvent>

TButton::TButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    // Outside a dialog Qt buttons ignore Enter unless they are auto-default, and an
    // auto-default button inside a dialog would take Enter from other controls.
    setAutoDefault(false);
    setDefault(false);
    setFocusPolicy(Qt::StrongFocus);
}

void TButton::keyPressEvent(QKeyEvent* event)
{
    // Either Enter key: the keypad's comes with the keypad modifier, which is no key
    // the user holds down.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

#include "moc_Button.cpp"
