#pragma once
// The font both windows are drawn with. The layout's places and sizes were measured with
// it; the windows only set it, and nothing else here knows about the windows.

#include <QFont>

// DejaVu Sans Condensed at 11 pixels where it is installed. Elsewhere the face Qt finds
// in its place, made no taller than 13 pixels a line and narrowed until the longest
// caption of the main window is no wider than with DejaVu Sans Condensed.
QFont WindowFont();
