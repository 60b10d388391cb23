#pragma once
// The two windows as data: every control of the main window and of the about window as
// one row (kind, parent, place, size, text, tab position, accessible name, role,
// options, colour), and each window's caption, place, outer size and controls' extent.
// Standard C++ only: the desktop window (ui/) and the web page (web/) both build their
// controls from these rows, so a move or a rename here reaches both. What a view does
// with a row (widgets, elements, event bindings) is the view's own business.
//
// Places and sizes are pixels for 96 pixels per inch and a window font whose text is 13
// pixels high. Groups and buttons are placed in the client area, the other controls in
// their group.

#include "Color.h"
#include "ElementalPower.h"
#include "StatFields.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class TControlKind : uint8_t { GroupBox, Label, Edit, Gauge, Button, Memo };

enum class TParent : uint8_t { ClientArea, GroupBox1, GroupBox3, GroupBox4 };

// What a control stands for: a statistic field (pure or boosted), an element's spell
// field, power field or gauge, or the rank field. Labels, groups and buttons have none.
enum class TRoleKind : uint8_t { None, Pure, Boosted, Spell, Power, Gauge, Rank };

struct TRole {
    TRoleKind Kind = TRoleKind::None;
    uint8_t Index = 0; // the statistic for Pure and Boosted, the element for Spell, Power and Gauge
    bool operator==(const TRole&) const = default;
};

constexpr TRole PureRole(TStat stat)
{
    return {TRoleKind::Pure, static_cast<uint8_t>(stat)};
}
constexpr TRole BoostedRole(TStat stat)
{
    return {TRoleKind::Boosted, static_cast<uint8_t>(stat)};
}
constexpr TRole SpellRole(TElement element)
{
    return {TRoleKind::Spell, static_cast<uint8_t>(element)};
}
constexpr TRole PowerRole(TElement element)
{
    return {TRoleKind::Power, static_cast<uint8_t>(element)};
}
constexpr TRole GaugeRole(TElement element)
{
    return {TRoleKind::Gauge, static_cast<uint8_t>(element)};
}
constexpr TRole RankRole()
{
    return {TRoleKind::Rank, 0};
}

// A result of "Calculer" (the rank, a power): a field that shows its first characters
// when its text is wider than it, as one reads a number.
constexpr bool IsResult(TRole role)
{
    return role.Kind == TRoleKind::Rank || role.Kind == TRoleKind::Power;
}

// What pressing a button does; every view binds a button by its command, not by its name.
enum class TCommand : uint8_t {
    None,
    Quit,      // ends the program (the main window's "Quitter")
    Calculate, // runs "Calculer"
    About,     // shows the about window
    Close,     // closes the about window
};

enum TOption : uint8_t {
    NoOption = 0,
    ReadOnly = 1, // a field the user cannot type into (it still takes the focus)
    Wrapped = 2,  // a label of fixed size, its text centred and wrapped at word boundaries
};

// One control. A label's size follows its text: its row gives the width the text takes
// in the layout's 13-pixel font, and the label keeps the right edge Left + Width, so
// that it stays against its field whatever the font measures (not a Wrapped label).
struct TControlRow {
    const char* Name; // the control's name: "Edit1", "Gauge7", "Button2"...
    TControlKind Kind;
    TParent Parent;
    int Left, Top, Width, Height;
    const char* Text;           // caption, or a field's first text (UTF-8)
    int TabPosition;            // 1 for the first control Tab reaches; 0 for none
    const char* AccessibleName; // nullptr: the caption names it
    TRole Role;
    uint8_t Options = NoOption;
    TColor Color = clBlack;            // a gauge's bar
    TCommand Command = TCommand::None; // a button's
};

struct TWindowRow {
    const char* Name;    // "Form1", "Form2"
    const char* Caption; // UTF-8
    int Left, Top;       // on the screen
    int Width, Height;   // outer size, frame and title bar included
    // The controls reach x = ExtentRight and y = ExtentBottom in the client area: a
    // client area that large shows them all; a smaller one scrolls.
    int ExtentRight, ExtentBottom;
};

// The window font: 11 pixels of FontFace, whose text is 13 pixels high. The layout's
// places and sizes were measured with it; in it, the longest caption (LongestCaption())
// is LongestCaptionWidth pixels wide, against which a substitute face is narrowed.
inline constexpr char FontFace[] = "DejaVu Sans Condensed";
inline constexpr int FontPixelSize = 11;
inline constexpr int TextHeight = 13;
inline constexpr int LongestCaptionWidth = 179;

// The y of a group's frame line for a window font whose text is `textHeight` pixels high:
// half the text height, less one (5 for a 13-pixel text).
constexpr int GroupFrameTop(int textHeight)
{
    return textHeight / 2 - 1;
}

// A Wrapped label's text as the lines it shows: as many lines as its height holds at
// TextHeight each, broken at blanks so that its longest line is as short as the words
// allow (counted in characters), each line without blanks at its ends. The desktop
// windows wrap the label to its row's width in the window font and break it at these
// blanks too ("Rang de puissance" / "magique brute :"); the page is given the lines
// rather than left to wrap the text itself, since a browser's text in the same font can
// come out a few pixels wider and take a line more. A single word that is longer than
// the others is a line of its own.
std::vector<std::string_view> WrappedLines(const TControlRow& row);

// The text a gauge shows for a percentage: "91%".
std::string GaugeText(int percent);

// A gauge is a frame of GaugeFrameColor around a back of GaugeBackColor, whatever the
// desktop's scheme, with a bar of its row's colour over the back from the left.
inline constexpr TColor GaugeFrameColor = clBlack;
inline constexpr TColor GaugeBackColor = clWhite;

// The width in whole pixels of the bar inside a frame whose inside is innerWidth pixels
// wide, for a percentage of 0..100 (values outside are taken as the nearest bound):
// the widest bar that does not exceed the percentage; 0 for an inside of no width.
int GaugeFilledWidth(int innerWidth, int percent);

// The frame's thickness in device pixels on a screen of `scale` device pixels per pixel
// (a dpi over 96): the scale rounded to the nearest whole number, a half upwards, and
// never less than 1.
int GaugeFrameWidth(double scale);

// The longest caption of the two windows (in bytes of UTF-8): the one that needs the
// widest place in any font, against which a substitute face is narrowed.
std::string_view LongestCaption();

extern const TWindowRow MainWindow;
extern const TWindowRow AboutWindow;

// In creation order: every group before its children.
std::span<const TControlRow> MainControls();
std::span<const TControlRow> AboutControls();

// The name of the group a control sits in ("GroupBox1"...), or nullptr for the client area.
const char* ParentName(TParent parent);

// The row named `name`, or nullptr.
const TControlRow* FindControl(std::span<const TControlRow> rows, std::string_view name);
// The row with `role` (of a kind other than None), or nullptr.
const TControlRow* FindControl(std::span<const TControlRow> rows, TRole role);
// The rows that Tab reaches, in tab order (Shift+Tab walks them backwards).
std::vector<const TControlRow*> TabOrder(std::span<const TControlRow> rows);
// The control that takes the focus when its window first shows: the first that Tab
// reaches; nullptr if no row takes the focus.
const TControlRow* FirstFocus(std::span<const TControlRow> rows);
