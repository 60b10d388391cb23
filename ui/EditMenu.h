#pragma once
// The context menu of the text controls (the entry fields and the about window's text):
// Qt's standard edit menu with its entries in French. Which entries it has, and what they
// do, is Qt's.

#include <QPoint>

class QMenu;

// Shows `menu`, a text control's standard context menu, at `globalPosition` and returns
// at once; the menu deletes itself once closed. Its standard edit actions (undo, redo,
// cut, copy, paste, delete, select all) get their French names; the shortcuts stay as
// they are.
void PopUpFrenchEditMenu(QMenu* menu, QPoint globalPosition);
