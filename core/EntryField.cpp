#include "EntryField.h"

#include "Errors.h"

TEntryField::TEntryField(std::string initialText, TErrorReport* errorReport)
    : FText(std::move(initialText)), FErrorReport(errorReport)
{
}

void TEntryField::SetText(const std::string& text)
{
    if (text == FText)
        return;
    FText = text;
    Display();
    Notify();
}

void TEntryField::UserChanged(const std::string& text)
{
    FText = text;
    Notify();
}

void TEntryField::SetFontColor(TColor color)
{
    FFontColor = color;
    Display();
}

void TEntryField::Display()
{
    if (FOnDisplay)
        FOnDisplay();
}

void TEntryField::Notify()
{
    if (!FOnChange)
        return;
    // A copy: the rule may rebind this field's OnChange while it runs, and the nested
    // runs below it must not see the callable they were called through destroyed.
    const std::function<void()> rule = FOnChange;
    try {
        rule();
    } catch (...) {
        if (FErrorReport && *FErrorReport)
            (*FErrorReport)(CurrentExceptionMessage());
    }
}
