#pragma once
// A window's client area as it is painted, taken pixel by pixel, and its comparison with
// an approved reference picture in tests/win/reference/ (PNG files, read and written by
// the system's imaging component, WIC); the run without the host's fonts has its own in
// tests/win/reference/no-host-fonts/. No tolerance: under wine on Xvfb the same program
// paints the same pixels on every run. On a mismatch the picture taken and a difference
// picture (differing pixels in magenta over a faint copy of the reference) go to
// win-pictures/ in the build directory, and the test reports the first differing pixel
// and the box around all of them.
//
// The references change only on purpose, once a change of the windows' look has been
// checked by eye in the pictures written on the failure:
//     PUISSANCE_WRITE_REFERENCE=1 ctest --preset windows-display -R WindowPictureTest
// writes both sets (the tests then report themselves skipped); commit the PNG files.

#include "Windows.h"

#include <cstdint>
#include <string>
#include <vector>

struct TPicture {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels; // 0x00RRGGBB, top row first

    uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + x]; }
    bool Valid(int x, int y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }
    bool operator==(const TPicture&) const = default;
};

// The client area of `window` as its surface holds it now, after every paint it has
// pending; the caret is hidden meanwhile, so that no blink phase shows.
TPicture ClientPicture(HWND window);

// Compares `picture` with the reference `name` (tests/win/reference/NAME.png), or writes
// it as the reference when PUISSANCE_WRITE_REFERENCE is set; a failure of the current
// test on a mismatch, which names the face and size of `font` (the window's font).
void CheckPicture(const std::string& name, const TPicture& picture, HFONT font);

// Whether this is the run where wine finds none of the host's fonts
// (PUISSANCE_WINE_HOST_FONTS=none, scripts/wine-run.sh).
bool HostFontsHidden();

// The face and pixel height that `font` gives on this system: "DejaVu Sans Condensed, 11 px".
std::string FontDescription(HFONT font);
