#include "Edit.h"

#include "EditMenu.h"
#include "QtColor.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QSignalBlocker>

#include <limits>

namespace {
// The width of the sunken border, in pixels: two lines of shading on each side.
constexpr int BorderWidth = 2;

} // namespace

TEdit::TEdit(QWidget* parent) : QLineEdit(parent)
{
    // The field takes any text of any length; Qt would cut it at 32767 characters.
    setMaxLength(std::numeric_limits<int>::max());
    setFocusPolicy(Qt::StrongFocus);
    // The style's own frame gives way to the sunken border painted here.
    setFrame(false);
    setTextMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth);
    // textChanged, not textEdited: an undo from the context menu reports only the former.
    // It is the one connection, so no other slot can see a stale text after a nested
    // rule has changed it, and programmatic writes are blocked below, so what arrives
    // here is the user's.
    connect(this, &QLineEdit::textChanged, this, &TEdit::TextChangedByUser);
}

void TEdit::Bind(TEntryField& model)
{
    FModel = &model;
    ShowModel();
}

void TEdit::SetFieldText(const std::string& value)
{
    FModel->SetText(value);
    // A number wider than the field shows its first characters, as one reads it; Qt
    // would leave the caret, and the view, at its end.
    home(false);
}

TColor TEdit::FontColor() const
{
    return FModel->FontColor();
}

void TEdit::ShowModel()
{
    const QString shown = QString::fromStdString(FModel->Text());
    if (shown != text()) {
        const QSignalBlocker blocker(this);
        setText(shown);
    }
    UpdateColors();
}

void TEdit::UpdateColors()
{
    QPalette colors = palette();
    const QPalette standard = QApplication::palette(this);
    const QColor text = QtColor(FModel->FontColor(), this);
    colors.setColor(QPalette::Text, text);
    // The selection shows only while the field has the focus: elsewhere it is drawn in
    // the field's own colours, so nothing marks it (also while the window is inactive,
    // which takes the focus away from the field).
    const bool focused = hasFocus();
    colors.setColor(QPalette::Highlight,
                    focused ? standard.color(QPalette::Highlight) : standard.color(QPalette::Base));
    colors.setColor(QPalette::HighlightedText, focused ? standard.color(QPalette::HighlightedText) : text);
    // Every write the model shows comes here; a palette set anew repolishes the field.
    if (colors != palette())
        setPalette(colors);
}

void TEdit::TextChangedByUser(const QString& value)
{
    // Retyping the character that a selection held signals a change without one.
    std::string text = value.toStdString();
    if (text == FModel->Text())
        return;
    FModel->UserChanged(text);
}

void TEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    UpdateColors();
    // Entering the field by the keyboard selects its whole text. A click places the
    // caret; the window coming back (after a message box, say) keeps the selection the
    // user left, so that typing goes on where it stopped.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason
        || event->reason() == Qt::ShortcutFocusReason)
        selectAll();
}

void TEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    UpdateColors();
}

void TEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    // Two lines a side, each one pixel of the layout wide, so that the border grows
    // with the screen's scale like the rest of the window: dark outside and darkest
    // inside at the top and left, light outside and lighter inside at the bottom and
    // right.
    QPainter painter(this);
    const QPalette& colors = palette();
    const int width = this->width();
    const int height = this->height();
    painter.fillRect(0, 0, width - 1, 1, colors.dark());
    painter.fillRect(0, 0, 1, height - 1, colors.dark());
    painter.fillRect(1, 1, width - 3, 1, colors.shadow());
    painter.fillRect(1, 1, 1, height - 3, colors.shadow());
    painter.fillRect(0, height - 1, width, 1, colors.light());
    painter.fillRect(width - 1, 0, 1, height, colors.light());
    painter.fillRect(1, height - 2, width - 2, 1, colors.midlight());
    painter.fillRect(width - 2, 1, 1, height - 2, colors.midlight());
}

void TEdit::contextMenuEvent(QContextMenuEvent* event)
{
    PopUpFrenchEditMenu(createStandardContextMenu(), event->globalPos());
    event->accept();
}

#include "moc_Edit.cpp"
