#include "Unit1.h"

#include "Application.h"
#include "Button.h"
#include "ControlFactory.h"
#include "Edit.h"
#include "Gauges.h"
#include "GroupBox.h"
#include "MainHandlers.h"
#include "Unit2.h"
#include "WindowFont.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QScrollArea>

#include <type_traits>
#include <variant>

TForm1* Form1 = nullptr;

namespace {

// The member a row creates; its type says which kind of control it is.
// clang-format off
using TMember = std::variant<TGroupBox* TForm1::*, QLabel* TForm1::*, TEdit* TForm1::*, TGauge* TForm1::*,
                             TButton* TForm1::*>;
// clang-format on

const TMainAttachment<TForm1, TMember>* AttachmentOf(std::string_view name)
{
    return MainAttachment<TForm1, TMember>(name);
}

// The widget a row created in `form`; nullptr for a row the window does not attach.
QWidget* WidgetOf(const TForm1& form, const TControlRow& row)
{
    const auto* attachment = AttachmentOf(row.Name);
    if (!attachment)
        return nullptr;
    return std::visit([&form](auto member) -> QWidget* { return form.*member; }, attachment->Member);
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : TForm(parent), FModel([](const std::string& message) { Application->ShowException(message); })
{
    Form1 = this;
    Application->SetMainForm(*this);
    setObjectName(QString::fromLatin1(MainWindow.Name));
    setWindowTitle(QString::fromUtf8(MainWindow.Caption));
    setFont(WindowFont());
    CreateControls();

    FModel.SetOnDisplay([this](const TControlRow& row) { Display(row); });
    FModel.BindActivate([this] { FormActivate(); });
    // The first focus runs FormActivate; watch for it until it has run.
    qApp->installEventFilter(this);

    SetOuterGeometry(QRect(MainWindow.Left, MainWindow.Top, MainWindow.Width, MainWindow.Height));
    // The first focus goes to the first field in tab order (pure Force), its text selected.
    QWidget* const first = WidgetOf(*this, *FirstFocus(MainControls()));
    first->setFocus(Qt::OtherFocusReason);
    if (auto* field = qobject_cast<TEdit*>(first))
        field->selectAll();
}

TForm1::~TForm1()
{
    if (qApp)
        qApp->removeEventFilter(this);
    // The controls go before the model they show: a window that goes hides itself, which
    // takes the focus out of its field, and the field reads its colour from the model.
    delete FScrollArea;
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::CreateControls()
{
    FScrollArea = new QScrollArea(this);
    FScrollArea->setFrameShape(QFrame::NoFrame);
    FScrollArea->setFocusPolicy(Qt::NoFocus);
    // The canvas fills the client area and is never smaller than the controls' extent.
    FScrollArea->setWidgetResizable(true);
    FScrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FCanvas = new QWidget;
    FCanvas->setObjectName(QStringLiteral("ClientArea"));
    FCanvas->setMinimumSize(MainWindow.ExtentRight, MainWindow.ExtentBottom);
    FScrollArea->setWidget(FCanvas);

    // Groups come first in the table, so each parent exists before its children.
    for (const TControlRow& row : MainControls()) {
        const auto* attachment = AttachmentOf(row.Name);
        if (!attachment)
            continue; // a row this window lacks; a test checks that there is none
        QWidget* const parent = row.Parent == TParent::ClientArea ? FCanvas : Control(ParentName(row.Parent));
        QWidget* const created = CreateControl(row, QString::fromUtf8(row.Text), parent);
        std::visit(
            [this, created](auto member) {
                this->*member = static_cast<std::remove_reference_t<decltype(this->*member)>>(created);
            },
            attachment->Member);
        if (auto* field = qobject_cast<TEdit*>(created))
            field->Bind(*FModel.Field(row.Name));
        if (attachment->Change)
            FModel.BindChange(row.Name, [this, handler = attachment->Change] { (this->*handler)(); });
        if (const auto handler = CommandHandler<TForm1>(row.Command)) {
            connect(static_cast<TButton*>(created), &QPushButton::clicked, this,
                    [this, handler] { FModel.Protect([this, handler] { (this->*handler)(); }); });
        }
    }

    QWidget* previous = nullptr;
    for (const TControlRow* row : TabOrder(MainControls())) {
        QWidget* next = WidgetOf(*this, *row);
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

void TForm1::Display(const TControlRow& row)
{
    QWidget* const control = WidgetOf(*this, row);
    if (row.Kind == TControlKind::Gauge) {
        static_cast<TGauge*>(control)->SetProgress(FModel.Progress(static_cast<TElement>(row.Role.Index)));
        return;
    }
    auto* const field = static_cast<TEdit*>(control);
    field->ShowModel();
    // A result of "Calculer" (the rank, a power) wider than its field shows its first
    // characters, as one reads a number; Qt would leave the view at its end.
    if (IsResult(row.Role))
        field->home(false);
}

QWidget* TForm1::Control(std::string_view name) const
{
    const TControlRow* row = FindControl(MainControls(), name);
    return row ? WidgetOf(*this, *row) : nullptr;
}

QWidget* TForm1::Control(TRole role) const
{
    const TControlRow* row = FindControl(MainControls(), role);
    return row ? WidgetOf(*this, *row) : nullptr;
}

void TForm1::FormActivate()
{
    FModel.CopyPureToBoosted();
}

void TForm1::Edit1Change()
{
    FModel.PureChanged(TStat::Force);
}

void TForm1::Edit2Change()
{
    FModel.PureChanged(TStat::End);
}

void TForm1::Edit3Change()
{
    FModel.PureChanged(TStat::Dext);
}

void TForm1::Edit4Change()
{
    FModel.PureChanged(TStat::Sag);
}

void TForm1::Edit5Change()
{
    FModel.PureChanged(TStat::Int);
}

void TForm1::Edit6Change()
{
    FModel.BoostedChanged(TStat::Force);
}

void TForm1::Edit7Change()
{
    FModel.BoostedChanged(TStat::End);
}

void TForm1::Edit8Change()
{
    FModel.BoostedChanged(TStat::Dext);
}

void TForm1::Edit9Change()
{
    FModel.BoostedChanged(TStat::Sag);
}

void TForm1::Edit10Change()
{
    FModel.BoostedChanged(TStat::Int);
}

void TForm1::Button1Click()
{
    close();
}

void TForm1::Button2Click()
{
    FModel.Calculer();
}

// The about window is reached through its global, set when it is made: the program makes
// the main window first, as the first window made is the application's main window, and
// the about window after it, so the main window cannot be given it when it is made. Both
// exist before the first event reaches this handler.
void TForm1::Button3Click()
{
    Application->ShowModal(*Form2);
}

void TForm1::EnsureActivated()
{
    qApp->removeEventFilter(this);
    FModel.Activate();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // The first time the keyboard focus comes into this window, and in any case before
    // the first key or click reaches it: without a window manager Qt may never see the
    // window activated, and the boosted fields must be filled before the user types.
    if (!FModel.Activated() && watched->isWidgetType()) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::InputMethod:
            if (static_cast<QWidget*>(watched)->window() == this)
                EnsureActivated();
            break;
        default: break;
        }
    }
    return TForm::eventFilter(watched, event);
}

bool TForm1::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        if (!FModel.Activated())
            EnsureActivated();
        break;
    default: break;
    }
    return TForm::event(event);
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FScrollArea->setGeometry(rect());
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Closing the main window, however it is done, ends the application: no question.
    // The window stays on the screen until the exit work takes it away.
    event->ignore();
    Application->Terminate();
}

#include "moc_Unit1.cpp"
