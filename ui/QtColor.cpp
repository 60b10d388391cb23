/*
 * Turns a colour value into a QColor, reading the palette at each call, so a kept result misses
 * later theme changes.
 */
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
    return QColor(Red(color), Green(color), Blue(color));
}
