#pragma once
// What the web page reads of the two windows and of the main window's model, as JSON
// text. The page builds its elements from the rows and moves texts, colours and gauge
// values between them and the model; every text, place, colour and rule comes from here.

#include "Color.h"
#include "Controls.h"
#include "FormModel.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// `text` as a JSON string, quotation marks included: the quotation mark, the backslash
// and the control characters escaped, every other byte as it is (UTF-8 passes through).
std::string JsonString(std::string_view text);

// A colour as CSS writes it: a plain colour as "rgb(R, G, B)", a system colour as the
// CSS system colour of the same use ("ButtonFace" for clBtnFace, "FieldText" for
// clWindowText, which is only ever a field's font colour).
std::string CssColor(TColor color);

// The rows in the order in which a view that appends each control to its parent gets
// the focusable ones in the document in tab order: the groups, then the controls that
// take no focus, each in creation order, then the focusable ones in tab order.
std::vector<const TControlRow*> DocumentOrder(std::span<const TControlRow> rows);

// Both windows, the main window first, named by their window names ("Form1", "Form2"): caption, place (the about
// window's relative to the main window's), outer size, the controls' extent and the
// controls in DocumentOrder(), each with its row's place, size, text, tab position,
// accessible name, options, colour and command ("Quit", "Calculate", "About", "Close" or
// null), and a wrapped label's lines (WrappedLines); the about window's memo holds the
// credits. Also
// the application title, the font's pixel size and text height, and the y of a group's
// frame line.
std::string LayoutJson(std::string_view applicationTitle);

// What changed in the model since the last call and the error boxes to show, both taken
// from it: {"changed": [...], "messages": [...]}. A field is {"name", "text", "color"},
// a gauge {"name", "value", "text"} (its value and the text it shows); each message is
// the box's text as the box shows it (ErrorBoxShownText).
std::string TakeUpdateJson(TFormModel& model);

// An update with no change and one error box, whose text is what the box shows of
// `message` (ErrorBoxShownText): for an error that escaped the model.
std::string ErrorUpdateJson(std::string_view message);

// Every field and gauge of the model as it stands, in the same form, with no message.
std::string StateJson(const TFormModel& model);

// Every field and gauge of the model as it stands and the error boxes to show, taken
// from it; the list of changed controls is emptied: after several events that the view
// did not make itself (an opened address's fields typed in).
std::string TakeStateJson(TFormModel& model);
