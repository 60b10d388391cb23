#include "Unit1.h"

#include "Application.h"
#include "Button.h"
#include "Calculer.h"
#include "Edit.h"
#include "Gauges.h"
#include "GroupBox.h"
#include "QtColor.h"
#include "Unit2.h"
#include "WindowFont.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QScrollArea>

#include <variant>

TForm1* Form1 = nullptr;

namespace {

// The member a row creates; its type says which kind of control it is.
using TMember = std::variant<TGroupBox* TForm1::*, QLabel* TForm1::*, TEdit* TForm1::*, TGauge* TForm1::*,
                             TButton* TForm1::*>;

using F = TForm1;

// The window's side of each row of MainControls(): the member that holds the control,
// and the handlers of its events: a button's click, a statistic field's change.
struct TAttachment {
    const char* Name;
    TMember Member;
    void (F::*Click)() = nullptr;
    void (F::*Change)() = nullptr;
};

// The control's name and its member, written once.
#define CONTROL(member) #member, &F::member

// clang-format off
const TAttachment Attachments[] = {
    {CONTROL(GroupBox1)}, {CONTROL(GroupBox3)}, {CONTROL(GroupBox4)},

    {CONTROL(Label1)}, {CONTROL(Label2)}, {CONTROL(Label3)}, {CONTROL(Label4)}, {CONTROL(Label5)},
    {CONTROL(Label6)}, {CONTROL(Label7)},
    {CONTROL(Label20)}, {CONTROL(Label21)}, {CONTROL(Label22)}, {CONTROL(Label23)}, {CONTROL(Label24)},
    {CONTROL(Label26)}, {CONTROL(Label46)}, {CONTROL(Label47)},
    {CONTROL(Label28)}, {CONTROL(Label29)}, {CONTROL(Label30)}, {CONTROL(Label31)}, {CONTROL(Label32)},
    {CONTROL(Label45)},

    {CONTROL(Gauge1)}, {CONTROL(Gauge2)}, {CONTROL(Gauge3)}, {CONTROL(Gauge4)}, {CONTROL(Gauge5)}, {CONTROL(Gauge7)},

    {CONTROL(Edit1), nullptr, &F::Edit1Change},
    {CONTROL(Edit2), nullptr, &F::Edit2Change},
    {CONTROL(Edit3), nullptr, &F::Edit3Change},
    {CONTROL(Edit4), nullptr, &F::Edit4Change},
    {CONTROL(Edit5), nullptr, &F::Edit5Change},
    {CONTROL(Edit6), nullptr, &F::Edit6Change},
    {CONTROL(Edit7), nullptr, &F::Edit7Change},
    {CONTROL(Edit8), nullptr, &F::Edit8Change},
    {CONTROL(Edit9), nullptr, &F::Edit9Change},
    {CONTROL(Edit10), nullptr, &F::Edit10Change},
    {CONTROL(Edit11)}, {CONTROL(Edit12)}, {CONTROL(Edit13)}, {CONTROL(Edit14)}, {CONTROL(Edit15)},
    {CONTROL(Edit30)}, {CONTROL(Edit39)},
    {CONTROL(Edit32)}, {CONTROL(Edit33)}, {CONTROL(Edit34)}, {CONTROL(Edit35)}, {CONTROL(Edit37)},
    {CONTROL(Edit38)},

    {CONTROL(Button1), &F::Button1Click},
    {CONTROL(Button2), &F::Button2Click},
    {CONTROL(Button3), &F::Button3Click},
};
// clang-format on

#undef CONTROL

const TAttachment* AttachmentOf(std::string_view name)
{
    for (const TAttachment& attachment : Attachments) {
        if (attachment.Name == name)
            return &attachment;
    }
    return nullptr;
}

// The widget a row created in `form`; nullptr for a row the window does not attach.
QWidget* WidgetOf(const TForm1& form, const TControlRow& row)
{
    const TAttachment* attachment = AttachmentOf(row.Name);
    if (!attachment)
        return nullptr;
    return std::visit([&form](auto member) -> QWidget* { return form.*member; }, attachment->Member);
}

// One control of each kind, made from its row in `parent`.
TGroupBox* Create(const TControlRow&, const QRect& place, const QString& text, QWidget* parent, TGroupBox* TForm1::*)
{
    auto* group = new TGroupBox(text, parent);
    group->setGeometry(place);
    return group;
}

TButton* Create(const TControlRow&, const QRect& place, const QString& text, QWidget* parent, TButton* TForm1::*)
{
    auto* button = new TButton(text, parent);
    button->setGeometry(place);
    return button;
}

QLabel* Create(const TControlRow& row, const QRect& place, const QString& text, QWidget* parent, QLabel* TForm1::*)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (row.Options & Wrapped) {
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        label->setGeometry(place);
        return label;
    }
    // Sized to its text in the window's font, against the row's right edge.
    label->setFocusPolicy(Qt::NoFocus);
    label->setContentsMargins(0, 0, 0, 0);
    label->setMargin(0);
    const int width = label->fontMetrics().horizontalAdvance(text);
    label->setGeometry(place.right() + 1 - width, place.top(), width, place.height());
    return label;
}

TEdit* Create(const TControlRow& row, const QRect& place, const QString& text, QWidget* parent, TEdit* TForm1::*)
{
    auto* field = new TEdit(parent);
    field->setGeometry(place);
    field->setText(text);
    field->setReadOnly(row.Options & ReadOnly);
    return field;
}

TGauge* Create(const TControlRow& row, const QRect& place, const QString&, QWidget* parent, TGauge* TForm1::*)
{
    auto* gauge = new TGauge(parent);
    gauge->setGeometry(place);
    gauge->SetForeColor(QtColor(row.Color, parent));
    return gauge;
}

// "Calculer" reads and writes this window's fields and gauges.
class TWindowFields final : public TCalculerFields {
public:
    explicit TWindowFields(TForm1& form) : FForm(form) {}

    std::string FieldText(TRole field) const override { return Edit(field)->FieldText(); }
    void SetFieldText(TRole field, const std::string& text) override { Edit(field)->SetFieldText(text); }
    void SetProgress(TElement gauge, int32_t progress) override { FForm.Gauge(gauge)->SetProgress(progress); }

private:
    TEdit* Edit(TRole field) const { return static_cast<TEdit*>(FForm.Control(field)); }

    TForm1& FForm;
};

} // namespace

TForm1::TForm1(QWidget* parent)
    : TForm(parent),
      FErrorReport([](const std::string& message) { Application->ShowException(message); }),
      FStatFields(FErrorReport)
{
    Form1 = this;
    Application->SetMainForm(*this);
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(MainWindow.Caption));
    setFont(WindowFont());
    CreateControls();

    // The first focus runs FormActivate; watch for it until it has run.
    qApp->installEventFilter(this);

    SetOuterGeometry(QRect(MainWindow.Left, MainWindow.Top, MainWindow.Width, MainWindow.Height));
    // The first focus goes to the pure Force field with its text selected.
    Edit1->setFocus(Qt::OtherFocusReason);
    Edit1->selectAll();
}

TForm1::~TForm1()
{
    if (qApp)
        qApp->removeEventFilter(this);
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

    const auto parentOf = [this](TParent parent) -> QWidget* {
        switch (parent) {
        case TParent::GroupBox1: return GroupBox1;
        case TParent::GroupBox3: return GroupBox3;
        case TParent::GroupBox4: return GroupBox4;
        case TParent::ClientArea: break;
        }
        return FCanvas;
    };
    // Groups come first in the table, so each parent exists before its children.
    for (const TControlRow& row : MainControls()) {
        const TAttachment* attachment = AttachmentOf(row.Name);
        if (!attachment)
            continue; // a row this window lacks; a test checks that there is none
        QWidget* const parent = parentOf(row.Parent);
        const QString text = QString::fromUtf8(row.Text);
        const QRect place(row.Left, row.Top, row.Width, row.Height);
        const auto create = [&](auto member) -> QWidget* {
            return this->*member = Create(row, place, text, parent, member);
        };
        QWidget* const created = std::visit(create, attachment->Member);
        created->setObjectName(QString::fromLatin1(row.Name));
        if (row.AccessibleName)
            created->setAccessibleName(QString::fromUtf8(row.AccessibleName));
        if (auto* button = qobject_cast<TButton*>(created); button && attachment->Click) {
            connect(button, &QPushButton::clicked, this, [this, handler = attachment->Click] {
                Application->Protect([this, handler] { (this->*handler)(); });
            });
        }
        if (attachment->Change)
            BindChange(row, *static_cast<TEdit*>(created), attachment->Change);
    }

    QWidget* previous = nullptr;
    for (const TControlRow* row : TabOrder(MainControls())) {
        QWidget* next = WidgetOf(*this, *row);
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

void TForm1::BindChange(const TControlRow& row, TEdit& field, void (TForm1::*handler)())
{
    // The one binding of a statistic field: its change runs its named handler, inside the
    // model's own error boundary.
    const auto stat = static_cast<TStat>(row.Role.Index);
    TEntryField& model = row.Role.Kind == TRoleKind::Pure ? FStatFields.Pure(stat) : FStatFields.Boosted(stat);
    model.SetOnChange([this, handler] { (this->*handler)(); });
    field.Bind(model);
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

TRole TForm1::RoleOf(const QWidget* control) const
{
    for (const TControlRow& row : MainControls()) {
        if (WidgetOf(*this, row) == control)
            return row.Role;
    }
    return {};
}

TEdit* TForm1::PureField(TStat stat) const
{
    return static_cast<TEdit*>(Control(PureRole(stat)));
}

TEdit* TForm1::BoostedField(TStat stat) const
{
    return static_cast<TEdit*>(Control(BoostedRole(stat)));
}

TEdit* TForm1::SpellField(TElement element) const
{
    return static_cast<TEdit*>(Control(SpellRole(element)));
}

TEdit* TForm1::PowerField(TElement element) const
{
    return static_cast<TEdit*>(Control(PowerRole(element)));
}

TGauge* TForm1::Gauge(TElement element) const
{
    return static_cast<TGauge*>(Control(GaugeRole(element)));
}

std::vector<QWidget*> TForm1::TabChain() const
{
    std::vector<QWidget*> chain;
    for (const TControlRow* row : TabOrder(MainControls()))
        chain.push_back(WidgetOf(*this, *row));
    return chain;
}

std::vector<TEdit*> TForm1::Fields() const
{
    std::vector<TEdit*> fields;
    for (QWidget* control : TabChain()) {
        if (auto* field = qobject_cast<TEdit*>(control))
            fields.push_back(field);
    }
    return fields;
}

void TForm1::FormActivate()
{
    FStatFields.CopyPureToBoosted();
}

void TForm1::Edit1Change()
{
    FStatFields.PureChanged(TStat::Force);
}

void TForm1::Edit2Change()
{
    FStatFields.PureChanged(TStat::End);
}

void TForm1::Edit3Change()
{
    FStatFields.PureChanged(TStat::Dext);
}

void TForm1::Edit4Change()
{
    FStatFields.PureChanged(TStat::Sag);
}

void TForm1::Edit5Change()
{
    FStatFields.PureChanged(TStat::Int);
}

void TForm1::Edit6Change()
{
    FStatFields.BoostedChanged(TStat::Force);
}

void TForm1::Edit7Change()
{
    FStatFields.BoostedChanged(TStat::End);
}

void TForm1::Edit8Change()
{
    FStatFields.BoostedChanged(TStat::Dext);
}

void TForm1::Edit9Change()
{
    FStatFields.BoostedChanged(TStat::Sag);
}

void TForm1::Edit10Change()
{
    FStatFields.BoostedChanged(TStat::Int);
}

void TForm1::Button1Click()
{
    Form1->close();
}

void TForm1::Button2Click()
{
    TWindowFields fields(*this);
    Calculer(fields);
}

void TForm1::Button3Click()
{
    Application->ShowModal(*Form2);
}

void TForm1::EnsureActivated()
{
    if (FActivated)
        return;
    FActivated = true;
    qApp->removeEventFilter(this);
    Application->Protect([this] { FormActivate(); });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // The first time the keyboard focus comes into this window, and in any case before
    // the first key or click reaches it: without a window manager Qt may never see the
    // window activated, and the boosted fields must be filled before the user types.
    if (!FActivated && watched->isWidgetType()) {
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
        default:
            break;
        }
    }
    return TForm::eventFilter(watched, event);
}

bool TForm1::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        EnsureActivated();
        break;
    default:
        break;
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
