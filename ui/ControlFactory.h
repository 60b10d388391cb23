#pragma once
// One control of either window made from its row (form/Controls.h), by its kind: a framed
// group, a label, an entry field, a bar gauge, a push button or the read-only credits
// text. The control is placed, named and given its row's accessible name; binding its
// events and keeping it is the window's business.

#include "Controls.h"

#include <QString>

class QWidget;

// `text` is the control's first text: the row's own, or what the window puts there (the
// credits, for the about window's memo); an entry field shows its model's instead, once
// bound (TEdit::Bind). A label that is not Wrapped is sized to its text in `parent`'s
// font and keeps the row's right edge.
QWidget* CreateControl(const TControlRow& row, const QString& text, QWidget* parent);
