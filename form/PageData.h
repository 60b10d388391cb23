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

// A named colour's name as the program names it: "clGreen", "clWindowText".
std::string_view ColorName(TColor color);

// The rows in the order in which a view that appends each control to its parent gets
// the focusable ones in the document in tab order: the groups, then the controls that
// take no focus, each in creation order, then the focusable ones in tab order.
std::vector<const TControlRow*> DocumentOrder(std::span<const TControlRow> rows);

// The one-column layout of the page (narrow views and touch screens): the groups one
// under the other, each a grid. In a group the controls that share a line in the window
// (their middles within the line's controls' height) share a line of its grid, and the
// controls that are not wrapped labels and whose spans across overlap share a column; a
// wrapped label spans the columns before its line's next control, or all of them.
enum class TGridColumn : uint8_t {
    Labels, // labels only: as wide as the longest
    Field,  // a field's width
    Fill,   // holds a gauge: the rest of the group's width
};

// A control's cell: its grid line and its columns, First to before End (grid lines
// numbered from 1, as CSS numbers them).
struct TGridCell {
    const TControlRow* Row;
    int Line;
    int FirstColumn, EndColumn;
};

struct TGroupGrid {
    const TControlRow* Group;
    std::vector<TGridColumn> Columns;
    std::vector<TGridCell> Cells; // the group's controls, in the rows' order
};

// The grids of the groups of `rows`, in the rows' order.
std::vector<TGroupGrid> GridPlaces(std::span<const TControlRow> rows);

// The width of a window's controls side by side: from the leftmost control of the client
// area to the extent. The page takes the one-column layout in a narrower view.
int ControlsWidth(const TWindowRow& window, std::span<const TControlRow> rows);

// What the page and the scripts that drive the views read of the windows (controls.json):
// both windows, the main window first, named by their window names ("Form1", "Form2"):
// caption, place (the about window's relative to the main window's), outer size, the
// controls' extent and the controls in DocumentOrder(), each with its row's place, size,
// text, tab position, accessible name, options, colour and command ("Quit", "Calculate",
// "About", "Close" or null), and a wrapped label's lines (WrappedLines); the about
// window's memo holds the credits; the main window's also its ControlsWidth()
// ("controlsWidth") and its groups' GridPlaces() ("grid": per group, its columns,
// "labels", "field" or "fill", and its controls' cells, [line, first column, end
// column]). Also every named colour's CssColor() by its ColorName() ("colors"), in which
// a field's colour is named; the main window's opening state (OpeningJson(),
// "opening"); the application title, the font's pixel size and text height, and the y
// of a group's frame line.
std::string LayoutJson(std::string_view applicationTitle);

// What the main window shows as it opens, which the page draws before its own module is
// ready: [the state of a new model (StateJson), the update of its first activation
// (TakeUpdateJson after Activate)].
std::string OpeningJson();

// What changed in the model since the last call and the error boxes to show, both taken
// from it: {"changed": [...], "messages": [...]}. A field is {"name", "text", "color"}
// (its font colour's ColorName(), which the page maps to a colour of its scheme),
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
