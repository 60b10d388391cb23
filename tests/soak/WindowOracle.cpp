#include "WindowOracle.h"

#include "Errors.h"
#include "Edit.h"
#include "FieldText.h"
#include "Unit1.h"
#include "WorkedExample.h"

#include <algorithm>
#include <stdexcept>

std::vector<std::string> FieldNames;
std::array<std::pair<std::string, std::string>, StatCount> StatPairs;
TPerElement<std::string> SpellFields;
TPerElement<std::string> PowerFields;
std::string RankField;

void LearnFieldNames(const TForm1& form)
{
    FieldNames.clear();
    for (const TEdit* field : form.Fields()) {
        const std::string name = field->objectName().toStdString();
        FieldNames.push_back(name);
        const TRole role = form.RoleOf(field);
        switch (role.Kind) {
        case TRoleKind::Pure: StatPairs[role.Index].first = name; break;
        case TRoleKind::Boosted: StatPairs[role.Index].second = name; break;
        case TRoleKind::Spell: SpellFields[role.Index] = name; break;
        case TRoleKind::Power: PowerFields[role.Index] = name; break;
        case TRoleKind::Rank: RankField = name; break;
        case TRoleKind::Gauge:
        case TRoleKind::None: break;
        }
    }
}

namespace {

constexpr const char* InvalidOpBox = "Opération en virgule flottante incorrecte.";
constexpr const char* ZeroDivideBox = "Division par zéro en virgule flottante.";

} // namespace

TFieldKind KindOf(const std::string& field)
{
    for (const auto& [pure, boosted] : StatPairs) {
        if (field == pure)
            return TFieldKind::Pure;
        if (field == boosted)
            return TFieldKind::Boosted;
    }
    if (field == RankField)
        return TFieldKind::Rank;
    if (std::find(SpellFields.begin(), SpellFields.end(), field) != SpellFields.end())
        return TFieldKind::Spell;
    if (std::find(PowerFields.begin(), PowerFields.end(), field) != PowerFields.end())
        return TFieldKind::Power;
    throw std::invalid_argument("no entry field named " + field);
}

bool IsIntegerText(const std::string& text)
{
    try {
        FieldTextToInt(text);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

TExpectation PredictUserChange(const TWindowState& before, const std::string& field, const std::string& text)
{
    TExpectation expected{before, {}};
    auto& texts = expected.State.Texts;
    const auto twinOf = [](const std::string& name) -> std::string {
        for (const auto& [pure, boosted] : StatPairs) {
            if (name == pure)
                return boosted;
            if (name == boosted)
                return pure;
        }
        return {};
    };

    switch (KindOf(field)) {
    case TFieldKind::Pure: {
        const std::string boosted = twinOf(field);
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
    case TFieldKind::Boosted: {
        const std::string& pure = texts.at(twinOf(field));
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
    case TFieldKind::Spell:
    case TFieldKind::Power:
        texts[field] = text; // plain fields: no rule
        break;
    case TFieldKind::Rank:
        break; // read-only: the user cannot change it
    }
    return expected;
}

TExpectation PredictCalculer(const TWindowState& before)
{
    TExpectation expected{before, {}};
    auto& texts = expected.State.Texts;

    // The boosted Sag and Int first; an error there writes nothing.
    const std::string& sag = texts.at(StatPairs[static_cast<size_t>(TStat::Sag)].second);
    const std::string& intelligence = texts.at(StatPairs[static_cast<size_t>(TStat::Int)].second);
    for (const std::string* text : {&sag, &intelligence}) {
        if (!IsIntegerText(*text)) {
            expected.Boxes.push_back(NotIntegerBoxText(*text));
            return expected;
        }
    }
    TPowerInput input;
    input.BoostedSag = FieldTextToInt(sag);
    input.BoostedInt = FieldTextToInt(intelligence);
    texts[RankField] = std::to_string(ComputeRank(input.BoostedSag, input.BoostedInt));

    // Then the spells, in the order "Calculer" reads them: the first field without an
    // integer in this order is the one its box quotes; the rank stays written.
    for (const TElement element : ReadingOrder) {
        const std::string& text = texts.at(SpellFields[Index(element)]);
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
    for (size_t element = 0; element < ElementCount; ++element)
        texts[PowerFields[element]] = std::to_string(result.ShownPower[element]);
    return expected;
}
