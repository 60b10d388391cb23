#include "WindowOracle.h"

#include "FieldText.h"
#include "IntegerText.h"
#include "WorkedExample.h"

namespace {

constexpr const char* InvalidOpBox = "Opération en virgule flottante incorrecte.";
constexpr const char* ZeroDivideBox = "Division par zéro en virgule flottante.";

} // namespace

std::string PredictTyped(const std::string& before, int start, int selected, const TKeyPress& key)
{
    const auto at = static_cast<size_t>(start);
    const auto length = static_cast<size_t>(selected);
    std::string typed = before;
    switch (key.Key) {
    case TKey::Character:
    case TKey::Paste: typed.replace(at, length, key.Text); break;
    case TKey::Backspace:
        // The selection, or else the character before the caret.
        if (length > 0)
            typed.erase(at, length);
        else if (at > 0)
            typed.erase(at - 1, 1);
        break;
    case TKey::Delete:
        // The selection, or else the character after the caret.
        if (length > 0)
            typed.erase(at, length);
        else if (at < typed.size())
            typed.erase(at, 1);
        break;
    }
    return typed;
}

TExpectation PredictUserChange(const TWindowState& before, TRole field, const std::string& text)
{
    TExpectation expected{before, {}};
    auto& texts = expected.State.Texts;

    switch (field.Kind) {
    case TRoleKind::Pure: {
        const TRole boosted{TRoleKind::Boosted, field.Index};
        if (text.empty()) {
            // Emptied: both fields show "0", and "0" is always fine.
            texts[field] = "0";
            texts[boosted] = "0";
            break;
        }
        const bool boostedDiffered = texts.at(boosted) != text;
        texts[field] = text;
        texts[boosted] = text;
        if (!IsIntegerText(text)) {
            // The boosted field's own rule complains first, if its text changed at all;
            // then the pure rule complains about the same text.
            if (boostedDiffered)
                expected.Boxes.push_back(NotIntegerBoxText(text));
            expected.Boxes.push_back(NotIntegerBoxText(text));
        }
        break;
    }
    case TRoleKind::Boosted: {
        const std::string& pure = texts.at(TRole{TRoleKind::Pure, field.Index});
        if (text.empty()) {
            // Emptied: "0", then the rule runs nested on "0" and again outside it, and
            // each run reads the pure value.
            texts[field] = "0";
            if (!IsIntegerText(pure)) {
                expected.Boxes.push_back(NotIntegerBoxText(pure));
                expected.Boxes.push_back(NotIntegerBoxText(pure));
            }
            break;
        }
        texts[field] = text;
        if (!IsIntegerText(text))
            expected.Boxes.push_back(NotIntegerBoxText(text));
        else if (!IsIntegerText(pure))
            expected.Boxes.push_back(NotIntegerBoxText(pure));
        break;
    }
    case TRoleKind::Spell:
    case TRoleKind::Power:
        texts[field] = text; // plain fields: no rule
        break;
    case TRoleKind::Rank:
    case TRoleKind::Gauge:
    case TRoleKind::None: break; // read-only, or no entry field: the user cannot change it
    }
    return expected;
}

TExpectation PredictCalculer(const TWindowState& before)
{
    TExpectation expected{before, {}};
    auto& texts = expected.State.Texts;

    // The boosted Sag and Int first; an error there writes nothing.
    const std::string& sag = texts.at(BoostedRole(TStat::Sag));
    const std::string& intelligence = texts.at(BoostedRole(TStat::Int));
    for (const std::string* text : {&sag, &intelligence}) {
        if (!IsIntegerText(*text)) {
            expected.Boxes.push_back(NotIntegerBoxText(*text));
            return expected;
        }
    }
    TPowerInput input;
    input.BoostedSag = FieldTextToInt(sag);
    input.BoostedInt = FieldTextToInt(intelligence);
    texts[RankRole()] = std::to_string(ComputeRank(input.BoostedSag, input.BoostedInt));

    // Then the spells, in the order "Calculer" reads them: the first field without an
    // integer in this order is the one its box quotes; the rank stays written.
    for (const TElement element : ReadingOrder) {
        const std::string& text = texts.at(SpellRole(element));
        if (!IsIntegerText(text)) {
            expected.Boxes.push_back(NotIntegerBoxText(text));
            return expected;
        }
        input.SpellPower[Index(element)] = FieldTextToInt(text);
    }

    // The gauges in window order up to a failing element, then the power fields.
    const TPowerResult result = ComputePower(input);
    for (size_t element = 0; element < ElementCount; ++element) {
        if (result.Failure != TFailure::None && Index(result.FailedAt) == element) {
            expected.Boxes.push_back(result.Failure == TFailure::InvalidOp ? InvalidOpBox : ZeroDivideBox);
            return expected;
        }
        expected.State.Gauges[element] = result.GaugePosition[element];
    }
    for (const TElement element : AllElements)
        texts[PowerRole(element)] = std::to_string(result.ShownPower[Index(element)]);
    return expected;
}
