// The shared address, the page's one input that comes from someone else. Each input is
// used twice:
//   * as a fragment (without "#"): ReadSharedAddress must agree with a second reader
//     written another way, a grammar walk that reads each value into a 64-bit number,
//     on whether it is refused and on the sixteen texts; a refused fragment opened
//     leaves the model exactly as it was and shows no box; an accepted one fills the
//     sixteen fields with its texts, leaves the page valid JSON, and is written back
//     unchanged by SharedAddress (empty for sixteen zeros, as the opening state);
//   * as sixteen field texts split at its commas, typed by the user: the address written
//     for them reads back to the fields' values, and is empty exactly when a field holds
//     no integer or every value is 0.
#include "FieldText.h"
#include "FormModel.h"
#include "IntegerText.h"
#include "JsonCheck.h"
#include "PageData.h"
#include "SharedAddress.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Names the broken property before the abort that libFuzzer reports.
void Check(bool condition, const char* property)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", property);
        std::abort();
    }
}

// Whether `text` is one value as the address writes it: "0", or an optional "-" and a
// digit 1 to 9 followed by digits, within the 32-bit range.
bool IsAddressValue(std::string_view text)
{
    if (text == "0")
        return true;
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        ++i;
    if (i == text.size() || text[i] < '1' || text[i] > '9' || text.size() - i > 10)
        return false;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        magnitude = magnitude * 10 + (text[i] - '0');
    }
    return negative ? magnitude <= int64_t{1} << 31 : magnitude < int64_t{1} << 31;
}

// The second reader: the sixteen texts, or nothing.
std::optional<std::vector<std::string>> PlainRead(std::string_view fragment)
{
    if (fragment.size() > SharedAddressMaxLength || fragment.substr(0, 3) != "v1=")
        return std::nullopt;
    std::vector<std::string> texts(1);
    for (const char c : fragment.substr(3)) {
        if (c == ',')
            texts.emplace_back();
        else
            texts.back() += c;
    }
    if (texts.size() != SharedFieldCount)
        return std::nullopt;
    for (const std::string& text : texts) {
        if (!IsAddressValue(text))
            return std::nullopt;
    }
    return texts;
}

// Every field's text and font colour and every gauge's value: what the page shows of
// the model (StateJson's content, without its cost).
std::vector<std::string> Shown(const TFormModel& model)
{
    std::vector<std::string> shown;
    for (const TControlRow& row : MainControls()) {
        if (row.Kind == TControlKind::Edit) {
            shown.push_back(model.Text(row.Name));
            shown.push_back(std::to_string(static_cast<int64_t>(model.FontColor(row.Name))));
        }
    }
    for (const TElement gauge : AllElements)
        shown.push_back(std::to_string(model.Progress(gauge)));
    return shown;
}

// A model as the page has it when it opens an address: after the first activation.
void Activated(TFormModel& model)
{
    model.Activate();
    model.TakeChanged();
    model.TakeMessages();
}

void CheckFragment(std::string_view fragment)
{
    const std::optional<std::vector<std::string>> expected = PlainRead(fragment);
    const std::optional<TSharedTexts> texts = ReadSharedAddress(fragment);
    Check(texts.has_value() == expected.has_value(), "ReadSharedAddress refuses what the second reader refuses");

    TFormModel model;
    Activated(model);
    // A field typed by the user before the address is opened: a refusal must keep it.
    model.UserChanged("Edit11", "7");
    model.TakeChanged();
    model.TakeMessages();
    const std::vector<std::string> before = Shown(model);
    const bool opened = OpenSharedAddress(model, fragment);
    Check(opened == texts.has_value(), "OpenSharedAddress opens what ReadSharedAddress reads");
    if (!texts) {
        Check(Shown(model) == before, "a refused address changes no field, colour or gauge");
        Check(model.TakeMessages().empty(), "a refused address shows no box");
        Check(model.TakeChanged().empty(), "a refused address marks nothing changed");
        return;
    }

    bool allZero = true;
    for (size_t k = 0; k < SharedFieldCount; ++k) {
        Check((*texts)[k] == (*expected)[k], "ReadSharedAddress gives the second reader's texts");
        Check(model.Text(SharedFields()[k]->Name) == (*texts)[k], "an opened address's text is in its field");
        allZero = allZero && (*texts)[k] == "0";
    }
    const std::string state = TakeStateJson(model);
    Check(JsonError(state).empty(), "the page's state after an opened address is JSON");
    const std::string written = SharedAddress(model);
    Check(written == (allZero ? std::string() : std::string(fragment)), "an opened address is written back as it was");
}

void CheckTyped(std::string_view input)
{
    // The input's comma-separated pieces, the first sixteen typed into the shared fields
    // in order; fields without a piece keep their text. A fragment's version is dropped,
    // so that the corpus's addresses are typed as their values.
    if (input.starts_with("v1="))
        input.remove_prefix(3);
    std::vector<std::string> pieces(1);
    for (const char c : input) {
        if (c == ',')
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    TFormModel model;
    Activated(model);
    for (size_t k = 0; k < SharedFieldCount && k < pieces.size(); ++k)
        model.UserChanged(SharedFields()[k]->Name, pieces[k]);

    bool allIntegers = true;
    bool allZero = true;
    for (const TControlRow* row : SharedFields()) {
        const std::string& text = model.Text(row->Name);
        if (!IsIntegerText(text))
            allIntegers = false;
        else if (FieldTextToInt(text) != 0)
            allZero = false;
    }
    const std::string written = SharedAddress(model);
    Check(written.empty() == (!allIntegers || allZero),
          "the address is empty exactly when a field holds no integer or all are 0");
    if (written.empty())
        return;
    Check(written.size() <= SharedAddressMaxLength, "a written address is not too long to be read");
    const std::optional<TSharedTexts> texts = ReadSharedAddress(written);
    Check(texts.has_value(), "a written address is read");
    Check(PlainRead(written).has_value(), "a written address is one the second reader reads");
    for (size_t k = 0; k < SharedFieldCount; ++k) {
        Check(FieldTextToInt((*texts)[k]) == FieldTextToInt(model.Text(SharedFields()[k]->Name)),
              "a written address reads back to the fields' values");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CheckFragment(input);
    CheckTyped(input);
    return 0;
}
