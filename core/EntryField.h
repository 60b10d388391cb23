#pragma once
// The model of one entry field: its text, its font colour and its change notification.
// A rule's assignment notifies only when the text really changes; a user's edit always
// notifies; either way the notification runs at once, inside the call, and is its own
// error boundary: an error that escapes the OnChange rule goes to the shared error report
// and the caller carries on. Colour changes notify nothing.
//
// The field does not draw itself: a window mirrors it through the OnDisplay hook, which
// runs after a rule's assignment or a colour change (a user's edit is already on screen).

#include "Color.h"

#include <functional>
#include <string>

// Receives the message of every error that escapes a change rule.
using TErrorReport = std::function<void(const std::string& message)>;

class TEntryField {
public:
    // No notification while a field is created: OnChange is bound afterwards.
    explicit TEntryField(std::string initialText = {}, TErrorReport* errorReport = nullptr);
    TEntryField(const TEntryField&) = delete;
    TEntryField& operator=(const TEntryField&) = delete;

    const std::string& Text() const { return FText; }
    TColor FontColor() const { return FFontColor; }

    // Assignment by a rule: compares character for character; on a difference stores the
    // text, shows it, then notifies once before returning.
    void SetText(const std::string& text);
    // An edit by the user that produced `text`: stores it and notifies once.
    void UserChanged(const std::string& text);
    void SetFontColor(TColor color);

    void SetOnChange(std::function<void()> rule) { FOnChange = std::move(rule); }
    void SetOnDisplay(std::function<void()> mirror) { FOnDisplay = std::move(mirror); }
    void SetErrorReport(TErrorReport* errorReport) { FErrorReport = errorReport; }

private:
    void Notify();
    void Display();

    std::string FText;
    TColor FFontColor = clWindowText;
    std::function<void()> FOnChange;
    std::function<void()> FOnDisplay;
    TErrorReport* FErrorReport;
};
