#pragma once
// What assistive technologies read of a control that no label names: its accessible
// name, and for a gauge its role (a progress bar) and value, annotated on the window
// directly (IAccPropServices). Nothing happens where the service is missing.

#include "Windows.h"

#include <string_view>

// Both take UTF-8.
void SetAccessibleName(HWND control, std::string_view name);
void SetAccessibleValue(HWND control, std::string_view value);
// The control is a progress bar.
void SetProgressBarRole(HWND control);
// Lets the service go, before COM ends.
void ReleaseAccessibility();
