/*
 * Writes the shared fields' values as an address fragment and reads such a fragment back into the
 * model. Both directions go through CanonicalText, so a value has a single accepted spelling, and
 * both follow the order of SharedFields(). OpenSharedAddress parses the whole fragment first, then
 * types the texts in as edits and calculates.
 */
#include "SharedAddress.h"

#include "Errors.h"
#include "FieldText.h"

#include <stdexcept>

namespace {

constexpr std::string_view Version = "v1=";

std::array<const TControlRow*, SharedFieldCount> MakeSharedFields()
{
    std::array<const TControlRow*, SharedFieldCount> rows{};
    size_t k = 0;
    const auto add = [&rows, &k](TRole role) {
        const TControlRow* row = FindControl(MainControls(), role);
        // Callers use the rows without a null check, so a missing role has to stop here.
        if (!row)
            throw std::logic_error("SharedFields: no row for a shared field's role");
        rows[k++] = row;
    };
    for (const TStat stat : AllStats)
        add(PureRole(stat));
    for (const TStat stat : AllStats)
        add(BoostedRole(stat));
    for (const TElement element : AllElements)
        add(SpellRole(element));
    return rows;
}

// The value of `text` as IntToFieldText writes it, or nothing for a text with no integer.
std::optional<std::string> CanonicalText(std::string_view text)
{
    try {
        return IntToFieldText(FieldTextToInt(text));
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

} // namespace

const std::array<const TControlRow*, SharedFieldCount>& SharedFields()
{
    // Built on the first call; if building throws, the next call tries again.
    static const std::array<const TControlRow*, SharedFieldCount> rows = MakeSharedFields();
    return rows;
}

std::string SharedAddress(const TFormModel& model)
{
    std::string fragment(Version);
    bool asStarted = true;
    for (size_t k = 0; k < SharedFieldCount; ++k) {
        const std::optional<std::string> value = CanonicalText(model.Text(SharedFields()[k]->Name));
        if (!value)
            return {};
        asStarted = asStarted && *value == "0";
        if (k > 0)
            fragment += ',';
        fragment += *value;
    }
    return asStarted ? std::string() : fragment;
}

std::optional<TSharedTexts> ReadSharedAddress(std::string_view fragment)
{
    if (fragment.size() > SharedAddressMaxLength || !fragment.starts_with(Version))
        return std::nullopt;
    fragment.remove_prefix(Version.size());
    TSharedTexts texts;
    for (size_t k = 0; k < SharedFieldCount; ++k) {
        const size_t comma = fragment.find(',');
        const bool last = k + 1 == SharedFieldCount;
        // A comma must follow each value but the last, and none may follow the last. "v1=1,2"
        // fails at the second value, where a comma is still due; a seventeenth value fails at the
        // sixteenth, where one is left over.
        if (last != (comma == std::string_view::npos))
            return std::nullopt;
        const std::string_view text = fragment.substr(0, comma);
        // Only the text SharedAddress writes for its value: no sign "+", no space, no
        // leading zero, no hexadecimal form, "-0" refused.
        const std::optional<std::string> value = CanonicalText(text);
        if (!value || *value != text)
            return std::nullopt;
        texts[k] = *value;
        fragment.remove_prefix(last ? fragment.size() : comma + 1);
    }
    return texts;
}

bool OpenSharedAddress(TFormModel& model, std::string_view fragment)
{
    const std::optional<TSharedTexts> texts = ReadSharedAddress(fragment);
    if (!texts)
        return false;
    for (size_t k = 0; k < SharedFieldCount; ++k)
        model.UserChanged(SharedFields()[k]->Name, (*texts)[k]);
    // An error in the calculation goes to the model's error report; the result is still true, as
    // the fragment was accepted.
    model.Calculer();
    return true;
}
