#pragma once
// The window font: the layout's face (FontFace) at FontPixelSize pixels for 96 dpi,
// scaled to the window's dpi. The face comes from the program's own resource
// (IDR_WINDOW_FONT), loaded privately once, so that captions measure the same on every
// system; without that resource, the face installed on the system, or else the default
// GUI font at the same size.

#include "Windows.h"

// A new font for `dpi`; the caller deletes it (DeleteObject).
HFONT CreateWindowFont(UINT dpi);

// Whether the program carries the face as a resource and it was loaded.
bool WindowFontResourceLoaded();

// `value` pixels at 96 dpi, at `dpi`.
inline int Scale(int value, UINT dpi)
{
    return MulDiv(value, static_cast<int>(dpi), 96);
}
