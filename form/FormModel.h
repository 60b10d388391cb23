#pragma once
// The main window without a window system, for a view that keeps no state of its own
// (the web page): every entry field of MainControls() as a TEntryField, the six gauges'
// values, the statistic rules bound to the ten statistic fields, "Calculer" and the
// first activation, each run inside an error boundary of its own. The view sends the
// user's edits and presses, and then reads back what changed and the error boxes to
// show, in the order they arose.
//
// The desktop window does not use this class: its fields are its own widgets, bound
// through its named handlers; both run the same rules (StatFields.h, Calculer.h).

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
    TFormModel();
    ~TFormModel();
    TFormModel(const TFormModel&) = delete;
    TFormModel& operator=(const TFormModel&) = delete;

    // The user's edit of the field named `control` ("Edit1"...) that left `text` in it
    // (UTF-8); the field's rules run at once. A read-only field or an unknown name:
    // nothing happens.
    void UserChanged(std::string_view control, const std::string& text);
    // The first keyboard focus in the window (FormActivate); later calls do nothing.
    void Activate();
    // "Calculer" (Button2Click).
    void Calculer();

    // The field's current text and font colour (clWindowText or clGreen); an empty text
    // and clWindowText for a name that is not a field.
    const std::string& Text(std::string_view control) const;
    TColor FontColor(std::string_view control) const;
    // The gauge's value, 0..100.
    int32_t Progress(TElement gauge) const;

    // The error boxes to show since the last call, each text as the box shows it
    // (ErrorBoxText), in the order the errors arose; the list is emptied.
    std::vector<std::string> TakeMessages();
    // The names of the controls whose text, colour or value changed since the last call,
    // each once, in MainControls() order; the list is emptied.
    std::vector<std::string> TakeChanged();

private:
    class TFields;
    TEntryField* Field(std::string_view control);
    const TEntryField* Field(std::string_view control) const;
    void MarkChanged(const TControlRow& row);
    // The error boundary of one event: an error that escapes `handler` becomes a box.
    void Protect(const std::function<void()>& handler);

    TErrorReport FErrorReport;
    std::vector<std::string> FMessages;
    std::vector<bool> FChanged; // per row of MainControls()
    TStatFields FStatFields;
    std::vector<std::unique_ptr<TEntryField>> FOtherFields; // spell, rank and power fields
    std::vector<std::pair<const TControlRow*, TEntryField*>> FFields; // every field, in MainControls() order
    std::array<int32_t, ElementCount> FProgress{};
    bool FActivated = false;
};
