#pragma once
// What the main window must show after one user step, worked out only from what it
// showed just before. The statistic-field rules and the "Calculer" handler are restated
// here as plain predictions; integer text is read and the powers are computed with the
// core, as the window does, but the window's own rules never run here: they are what the
// soak test checks.

#include "ElementalPower.h"
#include "StatFields.h"

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

enum class TFieldKind : uint8_t { Pure, Boosted, Spell, Rank, Power };

class TForm1;

// The main window's entry fields by object name, as the window's own rows describe them;
// LearnFieldNames fills these from the window before the run.
extern std::vector<std::string> FieldNames;                                   // tab order
extern std::array<std::pair<std::string, std::string>, StatCount> StatPairs; // (pure, boosted), Force to Int
extern TPerElement<std::string> SpellFields;                                  // window order
extern TPerElement<std::string> PowerFields;
extern std::string RankField;
void LearnFieldNames(const TForm1& form);

struct TWindowState {
    std::map<std::string, std::string> Texts; // every entry field's text, by name
    TPerElement<int> Gauges{};                 // Progress per gauge, window order
    bool operator==(const TWindowState&) const = default;
};

struct TExpectation {
    TWindowState State;
    std::vector<std::string> Boxes; // the error boxes' texts, in the order they open
};

TFieldKind KindOf(const std::string& field);

bool IsIntegerText(const std::string& text);

// The user's edit turned `field`'s text into `text`, which differs from what it held.
TExpectation PredictUserChange(const TWindowState& before, const std::string& field, const std::string& text);

// A click on "Calculer".
TExpectation PredictCalculer(const TWindowState& before);
