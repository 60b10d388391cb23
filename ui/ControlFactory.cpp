/*
 * Turns one layout row into a ready widget. CreateControl builds the row's rectangle, has Create
 * pick a maker by kind, then places and names the result. Labels are the exception: they place
 * themselves, since an unwrapped one takes its width from its text. Nothing is kept here;
 * ownership goes to the parent given to each constructor.
 */
#include "ControlFactory.h"

#include "Button.h"
#include "Edit.h"
#include "EditMenu.h"
#include "Gauges.h"
#include "GroupBox.h"
#include "QtColor.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace {

QWidget* CreateLabel(const TControlRow& row, const QRect& place, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Qt would otherwise guess the format, and text that looks like markup would be rendered as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    if (row.Options & Wrapped) {
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        label->setGeometry(place);
        return label;
    }
    // Sized to its text in the window's font, against the row's right edge.
    label->setFocusPolicy(Qt::NoFocus);
    // Any margin would take room from a label exactly as wide as its text.
    label->setContentsMargins(0, 0, 0, 0);
    label->setMargin(0);
    const int width = label->fontMetrics().horizontalAdvance(text);
    // QRect::right() is left + width - 1, hence the + 1. With left 10, width 100 and a text 40
    // wide, the label starts at 109 + 1 - 40 = 70. A text wider than the row runs out to the left.
    label->setGeometry(place.right() + 1 - width, place.top(), width, place.height());
    return label;
}

QWidget* CreateMemo(const TControlRow& row, const QString& text, QWidget* parent)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setPlainText(text);
    // This call resets the interaction flags, so the ones below must follow it.
    memo->setReadOnly(row.Options & ReadOnly);
    // Read-only, yet the caret moves and the text can be selected and copied.
    memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setWordWrapMode(QTextOption::WordWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setTabChangesFocus(true);
    memo->setFocusPolicy(Qt::StrongFocus);
    memo->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, so the viewport maps it.
    QObject::connect(memo, &QWidget::customContextMenuRequested, memo, [memo](const QPoint& at) {
        PopUpFrenchEditMenu(memo->createStandardContextMenu(), memo->viewport()->mapToGlobal(at));
    });
    return memo;
}

QWidget* Create(const TControlRow& row, const QRect& place, const QString& text, QWidget* parent)
{
    switch (row.Kind) {
    case TControlKind::GroupBox: return new TGroupBox(text, parent);
    case TControlKind::Label: return CreateLabel(row, place, text, parent);
    case TControlKind::Button: return new TButton(text, parent);
    case TControlKind::Memo: return CreateMemo(row, text, parent);
    case TControlKind::Edit: {
        // Its text is its model's, shown when the window binds it.
        auto* field = new TEdit(parent);
        field->setReadOnly(row.Options & ReadOnly);
        return field;
    }
    case TControlKind::Gauge: {
        auto* gauge = new TGauge(parent);
        gauge->SetForeColor(QtColor(row.Color, parent));
        return gauge;
    }
    }
    // A new kind needs its case above: CreateControl uses the result without a null check.
    return nullptr;
}

} // namespace

QWidget* CreateControl(const TControlRow& row, const QString& text, QWidget* parent)
{
    const QRect place(row.Left, row.Top, row.Width, row.Height);
    QWidget* control = Create(row, place, text, parent);
    if (row.Kind != TControlKind::Label)
        control->setGeometry(place);
    control->setObjectName(QString::fromLatin1(row.Name));
    if (row.AccessibleName)
        control->setAccessibleName(QString::fromUtf8(row.AccessibleName));
    return control;
}
