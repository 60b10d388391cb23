#pragma once
// The bar gauge, a window class of its own ("PuissanceGauge"): a frame and a back of the
// gauge's colours, a bar of the row's colour filled to the percentage from the left
// (GaugeFilledWidth), and the percentage's text (GaugeText) centred and inverted over
// both, pixel by pixel, so that it reads over the bar and the back alike. Drawn in device
// pixels at any dpi: the frame is GaugeFrameWidth thick, the text in the window font
// without smoothing.

#include "Windows.h"

// Registers the class once; the name for CreateWindowExW.
const wchar_t* GaugeClassName();

// The bar's colour, and the percentage 0..100 (clamped); each repaints on a change.
void SetGaugeColor(HWND gauge, COLORREF color);
void SetGaugePercent(HWND gauge, int percent);
int GaugePercent(HWND gauge);
