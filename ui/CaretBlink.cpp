/*
 * An application-wide event filter restarts a single-shot timer on input; when the timer runs out,
 * Stop sets the flash time to 0, and the next input event puts back the value read at
 * construction.
 */
#include "CaretBlink.h"

#include <QApplication>
#include <QEvent>

TCaretBlink::TCaretBlink(std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent), FFlashTime(QApplication::cursorFlashTime())
{
    FTimer.setSingleShot(true);
    FTimer.setInterval(timeout);
    connect(&FTimer, &QTimer::timeout, this, &TCaretBlink::Stop);
    qApp->installEventFilter(this);
    FTimer.start();
}

TCaretBlink::~TCaretBlink()
{
    if (qApp)
        qApp->removeEventFilter(this);
    // While the caret blinks, the flash time is not this object's doing, so it is left alone.
    if (FStopped)
        QApplication::setCursorFlashTime(FFlashTime);
}

void TCaretBlink::Stop()
{
    FStopped = true;
    // A flash time of 0 turns the blink off; Qt's fields then show the caret steadily.
    QApplication::setCursorFlashTime(0);
}

bool TCaretBlink::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::InputMethod:
    case QEvent::FocusIn:
        if (FStopped) {
            FStopped = false;
            QApplication::setCursorFlashTime(FFlashTime);
        }
        FTimer.start();
        break;
    default: break;
    }
    // The base returns false, so the event still reaches its receiver.
    return QObject::eventFilter(watched, event);
}

#include "moc_CaretBlink.cpp"
