#include "PageData.h"

#include "Credits.h"
#include "ErrorText.h"

#include <algorithm>
#include <cstdint>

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
        for (const std::string_view line : WrappedLines(row))
            json += (json.back() == '[' ? "" : ",") + JsonString(line);
        json += ']';
    }
    return json + "}";
}

std::string WindowJson(const TWindowRow& window, std::span<const TControlRow> rows, const std::string& memoText)
{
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
        json += ControlJson(*row, row->Kind == TControlKind::Memo ? &memoText : nullptr);
    }
    return json + "]}";
}

std::string FieldJson(const TFormModel& model, const TControlRow& row)
{
    return "{\"name\":" + JsonString(row.Name) + ",\"text\":" + JsonString(model.Text(row.Name))
           + ",\"color\":" + JsonString(CssColor(model.FontColor(row.Name))) + "}";
}

std::string GaugeJson(const TFormModel& model, const TControlRow& row)
{
    const int32_t value = model.Progress(static_cast<TElement>(row.Role.Index));
    return "{\"name\":" + JsonString(row.Name) + ",\"value\":" + Number(value)
           + ",\"text\":" + JsonString(GaugeText(value)) + "}";
}

// The field or gauge named `name` as it stands; empty for any other control.
std::string ControlStateJson(const TFormModel& model, std::string_view name)
{
    const TControlRow* row = FindControl(MainControls(), name);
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
        if (!json.empty())
            json += ',';
        json += control;
    }
    return json;
}

// An update: the changed controls' states, comma-separated, and the error boxes' texts.
std::string UpdateJson(const std::string& controls, const std::vector<std::string>& messages)
{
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
    json.reserve(text.size() + 2);
    json += '"';
    for (const char character : text) {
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

std::string CssColor(TColor color)
{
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

std::string LayoutJson(std::string_view applicationTitle)
{
    return "{\"applicationTitle\":" + JsonString(applicationTitle) + ",\"fontPixelSize\":" + Number(FontPixelSize)
           + ",\"textHeight\":" + Number(TextHeight) + ",\"groupFrameTop\":" + Number(GroupFrameTop(TextHeight))
           + ",\"windows\":{" + WindowJson(MainWindow, MainControls(), {}) + ","
           + WindowJson(AboutWindow, AboutControls(), CreditsText()) + "}}";
}

std::string TakeUpdateJson(TFormModel& model)
{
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
    std::vector<std::string_view> names;
    for (const TControlRow& row : MainControls())
        names.push_back(row.Name);
    return UpdateJson(ControlsJson(model, names), {});
}

std::string TakeStateJson(TFormModel& model)
{
    model.TakeChanged();
    std::vector<std::string_view> names;
    for (const TControlRow& row : MainControls())
        names.push_back(row.Name);
    return UpdateJson(ControlsJson(model, names), model.TakeMessages());
}
