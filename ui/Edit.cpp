#include "Edit.h"

#include <QFocusEvent>
#include <QApplication>
#include <QSignalBlocker>

#include <limits>

TEdit::TEdit(QWidget* parent) : QLineEdit(parent)
{
    // The field takes any text of any length; Qt would cut it at 32767 characters.
    setMaxLength(std::numeric_limits<int>::max());
    setFocusPolicy(Qt::StrongFocus);
    // textChanged, not textEdited: an undo from the context menu reports only the former.
    // It is the one connection, so no other slot can see a stale text after a nested
    // rule has changed it, and programmatic writes are blocked below, so what arrives
    // here is the user's.
    connect(this, &QLineEdit::textChanged, this, &TEdit::TextChangedByUser);
}

void TEdit::Bind(TEntryField& model)
{
    FModel = &model;
    model.SetOnDisplay([this] { ShowModel(); });
    ShowModel();
}

std::string TEdit::FieldText() const
{
    if (FModel)
        return FModel->Text();
    return text().toStdString();
}

void TEdit::SetFieldText(const std::string& value)
{
    if (FModel) {
        FModel->SetText(value);
        return;
    }
    const QSignalBlocker blocker(this);
    setText(QString::fromStdString(value));
}

TColor TEdit::FontColor() const
{
    return FModel ? FModel->FontColor() : clWindowText;
}

void TEdit::ShowModel()
{
    const QString shown = QString::fromStdString(FModel->Text());
    if (shown != text()) {
        const QSignalBlocker blocker(this);
        setText(shown);
    }
    QPalette colours = palette();
    colours.setColor(QPalette::Text, FModel->FontColor() == clGreen ? QColor(0, 128, 0)
                                                                     : QApplication::palette(this).color(QPalette::Text));
    setPalette(colours);
}

void TEdit::TextChangedByUser(const QString& value)
{
    if (!FModel)
        return;
    // Retyping the character that a selection held signals a change without one.
    std::string text = value.toStdString();
    if (text == FModel->Text())
        return;
    FModel->UserChanged(text);
}

void TEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Entering the field by the keyboard selects its whole text. A click places the
    // caret; the window coming back (after a message box, say) keeps the selection the
    // user left, so that typing goes on where it stopped.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason
        || event->reason() == Qt::ShortcutFocusReason)
        selectAll();
}
