/*
 * Holds the main window's entry fields and gauge values by control name and role, and keeps track
 * of what the rules change in them. A user's edit enters through UserChanged and goes to the
 * TEntryField; what a rule then writes comes back through the field's display hook into Changed,
 * which flags the row and tells the view at once. Calculer works on the same fields and gauges
 * through TFields. Flags and messages pile up until TakeChanged and TakeMessages empty them.
 */
#include "FormModel.h"

#include "ErrorText.h"
#include "Errors.h"

#include <algorithm>

// "Calculer" reads and writes the model's fields and gauges by role.
class TFormModel::TFields final : public TCalculerFields {
public:
    explicit TFields(TFormModel& model) : FModel(model) {}

    std::string FieldText(TRole field) const override
    {
        // Both lookups are dereferenced unchecked, so the role must belong to an Edit row of
        // MainControls().
        return FModel.Field(FindControl(MainControls(), field)->Name)->Text();
    }
    void SetFieldText(TRole field, const std::string& text) override
    {
        FModel.Field(FindControl(MainControls(), field)->Name)->SetText(text);
    }
    void SetProgress(TElement gauge, int32_t progress) override
    {
        // The comparison uses the clamped value: a gauge at 100 that is given 130 counts as
        // unchanged and is not displayed again.
        const int32_t clamped = std::clamp(progress, 0, 100);
        if (FModel.FProgress[Index(gauge)] == clamped)
            return;
        FModel.FProgress[Index(gauge)] = clamped;
        FModel.Changed(*FindControl(MainControls(), GaugeRole(gauge)));
    }

private:
    TFormModel& FModel;
};

// The fallback report and the default activation capture `this`, so the model must stay at one
// address. FErrorReport is declared before FStatFields, so it is ready when FStatFields is built
// from it.
TFormModel::TFormModel(TErrorReport errorReport)
    : FErrorReport(errorReport
                       ? std::move(errorReport)
                       : [this](const std::string& message) { FMessages.push_back(ErrorBoxShownText(message)); }),
      FChanged(MainControls().size(), false), FOnActivate([this] { CopyPureToBoosted(); }), FStatFields(FErrorReport)
{
    BindStatRules(FStatFields);
    for (const TControlRow& row : MainControls()) {
        if (row.Kind != TControlKind::Edit)
            continue;
        TEntryField* field = nullptr;
        if (row.Role.Kind == TRoleKind::Pure || row.Role.Kind == TRoleKind::Boosted) {
            const auto stat = static_cast<TStat>(row.Role.Index);
            field = row.Role.Kind == TRoleKind::Pure ? &FStatFields.Pure(stat) : &FStatFields.Boosted(stat);
        } else {
            // FFields keeps raw pointers to these fields; the unique_ptr keeps their addresses
            // stable while the vector grows.
            FOtherFields.push_back(std::make_unique<TEntryField>(row.Text, &FErrorReport));
            field = FOtherFields.back().get();
        }
        FFields.emplace_back(&row, field);
        // A rule's assignment or colour change is shown; the user's edit is on screen already.
        field->SetOnDisplay([this, &row] { Changed(row); });
    }
}

TFormModel::~TFormModel() = default;

TEntryField* TFormModel::Field(std::string_view control)
{
    const auto found = std::find_if(FFields.begin(), FFields.end(),
                                    [control](const auto& entry) { return entry.first->Name == control; });
    return found == FFields.end() ? nullptr : found->second;
}

const TEntryField* TFormModel::Field(std::string_view control) const
{
    return const_cast<TFormModel*>(this)->Field(control);
}

void TFormModel::Changed(const TControlRow& row)
{
    // The index comes from the row's address, so `row` must be an element of MainControls()
    // itself; a copy would give a meaningless index.
    FChanged[static_cast<size_t>(&row - MainControls().data())] = true;
    if (FOnDisplay)
        FOnDisplay(row);
}

void TFormModel::BindChange(std::string_view control, std::function<void()> rule)
{
    if (TEntryField* field = Field(control))
        field->SetOnChange(std::move(rule));
}

void TFormModel::UserChanged(std::string_view control, const std::string& text)
{
    const TControlRow* row = FindControl(MainControls(), control);
    TEntryField* field = Field(control);
    if (!row || !field || (row->Options & ReadOnly))
        return;
    field->UserChanged(text);
}

void TFormModel::Activate()
{
    if (FActivated)
        return;
    // Set before the handler runs, so that a handler that fails or sets off Activate again is not
    // run a second time.
    FActivated = true;
    Protect(FOnActivate);
}

void TFormModel::Calculer()
{
    Protect([this] {
        TFields fields(*this);
        ::Calculer(fields);
    });
}

void TFormModel::Protect(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        // Called inside the catch block, while the exception is still the current one.
        FErrorReport(CurrentExceptionMessage());
    }
}

const std::string& TFormModel::Text(std::string_view control) const
{
    // Static, so that the reference returned for an unknown name stays valid.
    static const std::string None;
    const TEntryField* field = Field(control);
    return field ? field->Text() : None;
}

TColor TFormModel::FontColor(std::string_view control) const
{
    const TEntryField* field = Field(control);
    return field ? field->FontColor() : clWindowText;
}

int32_t TFormModel::Progress(TElement gauge) const
{
    return FProgress[Index(gauge)];
}

std::vector<std::string> TFormModel::TakeMessages()
{
    return std::exchange(FMessages, {});
}

std::vector<std::string> TFormModel::TakeChanged()
{
    std::vector<std::string> names;
    for (size_t k = 0; k < FChanged.size(); ++k) {
        if (FChanged[k])
            names.emplace_back(MainControls()[k].Name);
        FChanged[k] = false;
    }
    return names;
}
