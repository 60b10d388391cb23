#pragma once
// The ids of the program's resources (win/Puissance.rc), shared by the resource script
// and the code that loads them.

// The application icon, several sizes in one.
#define IDI_PUISSANCE 1
// The window font, a subset of DejaVu Sans Condensed (TrueType), as raw data.
#define IDR_WINDOW_FONT 101
