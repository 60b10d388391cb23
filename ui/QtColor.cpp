#include "QtColor.h"

#include <QApplication>
#include <QPalette>

QColor QtColor(TColor color, const QWidget* widget)
{
    switch (color) {
    case clWindowText: return QApplication::palette(widget).color(QPalette::Text);
    case clBtnFace: return QApplication::palette(widget).color(QPalette::Window);
    default: break;
    }
    const auto value = static_cast<uint32_t>(color);
    return QColor(static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
                  static_cast<int>((value >> 16) & 0xFFu));
}
