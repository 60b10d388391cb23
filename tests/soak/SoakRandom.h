#pragma once
// What both soak runs share: their settings from the environment, the random choices
// they make, with the texts a user types or pastes, biased toward integers so that
// "Calculer" often gets through (the same seed gives the same choices), and the words of
// their failure reports.

#include "Controls.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

// A text in quotation marks, and a list of them in brackets, for a failure report.
inline std::string Quoted(const std::string& text)
{
    return '"' + text + '"';
}

inline std::string Listed(const std::vector<std::string>& texts)
{
    std::string list = "[";
    for (size_t i = 0; i < texts.size(); ++i)
        list += (i ? ", " : "") + Quoted(texts[i]);
    return list + "]";
}

// The last steps of a run, which a failure report replays.
class TRecentSteps {
public:
    void Add(const std::string& step)
    {
        FSteps.push_back(step);
        if (FSteps.size() > Count)
            FSteps.pop_front();
    }
    std::string Text() const
    {
        std::string text;
        for (const std::string& step : FSteps)
            text += step + "\n";
        return text;
    }

private:
    static constexpr size_t Count = 60;
    std::deque<std::string> FSteps;
};

// A step whose result differs from the prediction: thrown by the step, caught once by the
// run, which reports it with the steps that led there.
class TStepFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The environment variable `name` as a number; `fallback` when it is not set, or (with a
// note on the standard error) when it is no number.
uint64_t EnvironmentNumber(const char* name, uint64_t fallback);

class TSoakRandom {
public:
    void Seed(uint32_t seed) { FEngine.seed(seed); }
    std::mt19937& Engine() { return FEngine; }

    int Pick(int low, int high);
    bool Chance(int percent);

    // An integer as a field of `kind` might hold it, in one of the forms a field reads:
    // decimal, with a sign or leading blanks, hexadecimal; now and then beyond 32 bits.
    std::string IntegerText(TRoleKind kind);
    // `length` characters, digits weighing most, with signs, prefixes, letters and blanks.
    std::string Characters(int length);
    // What a user types into an emptied or selected field: nothing, an integer or a few
    // characters.
    std::string TypedText(TRoleKind kind);
    // What the clipboard holds when the user pastes.
    std::string PastedText(TRoleKind kind);

private:
    std::mt19937 FEngine;
};
