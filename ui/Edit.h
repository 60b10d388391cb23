#pragma once
// A one-line entry field, bound to a TEntryField before it is shown: the model and the
// widget are one field. The user's edits (typing, deleting, cutting, pasting, undoing)
// reach the model as one change each, and the model's assignments and colour changes show
// when its owner calls ShowModel (from the model's display hook), without an echo back
// into the model; its text is the model's from the binding on. Entering it by the keyboard
// selects its whole text; a click does not. It has a sunken 3D border, shows its selection
// only while it has the focus, shows the first characters of a text a handler wrote, and
// has its context menu in French.

#include "EntryField.h"

#include <QLineEdit>

#include <string>

class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent = nullptr);

    // Binds the field to `model` and shows it.
    void Bind(TEntryField& model);
    TEntryField* Model() const { return FModel; }

    // A handler's write, through the model, so that its rules run.
    void SetFieldText(const std::string& text);

    TColor FontColor() const;

    // Shows the bound model's text and colour.
    void ShowModel();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateColors();
    void TextChangedByUser(const QString& text);

    TEntryField* FModel = nullptr;
};
