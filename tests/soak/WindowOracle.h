#pragma once
// What the main window must show after one user step, worked out only from what it
// showed just before. The statistic-field rules and the "Calculer" handler are restated
// here as plain predictions, and so is what a line edit does with a key; integer text
// is read and the powers are computed with the core, as the window does, but the
// window's own rules never run here: they are what the soak test checks. Fields are
// known by their role in the window.

#include "Controls.h"
#include "ElementalPower.h"
#include "StatFields.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Orders roles for a map: by kind, then by statistic or element.
struct TRoleOrder {
    bool operator()(const TRole& a, const TRole& b) const
    {
        return a.Kind != b.Kind ? a.Kind < b.Kind : a.Index < b.Index;
    }
};

struct TWindowState {
    std::map<TRole, std::string, TRoleOrder> Texts; // every entry field's text, by role
    TPerElement<int> Gauges{};                      // Progress per gauge, window order
    bool operator==(const TWindowState&) const = default;
};

struct TExpectation {
    TWindowState State;
    std::vector<std::string> Boxes; // the error boxes' texts, in the order they open
};

// A key that edits a line edit's text: a character typed, or a paste of the clipboard.
enum class TKey : uint8_t { Character, Backspace, Delete, Paste };

struct TKeyPress {
    TKey Key;
    std::string Text; // the character typed, or the clipboard's text
};

// What an editable line edit holds after `key`, from the text it held: `start` is the
// caret's position when nothing is selected, or else where the `selected` characters
// begin. Positions count characters; the texts here are ASCII.
std::string PredictTyped(const std::string& before, int start, int selected, const TKeyPress& key);

// The user's edit turned `field`'s text into `text`, which differs from what it held.
TExpectation PredictUserChange(const TWindowState& before, TRole field, const std::string& text);

// A click on "Calculer".
TExpectation PredictCalculer(const TWindowState& before);
