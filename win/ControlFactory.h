#pragma once
// One control of either window made from its row (form/Controls.h), by its kind: a group
// box, a label, an entry field, a bar gauge, a push button or the read-only credits
// text, as a child of the window, with the row's accessible name. Every field selects
// its whole text on Ctrl+A, takes any length of text, and the multi-line one leaves Tab,
// Enter and Escape to the window's dialog navigation. Binding events and keeping the
// control are the window's business.

#include "Controls.h"
#include "Windows.h"

#include <span>
#include <string>

// The first control id; a row's control has this plus the row's index in its table.
inline constexpr int FirstControlId = 1000;

// `text` is the control's first text: the row's own, or what the window puts there.
HWND CreateControl(const TControlRow& row, const std::wstring& text, HWND parent, int id);

// The control's place in the window's client area at `dpi` (before scrolling): the row's
// place, plus its group's place for a control in a group. A label that is not Wrapped
// is as wide as its text in the font selected into `measure`, and keeps the row's
// right edge; a Wrapped one shows its 96-dpi lines whole in that font.
RECT ControlPlace(const TControlRow& row, std::span<const TControlRow> rows, UINT dpi, HDC measure);
