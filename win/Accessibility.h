#pragma once
// What assistive technologies read of a control that no label names: its accessible
// name, and for a gauge its role (a progress bar) and value, annotated on the window
// directly (IAccPropServices). Nothing happens where the service is missing.
//
// The annotations are kept until an assistive technology first asks one of the
// program's windows for its accessible object (WM_GETOBJECT, before the system's own
// answer), and made then: a run that none asks for starts neither COM nor the service.

#include "Windows.h"

#include <string_view>

// Both take UTF-8.
void SetAccessibleName(HWND control, std::string_view name);
void SetAccessibleValue(HWND control, std::string_view value);
// The control is a progress bar.
void SetProgressBarRole(HWND control);
// An assistive technology asked a window for its accessible object: starts COM and the
// service on this thread and makes the annotations kept so far; later ones are made at
// once. Every window of the program calls it on WM_GETOBJECT.
void AccessibilityAsked();
// Lets the service and COM go, and forgets the annotations.
void ReleaseAccessibility();
