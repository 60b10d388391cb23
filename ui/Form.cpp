/*
 * Show, move and resize events retry FitFrame until the window reports a frame, which is then
 * subtracted once per SetOuterGeometry call.
 */
#include "Form.h"

#include <QEvent>
#include <QWindow>

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
}

void TForm::SetOuterGeometry(const QRect& outer)
{
    FOuter = outer;
    FFrameFitted = false;
    // move() places the frame's corner; resize() sets the client area.
    move(outer.topLeft());
    resize(outer.size());
    FitFrame();
}

void TForm::FitFrame()
{
    if (FFrameFitted || FOuter.isNull() || !windowHandle())
        return;
    const QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull())
        return;
    // Set first, since the resize and move below raise events that call FitFrame again.
    FFrameFitted = true;
    // An outer width of 400 with side margins of 4 leaves 392.
    resize(FOuter.width() - frame.left() - frame.right(), FOuter.height() - frame.top() - frame.bottom());
    move(FOuter.topLeft());
}

bool TForm::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize: FitFrame(); break;
    default: break;
    }
    return QWidget::event(event);
}

#include "moc_Form.cpp"
