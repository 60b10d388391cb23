#pragma once
// The main window without a window system: the one model of it that every view drives.
// It holds every entry field of MainControls() as a TEntryField, the six gauges' values,
// the statistic rules bound to the ten statistic fields, "Calculer" and the first
// activation, each event run inside an error boundary of its own.
//
// A view sends the user's edits and presses and shows what the model changed. It learns
// of each change at once through the display hook (the desktop window mirrors each
// field and gauge as the rule writes it), or pulls the list of changed controls after the
// event (the web page). Errors go to the error report the view gives, at once, inside
// the rule that raised them, so that nested notifications show their boxes in the order
// they arise; without one, the model keeps the boxes' texts for the view to take.
//
// The model draws nothing, knows no widget and keeps no number outside its fields'
// texts; what a view does with a control (widgets, elements, focus) is the view's own.

#include "Calculer.h"
#include "Controls.h"
#include "EntryField.h"
#include "StatFields.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TFormModel {
public:
    // Every field with its row's first text, every gauge at 0, not yet activated; each
    // statistic field bound to its rule, the activation to CopyPureToBoosted. Errors go
    // to `errorReport` with the message raised; when it is empty, the model keeps each
    // box's text for TakeMessages.
    explicit TFormModel(TErrorReport errorReport = {});
    ~TFormModel();
    TFormModel(const TFormModel&) = delete;
    TFormModel& operator=(const TFormModel&) = delete;

    // --- Events, each its own error boundary.

    // The user's edit of the field named `control` ("Edit1"...) that left `text` in it
    // (UTF-8); the field's rule runs at once. A read-only field or an unknown name:
    // nothing happens.
    void UserChanged(std::string_view control, const std::string& text);
    // The first keyboard focus in the window: runs the activation handler; later calls do
    // nothing.
    void Activate();
    bool Activated() const { return FActivated; }
    // "Calculer" (form/Calculer.h) on the model's fields and gauges.
    void Calculer();
    // The error boundary of one event, for a view's own handlers: an error that escapes
    // `handler` goes to the error report.
    void Protect(const std::function<void()>& handler);

    // --- The rules, for a view's named handlers; each raises its error.

    void PureChanged(TStat stat) { FStatFields.PureChanged(stat); }
    void BoostedChanged(TStat stat) { FStatFields.BoostedChanged(stat); }
    void CopyPureToBoosted() { FStatFields.CopyPureToBoosted(); }

    // --- Bindings, for a view that runs the rules through handlers of its own.

    // The field named `control` runs `rule` on each change instead of its own rule.
    void BindChange(std::string_view control, std::function<void()> rule);
    // Activate() runs `handler` instead of CopyPureToBoosted.
    void BindActivate(std::function<void()> handler) { FOnActivate = std::move(handler); }
    // `display` runs, at once, whenever a rule changes a field's text or colour or a
    // gauge's value; it gets the control's row. A user's edit is on the screen already
    // and is not displayed back.
    void SetOnDisplay(std::function<void(const TControlRow&)> display) { FOnDisplay = std::move(display); }

    // --- What the view shows.

    // The field named `control`, or nullptr for a name that is not a field.
    TEntryField* Field(std::string_view control);
    const TEntryField* Field(std::string_view control) const;
    // The field's current text and font colour (clWindowText or clGreen); an empty text
    // and clWindowText for a name that is not a field.
    const std::string& Text(std::string_view control) const;
    TColor FontColor(std::string_view control) const;
    // The gauge's value, 0..100.
    int32_t Progress(TElement gauge) const;

    // Without an error report of the view's: the error boxes to show since the last
    // call, each text as the box shows it (ErrorBoxShownText), in the order the errors
    // arose; the list is emptied.
    std::vector<std::string> TakeMessages();
    // The names of the controls whose text, colour or value changed since the last call,
    // each once, in MainControls() order; the list is emptied.
    std::vector<std::string> TakeChanged();

private:
    class TFields;
    void Changed(const TControlRow& row);

    TErrorReport FErrorReport;
    std::vector<std::string> FMessages;
    std::vector<bool> FChanged; // per row of MainControls()
    std::function<void(const TControlRow&)> FOnDisplay;
    std::function<void()> FOnActivate;
    TStatFields FStatFields;
    std::vector<std::unique_ptr<TEntryField>> FOtherFields;           // spell, rank and power fields
    std::vector<std::pair<const TControlRow*, TEntryField*>> FFields; // every field, in MainControls() order
    std::array<int32_t, ElementCount> FProgress{};
    bool FActivated = false;
};
