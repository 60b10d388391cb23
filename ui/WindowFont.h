#pragma once
// The font both windows are drawn with. The layout's places and sizes were measured with
// it; the windows only set it, and nothing else here knows about the windows.

#include <QFont>

// The layout's face (FontFace) at FontPixelSize where it is installed. Elsewhere the face
// Qt finds in its place, made no taller than TextHeight a line and narrowed until the
// longest caption is no wider than LongestCaptionWidth, its width in the layout's face.
QFont WindowFont();
