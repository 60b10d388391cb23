#pragma once
// The one place where the program's named colours (Color.h) become Qt colours: a plain
// colour is its red, green and blue bytes; a system colour is read from the palette
// that Qt gives widgets of `widget`'s class, so it follows the desktop's theme.

#include "Color.h"

#include <QColor>

class QWidget;

QColor QtColor(TColor color, const QWidget* widget);
