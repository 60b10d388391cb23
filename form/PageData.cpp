/*
 * Writes the rows of both windows and the model's current state as JSON, by appending to strings.
 * LayoutJson joins the fixed part: each window with its controls in DocumentOrder, the main
 * window's grids from GridPlaces, the colours and the opening state. For the live part,
 * ControlsJson looks names up in the main window's rows, reads their text, colour or value from
 * the model and passes the pieces to UpdateJson. Plain text goes through JsonString once, while
 * finished JSON pieces are joined as they are. The Take functions empty the model's lists, so a
 * change is reported once.
 */
#include "PageData.h"

#include "Credits.h"
#include "ErrorText.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace {

const char* KindName(TControlKind kind)
{
    switch (kind) {
    case TControlKind::GroupBox: return "GroupBox";
    case TControlKind::Label: return "Label";
    case TControlKind::Edit: return "Edit";
    case TControlKind::Gauge: return "Gauge";
    case TControlKind::Button: return "Button";
    case TControlKind::Memo: return "Memo";
    }
    // Reached only by a value outside the cases above; a new kind needs its own case, or the page
    // gets an empty kind.
    return "";
}

std::string Number(int value)
{
    return std::to_string(value);
}

std::string Boolean(bool value)
{
    return value ? "true" : "false";
}

const char* CommandName(TCommand command)
{
    switch (command) {
    case TCommand::Quit: return "Quit";
    case TCommand::Calculate: return "Calculate";
    case TCommand::About: return "About";
    case TCommand::Close: return "Close";
    case TCommand::None: break;
    }
    // None has no name, and the null lets OptionalString write JSON's null instead of a quoted
    // word.
    return nullptr;
}

// A JSON string, or JSON's null for no text.
std::string OptionalString(const char* text)
{
    return text ? JsonString(text) : "null";
}

// `text` replaces the row's own text when not null.
std::string ControlJson(const TControlRow& row, const std::string* text)
{
    // Texts are escaped here, numbers and booleans go in bare. An option is tested by masking its
    // bit, and a nonzero result becomes true.
    std::string json = "{\"name\":" + JsonString(row.Name) + ",\"kind\":" + JsonString(KindName(row.Kind))
                       + ",\"parent\":" + OptionalString(ParentName(row.Parent)) + ",\"left\":" + Number(row.Left)
                       + ",\"top\":" + Number(row.Top) + ",\"width\":" + Number(row.Width) + ",\"height\":"
                       + Number(row.Height) + ",\"text\":" + JsonString(text ? *text : row.Text) + ",\"tabPosition\":"
                       + Number(row.TabPosition) + ",\"accessibleName\":" + OptionalString(row.AccessibleName)
                       + ",\"readOnly\":" + Boolean(row.Options & ReadOnly) + ",\"wrapped\":"
                       + Boolean(row.Options & Wrapped) + ",\"command\":" + OptionalString(CommandName(row.Command));
    if (row.Kind == TControlKind::Gauge)
        json += ",\"color\":" + JsonString(CssColor(row.Color));
    if (row.Options & Wrapped) {
        json += ",\"lines\":[";
        for (const std::string_view line : WrappedLines(row)) {
            // The last character tells whether a line came before: it is "[" just after the
            // opening, and a closing quotation mark after any line, even one whose own text ends
            // in "[".
            if (json.back() != '[')
                json += ',';
            json += JsonString(line);
        }
        json += ']';
    }
    return json + "}";
}

const char* ColumnName(TGridColumn column)
{
    switch (column) {
    case TGridColumn::Labels: return "labels";
    case TGridColumn::Field: return "field";
    case TGridColumn::Fill: return "fill";
    }
    return "";
}

// ,"controlsWidth":551,"grid":{"GroupBox1":{"columns":[...],"cells":{"Label6":[1,2,3],...}},...}
std::string OneColumnJson(const TWindowRow& window, std::span<const TControlRow> rows)
{
    // Starts with a comma because the piece is appended inside the window's object, after its
    // "controls" array; it is not a complete JSON value by itself.
    std::string json = ",\"controlsWidth\":" + Number(ControlsWidth(window, rows)) + ",\"grid\":{";
    for (const TGroupGrid& grid : GridPlaces(rows)) {
        if (json.back() != '{')
            json += ',';
        json += JsonString(grid.Group->Name) + ":{\"columns\":[";
        for (size_t k = 0; k < grid.Columns.size(); ++k) {
            if (k > 0)
                json += ',';
            json += JsonString(ColumnName(grid.Columns[k]));
        }
        json += "],\"cells\":{";
        for (size_t k = 0; k < grid.Cells.size(); ++k) {
            const TGridCell& cell = grid.Cells[k];
            if (k > 0)
                json += ',';
            json += JsonString(cell.Row->Name) + ":[" + Number(cell.Line) + "," + Number(cell.FirstColumn) + ","
                    + Number(cell.EndColumn) + "]";
        }
        json += "}}";
    }
    return json + "}";
}

std::string WindowJson(const TWindowRow& window, std::span<const TControlRow> rows, const std::string& memoText,
                       bool oneColumn)
{
    // Gives a "name":{...} member rather than an object, so the caller supplies the braces around
    // the windows. Places are taken relative to the main window, which itself therefore gets 0, 0.
    std::string json = JsonString(window.Name) + ":{\"caption\":" + JsonString(window.Caption)
                       + ",\"left\":" + Number(window.Left - MainWindow.Left)
                       + ",\"top\":" + Number(window.Top - MainWindow.Top) + ",\"width\":" + Number(window.Width)
                       + ",\"height\":" + Number(window.Height) + ",\"extentRight\":" + Number(window.ExtentRight)
                       + ",\"extentBottom\":" + Number(window.ExtentBottom) + ",\"controls\":[";
    bool first = true;
    for (const TControlRow* row : DocumentOrder(rows)) {
        if (!first)
            json += ',';
        first = false;
        // A memo's text comes from the caller; the null for every other kind makes ControlJson use
        // the row's own text.
        json += ControlJson(*row, row->Kind == TControlKind::Memo ? &memoText : nullptr);
    }
    json += ']';
    if (oneColumn)
        json += OneColumnJson(window, rows);
    return json + "}";
}

std::string FieldJson(const TFormModel& model, const TControlRow& row)
{
    return "{\"name\":" + JsonString(row.Name) + ",\"text\":" + JsonString(model.Text(row.Name))
           + ",\"color\":" + JsonString(ColorName(model.FontColor(row.Name))) + "}";
}

std::string GaugeJson(const TFormModel& model, const TControlRow& row)
{
    // The role's index is read as an element here, which holds for gauge rows only;
    // ControlStateJson checks the kind before calling.
    const int32_t value = model.Progress(static_cast<TElement>(row.Role.Index));
    return "{\"name\":" + JsonString(row.Name) + ",\"value\":" + Number(value)
           + ",\"text\":" + JsonString(GaugeText(value)) + "}";
}

// The field or gauge named `name` as it stands; empty for any other control.
std::string ControlStateJson(const TFormModel& model, std::string_view name)
{
    const TControlRow* row = FindControl(MainControls(), name);
    // An unknown name gives an empty text, as a label or button does below. A real state starts
    // with "{", so ControlsJson can take empty as "skip this name".
    if (!row)
        return {};
    if (row->Kind == TControlKind::Edit)
        return FieldJson(model, *row);
    if (row->Kind == TControlKind::Gauge)
        return GaugeJson(model, *row);
    return {};
}

// The controls' states, comma-separated, for the names that are fields or gauges.
template <class TNames>
std::string ControlsJson(const TFormModel& model, const TNames& names)
{
    std::string json;
    for (const auto& name : names) {
        const std::string control = ControlStateJson(model, name);
        if (control.empty())
            continue;
        // The comma depends on what has been written, not on the position in the list, because
        // names can be skipped: for Label1, Edit1, Gauge1 the label adds nothing and a single
        // comma stands between the other two.
        if (!json.empty())
            json += ',';
        json += control;
    }
    return json;
}

// An update: the changed controls' states, comma-separated, and the error boxes' texts.
std::string UpdateJson(const std::string& controls, const std::vector<std::string>& messages)
{
    // The controls are already JSON and go in unchanged, while the messages are plain text and are
    // escaped below. Both arrays are present even when empty.
    std::string json = "{\"changed\":[" + controls + "],\"messages\":[";
    for (size_t k = 0; k < messages.size(); ++k) {
        if (k > 0)
            json += ',';
        json += JsonString(messages[k]);
    }
    return json + "]}";
}

} // namespace

std::string JsonString(std::string_view text)
{
    std::string json;
    // Room for the text and its two quotation marks; escapes take more, and the string then grows
    // by itself.
    json.reserve(text.size() + 2);
    json += '"';
    for (const char character : text) {
        // Where char is signed, the bytes of an accented letter are negative and would pass the
        // test below 0x20. As unsigned values they are 0x80 or more, so UTF-8 goes through whole.
        const auto byte = static_cast<unsigned char>(character);
        switch (character) {
        case '"': json += "\\\""; break;
        case '\\': json += "\\\\"; break;
        case '\n': json += "\\n"; break;
        case '\r': json += "\\r"; break;
        case '\t': json += "\\t"; break;
        default:
            if (byte < 0x20) {
                // \u00XX by hand: the page's module carries no printf for one escape.
                constexpr char Hex[] = "0123456789abcdef";
                json += "\\u00";
                json += Hex[byte >> 4];
                json += Hex[byte & 0xF];
            } else {
                json += character;
            }
        }
    }
    json += '"';
    return json;
}

// Every named colour, for the layout's table of them.
constexpr TColor NamedColors[] = {clBlack, clGreen, clRed, clBlue, clYellow, clBtnFace, clWindowText};

std::string_view ColorName(TColor color)
{
    switch (color) {
    case clBlack: return "clBlack";
    case clWhite: return "clWhite";
    case clGreen: return "clGreen";
    case clRed: return "clRed";
    case clBlue: return "clBlue";
    case clYellow: return "clYellow";
    case clBtnFace: return "clBtnFace";
    case clWindowText: return "clWindowText";
    }
    // A colour without a name gives an empty text, which FieldJson would write as an empty
    // "color".
    return "";
}

std::string CssColor(TColor color)
{
    // The two system colours return before the split into red, green and blue below, so the
    // browser chooses their actual shade.
    switch (color) {
    case clBtnFace: return "ButtonFace";
    case clWindowText: return "FieldText";
    default: break;
    }
    return "rgb(" + std::to_string(Red(color)) + ", " + std::to_string(Green(color)) + ", "
           + std::to_string(Blue(color)) + ")";
}

std::vector<const TControlRow*> DocumentOrder(std::span<const TControlRow> rows)
{
    // Three passes, groups first, so that a parent's element exists before its children are
    // appended. A TabPosition of 0 marks a row that takes no focus; the rest are left to TabOrder,
    // and a row accepted by both would appear twice.
    std::vector<const TControlRow*> order;
    for (const TControlRow& row : rows) {
        if (row.Kind == TControlKind::GroupBox)
            order.push_back(&row);
    }
    for (const TControlRow& row : rows) {
        if (row.Kind != TControlKind::GroupBox && row.TabPosition == 0)
            order.push_back(&row);
    }
    for (const TControlRow* row : TabOrder(rows))
        order.push_back(row);
    return order;
}

std::vector<TGroupGrid> GridPlaces(std::span<const TControlRow> rows)
{
    // The grids and cells hold pointers into `rows`, not copies, so the rows must outlive the
    // result.
    std::vector<TGroupGrid> grids;
    for (const TControlRow& group : rows) {
        if (group.Kind != TControlKind::GroupBox)
            continue;
        std::vector<const TControlRow*> children;
        for (const TControlRow& row : rows) {
            // Children are matched by the parent's name; a row whose parent has no name belongs to
            // no group.
            const char* parent = ParentName(row.Parent);
            if (parent && std::string_view(parent) == group.Name)
                children.push_back(&row);
        }

        // Lines, from the top: a control whose middle lies above the line's bottom joins it.
        const auto middle = [](const TControlRow* row) { return 2 * row->Top + row->Height; }; // twice, in whole pixels
        std::vector<const TControlRow*> byMiddle = children;
        // The line pass below needs the middles in ascending order. The stable sort keeps controls
        // with equal middles in the rows' order.
        std::stable_sort(byMiddle.begin(), byMiddle.end(),
                         [&](const TControlRow* a, const TControlRow* b) { return middle(a) < middle(b); });
        std::map<const TControlRow*, int> lineOf;
        int lines = 0;
        int lineBottom = 0;
        for (const TControlRow* row : byMiddle) {
            if (lines == 0 || middle(row) >= 2 * lineBottom) {
                ++lines;
                lineBottom = row->Top + row->Height;
            } else {
                lineBottom = std::max(lineBottom, row->Top + row->Height);
            }
            lineOf[row] = lines;
        }

        // Columns, from the left, of the controls but the wrapped labels: a control that
        // starts before the column's right edge joins it.
        std::vector<const TControlRow*> byLeft;
        // Wrapped labels are left out because a wide one would overlap several columns and merge
        // them into one; they get their span at the end.
        for (const TControlRow* row : children)
            if (!(row->Options & Wrapped))
                byLeft.push_back(row);
        std::stable_sort(byLeft.begin(), byLeft.end(),
                         [](const TControlRow* a, const TControlRow* b) { return a->Left < b->Left; });
        std::map<const TControlRow*, int> columnOf;
        std::vector<std::vector<const TControlRow*>> columns;
        int columnRight = 0;
        for (const TControlRow* row : byLeft) {
            // Overlap is carried along the column: spans 10 to 50 and 45 to 105 share one, and a
            // control starting at 100 joins too, though it misses the first. One starting exactly
            // at 105 opens the next column.
            if (columns.empty() || row->Left >= columnRight) {
                columns.emplace_back();
                columnRight = row->Left + row->Width;
            } else {
                columnRight = std::max(columnRight, row->Left + row->Width);
            }
            columns.back().push_back(row);
            // Taken after the column is added, so the numbers start from 1, as the grid's lines
            // do.
            columnOf[row] = static_cast<int>(columns.size());
        }

        TGroupGrid grid{&group, {}, {}};
        for (const auto& column : columns) {
            const auto has = [&](TControlKind kind) {
                return std::any_of(column.begin(), column.end(),
                                   [kind](const TControlRow* row) { return row->Kind == kind; });
            };
            const bool labelsOnly = std::all_of(
                column.begin(), column.end(), [](const TControlRow* row) { return row->Kind == TControlKind::Label; });
            // A gauge decides first, whatever else the column holds; a column of labels alone
            // comes next, and any other mix counts as a field column. No column is empty, since
            // each is created together with its first control.
            grid.Columns.push_back(has(TControlKind::Gauge) ? TGridColumn::Fill
                                   : labelsOnly             ? TGridColumn::Labels
                                                            : TGridColumn::Field);
        }
        const int end = static_cast<int>(columns.size()) + 1;
        for (const TControlRow* row : children) {
            if (!(row->Options & Wrapped)) {
                grid.Cells.push_back({row, lineOf[row], columnOf[row], columnOf[row] + 1});
                continue;
            }
            // The span stops at the smallest column used by an unwrapped control on the same line.
            // With three columns and a field in the third, the label's cell is 1 to 3, covering
            // two columns; alone on its line it is 1 to 4, covering all.
            int next = end;
            for (const TControlRow* other : children)
                if (lineOf[other] == lineOf[row] && !(other->Options & Wrapped))
                    next = std::min(next, columnOf[other]);
            grid.Cells.push_back({row, lineOf[row], 1, next});
        }
        grids.push_back(std::move(grid));
    }
    return grids;
}

int ControlsWidth(const TWindowRow& window, std::span<const TControlRow> rows)
{
    // Starting from the extent gives a width of 0 when no control lies directly in the client
    // area. With the extent at 560 and the leftmost control at 9 the width is 551.
    int left = window.ExtentRight;
    for (const TControlRow& row : rows)
        if (row.Parent == TParent::ClientArea)
            left = std::min(left, row.Left);
    return window.ExtentRight - left;
}

namespace {

std::string ColorsJson()
{
    std::string json = "{";
    for (const TColor color : NamedColors) {
        // A length of 1 means that only the opening brace is there, so the first colour gets no
        // comma.
        if (json.size() > 1)
            json += ',';
        json += JsonString(ColorName(color)) + ":" + JsonString(CssColor(color));
    }
    return json + "}";
}

} // namespace

std::string LayoutJson(std::string_view applicationTitle)
{
    // The separators and the opening text go into the string being built, never a short
    // literal added in front of a temporary: where GCC 12 inlines
    // operator+(const char*, std::string&&) at -O3 it warns, wrongly, of an overlapping
    // copy (-Wrestrict).
    std::string json = "{\"applicationTitle\":";
    // The main window passes an empty memo text and asks for the one-column data; the about window
    // passes the credits and gets neither "controlsWidth" nor "grid".
    json += JsonString(applicationTitle) + ",\"fontPixelSize\":" + Number(FontPixelSize)
            + ",\"textHeight\":" + Number(TextHeight) + ",\"groupFrameTop\":" + Number(GroupFrameTop(TextHeight))
            + ",\"colors\":" + ColorsJson() + ",\"windows\":{" + WindowJson(MainWindow, MainControls(), {}, true) + ","
            + WindowJson(AboutWindow, AboutControls(), CreditsText(), false) + "},\"opening\":" + OpeningJson() + "}";
    return json;
}

std::string OpeningJson()
{
    TFormModel model;
    // Must be built before Activate, which changes the fields; kept in a variable because the
    // operands of one "+" expression have no fixed order. The model has no error report, so a
    // message raised by the activation is kept and ends up in the update.
    const std::string created = StateJson(model);
    model.Activate();
    return "[" + created + "," + TakeUpdateJson(model) + "]";
}

std::string TakeUpdateJson(TFormModel& model)
{
    // The list gives names only, and the states are read from the model afterwards: a field
    // changed twice since the last call appears once, with its latest text.
    const std::vector<std::string> changed = model.TakeChanged();
    const std::vector<std::string> messages = model.TakeMessages();
    return UpdateJson(ControlsJson(model, changed), messages);
}

std::string ErrorUpdateJson(std::string_view message)
{
    return UpdateJson({}, {ErrorBoxShownText(message)});
}

std::string StateJson(const TFormModel& model)
{
    // The views borrow the names stored in the rows. Labels and buttons are listed as well and
    // drop out in ControlsJson. The model is const here, so its list of changes stays for the next
    // TakeUpdateJson.
    std::vector<std::string_view> names;
    for (const TControlRow& row : MainControls())
        names.push_back(row.Name);
    return UpdateJson(ControlsJson(model, names), {});
}

std::string TakeStateJson(TFormModel& model)
{
    // The result is dropped on purpose: the full state below covers those changes, and leaving
    // them in the list would send them again with the next update.
    model.TakeChanged();
    std::vector<std::string_view> names;
    for (const TControlRow& row : MainControls())
        names.push_back(row.Name);
    return UpdateJson(ControlsJson(model, names), model.TakeMessages());
}
