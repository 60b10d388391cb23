/*
 * Draws the frame first and the caption over it, both placed from the font height measured at each
 * paint.
 */
#include "GroupBox.h"

#include "Controls.h"

#include <QFontMetrics>
#include <QPainter>

TGroupBox::TGroupBox(const QString& caption, QWidget* parent) : QWidget(parent), FCaption(caption)
{
    setFocusPolicy(Qt::NoFocus);
}

void TGroupBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int top = GroupFrameTop(metrics.height());
    const QColor shadow = palette().color(QPalette::Mid);
    const QColor light = palette().color(QPalette::Light);
    const int right = width() - 1;
    const int bottom = height() - 1;
    // Etched: a dark line with a light one just inside and below it.
    painter.setPen(shadow);
    // A 1-pixel outline covers one pixel more than the width given: in a box 100 wide, right is 99
    // and the dark line ends at column 98, leaving column 99 to the light line.
    painter.drawRect(0, top, right - 1, bottom - top - 1);
    painter.setPen(light);
    painter.drawLine(1, top + 1, right - 2, top + 1);
    painter.drawLine(1, top + 1, 1, bottom - 2);
    painter.drawLine(0, bottom, right, bottom);
    painter.drawLine(right, top, right, bottom);

    if (FCaption.isEmpty())
        return;
    const QRect captionRect(8, 0, metrics.horizontalAdvance(FCaption), metrics.height());
    // Filled after the lines, so that it cuts the gap in the frame before the text goes in.
    painter.fillRect(captionRect, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(captionRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FCaption);
}

#include "moc_GroupBox.cpp"
