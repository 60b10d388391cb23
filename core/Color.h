#pragma once
// The program's named colours. A plain colour holds its bytes as 00BBGGRR; a system
// colour (top byte 0x80) names a colour of the desktop's theme, which only the window
// layer can resolve (QtColor in ui/QtColor.h).

#include <cstdint>

enum TColor : uint32_t {
    clBlack = 0x00000000u,
    clWhite = 0x00FFFFFFu,
    clGreen = 0x00008000u, // red 0, green 128, blue 0
    clRed = 0x000000FFu,
    clBlue = 0x00FF0000u,
    clYellow = 0x0000FFFFu,
    clBtnFace = 0x8000000Fu,    // the desktop's colour for the face of windows and buttons
    clWindowText = 0x80000008u, // the desktop's colour for text in windows
};

// A plain colour's channels, 0..255 (meaningless for a system colour).
constexpr int Red(TColor color)
{
    return static_cast<int>(static_cast<uint32_t>(color) & 0xFFu);
}
constexpr int Green(TColor color)
{
    return static_cast<int>((static_cast<uint32_t>(color) >> 8) & 0xFFu);
}
constexpr int Blue(TColor color)
{
    return static_cast<int>((static_cast<uint32_t>(color) >> 16) & 0xFFu);
}
