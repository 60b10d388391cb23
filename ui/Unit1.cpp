#include "Unit1.h"

#include "Application.h"
#include "Button.h"
#include "Edit.h"
#include "FieldText.h"
#include "Gauges.h"
#include "GroupBox.h"
#include "QtColor.h"
#include "Unit2.h"
#include "WindowFont.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QScrollArea>

#include <algorithm>
#include <type_traits>
#include <variant>

TForm1* Form1 = nullptr;

namespace {

// Pixels for 96 pixels per inch and a window font whose text is 13 pixels high. Groups
// and buttons are placed in the client area, the other controls in their group.
constexpr int WindowLeft = 192;
constexpr int WindowTop = 107;
constexpr int WindowWidth = 581; // outer size, frame and title bar included
constexpr int WindowHeight = 505;
// The controls reach x = 557 and y = 465: a client area at least that large shows them
// all, without scroll bars; a smaller one scrolls, as far as the controls reach.
constexpr int ExtentRight = 557;
constexpr int ExtentBottom = 465;

enum class TParent : uint8_t { ClientArea, GroupBox1, GroupBox3, GroupBox4 };

// The member a row creates; its type says which kind of control it is.
using TMember = std::variant<TGroupBox* TForm1::*, QLabel* TForm1::*, TEdit* TForm1::*, TGauge* TForm1::*,
                             TButton* TForm1::*>;

enum TOption : uint8_t {
    NoOption = 0,
    ReadOnly = 1, // a field the user cannot type into (it still takes the focus)
    Wrapped = 2,  // a label of fixed size, its text centred and wrapped
};

// One control. A label's size follows its text: its row gives the width the text takes
// in the layout's 13-pixel font, and the label keeps the right edge Left + Width, so
// that it stays against its field whatever the font measures.
struct TControlRow {
    TMember Member;
    const char* Name; // object name
    TParent Parent;
    int Left, Top, Width, Height;
    const char* Text;           // caption, or a field's first text
    int TabPosition;            // 1 for the first control Tab reaches; 0 for none
    const char* AccessibleName; // nullptr: Qt's own, from the caption
    TRole Role;
    void (TForm1::*Click)() = nullptr; // a button's handler
    uint8_t Options = NoOption;
    TColor Color = clBlack;     // a gauge's bar
};

using enum TParent;
using enum TElement;
using enum TStat;
using F = TForm1;

// What assistive technologies call a field or gauge is its group, row and column as the
// window shows them: the labels beside them are placed by hand, not tied to them, so Qt
// could not find these names itself. The Eau fields come before the Air fields in tab
// order, and "Quitter" before "Calculer" and "A propos".
// clang-format off
const TControlRow ControlRows[] = {
//   member        name        parent      left top  width height text  tab  accessible name  role  click  options  colour
    {&F::GroupBox1, "GroupBox1", ClientArea, 6, 6, 259, 241, "    Statistiques :    ", 0, nullptr, {}},
    {&F::GroupBox3, "GroupBox3", ClientArea, 270, 6, 197, 243, "   Puissance de sort :    ", 0, nullptr, {}},
    {&F::GroupBox4, "GroupBox4", ClientArea, 6, 254, 551, 211, "   Puissance elementaliste :   ", 0, nullptr, {}},

    {&F::Label6, "Label6", GroupBox1, 92, 46, 16, 13, "Pur", 0, nullptr, {}},
    {&F::Label7, "Label7", GroupBox1, 144, 46, 33, 13, "Booste", 0, nullptr, {}},
    {&F::Label1, "Label1", GroupBox1, 30, 66, 33, 13, "Force :", 0, nullptr, {}},
    {&F::Label2, "Label2", GroupBox1, 38, 91, 25, 13, "End :", 0, nullptr, {}},
    {&F::Label3, "Label3", GroupBox1, 35, 112, 28, 13, "Dext :", 0, nullptr, {}},
    {&F::Label4, "Label4", GroupBox1, 38, 139, 25, 13, "Sag :", 0, nullptr, {}},
    {&F::Label5, "Label5", GroupBox1, 45, 162, 18, 13, "Int :", 0, nullptr, {}},
    {&F::Label26, "Label26", GroupBox3, 84, 18, 25, 13, "Puiss", 0, nullptr, {}},
    {&F::Label20, "Label20", GroupBox3, 20, 38, 34, 13, "Terre : ", 0, nullptr, {}},
    {&F::Label21, "Label21", GroupBox3, 27, 64, 27, 13, "Feu : ", 0, nullptr, {}},
    {&F::Label22, "Label22", GroupBox3, 33, 86, 21, 13, "Air : ", 0, nullptr, {}},
    {&F::Label23, "Label23", GroupBox3, 26, 110, 28, 13, "Eau : ", 0, nullptr, {}},
    {&F::Label24, "Label24", GroupBox3, 8, 132, 46, 13, "Lumiere : ", 0, nullptr, {}},
    {&F::Label46, "Label46", GroupBox3, 16, 156, 38, 13, "Necro : ", 0, nullptr, {}},
    {&F::Label28, "Label28", GroupBox4, 28, 26, 34, 13, "Terre : ", 0, nullptr, {}},
    {&F::Label29, "Label29", GroupBox4, 35, 52, 27, 13, "Feu : ", 0, nullptr, {}},
    {&F::Label30, "Label30", GroupBox4, 41, 74, 21, 13, "Air : ", 0, nullptr, {}},
    {&F::Label31, "Label31", GroupBox4, 34, 98, 28, 13, "Eau : ", 0, nullptr, {}},
    {&F::Label32, "Label32", GroupBox4, 16, 120, 46, 13, "Lumiere : ", 0, nullptr, {}},
    {&F::Label45, "Label45", GroupBox4, 24, 148, 38, 13, "Necro : ", 0, nullptr, {}},
    {&F::Label47, "Label47", GroupBox3, 14, 192, 99, 27, "Rang de puissance magique brute : ", 0, nullptr, {}, nullptr, Wrapped},

    {&F::Gauge1, "Gauge1", GroupBox4, 72, 26, 411, 17, "", 0, "Jauge Terre", GaugeRole(Terre), nullptr, NoOption, clGreen},
    {&F::Gauge2, "Gauge2", GroupBox4, 72, 52, 411, 17, "", 0, "Jauge Feu", GaugeRole(Feu), nullptr, NoOption, clRed},
    {&F::Gauge3, "Gauge3", GroupBox4, 72, 74, 411, 17, "", 0, "Jauge Air", GaugeRole(Air), nullptr, NoOption, clBtnFace},
    {&F::Gauge4, "Gauge4", GroupBox4, 74, 96, 411, 17, "", 0, "Jauge Eau", GaugeRole(Eau), nullptr, NoOption, clBlue},
    {&F::Gauge5, "Gauge5", GroupBox4, 72, 120, 411, 17, "", 0, "Jauge Lumiere", GaugeRole(Lumiere), nullptr, NoOption, clYellow},
    {&F::Gauge7, "Gauge7", GroupBox4, 72, 148, 411, 17, "", 0, "Jauge Necro", GaugeRole(Necro), nullptr, NoOption, clBlack},

    {&F::Edit1, "Edit1", GroupBox1, 82, 63, 41, 21, "0", 1, "Force, pur", PureRole(Force)},
    {&F::Edit6, "Edit6", GroupBox1, 140, 63, 41, 21, "", 6, "Force, booste", BoostedRole(Force)},
    {&F::Edit2, "Edit2", GroupBox1, 82, 87, 41, 21, "0", 2, "End, pur", PureRole(End)},
    {&F::Edit7, "Edit7", GroupBox1, 140, 87, 41, 21, "", 7, "End, booste", BoostedRole(End)},
    {&F::Edit3, "Edit3", GroupBox1, 82, 110, 41, 21, "0", 3, "Dext, pur", PureRole(Dext)},
    {&F::Edit8, "Edit8", GroupBox1, 140, 110, 41, 21, "", 8, "Dext, booste", BoostedRole(Dext)},
    {&F::Edit4, "Edit4", GroupBox1, 82, 134, 41, 21, "0", 4, "Sag, pur", PureRole(Sag)},
    {&F::Edit9, "Edit9", GroupBox1, 140, 134, 41, 21, "", 9, "Sag, booste", BoostedRole(Sag)},
    {&F::Edit5, "Edit5", GroupBox1, 82, 157, 41, 21, "0", 5, "Int, pur", PureRole(Int)},
    {&F::Edit10, "Edit10", GroupBox1, 140, 159, 41, 21, "", 10, "Int, booste", BoostedRole(Int)},
    {&F::Edit11, "Edit11", GroupBox3, 78, 35, 41, 21, "0", 11, "Puissance de sort, Terre", SpellRole(Terre)},
    {&F::Edit12, "Edit12", GroupBox3, 78, 59, 41, 21, "0", 12, "Puissance de sort, Feu", SpellRole(Feu)},
    {&F::Edit14, "Edit14", GroupBox3, 78, 82, 41, 21, "0", 14, "Puissance de sort, Air", SpellRole(Air)},
    {&F::Edit13, "Edit13", GroupBox3, 78, 106, 41, 21, "0", 13, "Puissance de sort, Eau", SpellRole(Eau)},
    {&F::Edit15, "Edit15", GroupBox3, 78, 129, 41, 21, "0", 15, "Puissance de sort, Lumiere", SpellRole(Lumiere)},
    {&F::Edit30, "Edit30", GroupBox3, 78, 153, 41, 21, "0", 16, "Puissance de sort, Necro", SpellRole(Necro)},
    {&F::Edit39, "Edit39", GroupBox3, 138, 195, 41, 21, "", 17, "Rang de puissance magique brute", RankRole(), nullptr, ReadOnly},
    {&F::Edit32, "Edit32", GroupBox4, 498, 26, 41, 21, "", 18, "Puissance elementaliste, Terre", PowerRole(Terre)},
    {&F::Edit33, "Edit33", GroupBox4, 498, 50, 41, 21, "", 19, "Puissance elementaliste, Feu", PowerRole(Feu)},
    {&F::Edit35, "Edit35", GroupBox4, 498, 73, 41, 21, "", 21, "Puissance elementaliste, Air", PowerRole(Air)},
    {&F::Edit34, "Edit34", GroupBox4, 498, 97, 41, 21, "", 20, "Puissance elementaliste, Eau", PowerRole(Eau)},
    {&F::Edit37, "Edit37", GroupBox4, 498, 121, 41, 21, "", 22, "Puissance elementaliste, Lumiere", PowerRole(Lumiere)},
    {&F::Edit38, "Edit38", GroupBox4, 498, 146, 41, 21, "", 23, "Puissance elementaliste, Necro", PowerRole(Necro)},

    {&F::Button1, "Button1", ClientArea, 482, 116, 75, 25, "Quitter", 24, nullptr, {}, &F::Button1Click},
    {&F::Button2, "Button2", ClientArea, 480, 44, 75, 25, "Calculer", 25, nullptr, {}, &F::Button2Click},
    {&F::Button3, "Button3", ClientArea, 482, 80, 75, 25, "A propos", 26, nullptr, {}, &F::Button3Click},
};
// clang-format on

// The widget a row created in `form`.
QWidget* WidgetOf(const TForm1& form, const TControlRow& row)
{
    return std::visit([&form](auto member) -> QWidget* { return form.*member; }, row.Member);
}

// The rows that Tab reaches, in tab order.
std::vector<const TControlRow*> TabRows()
{
    std::vector<const TControlRow*> rows;
    for (const TControlRow& row : ControlRows) {
        if (row.TabPosition > 0)
            rows.push_back(&row);
    }
    std::sort(rows.begin(), rows.end(),
              [](const TControlRow* a, const TControlRow* b) { return a->TabPosition < b->TabPosition; });
    return rows;
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : TForm(parent),
      FErrorReport([](const std::string& message) { Application->ShowException(message); }),
      FStatFields(FErrorReport)
{
    Form1 = this;
    Application->SetMainForm(*this);
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Estimation de la puissance d'un perso :"));
    setFont(WindowFont());
    CreateControls();
    BindStatFields();

    // The first focus runs FormActivate; watch for it until it has run.
    qApp->installEventFilter(this);

    SetOuterGeometry(QRect(WindowLeft, WindowTop, WindowWidth, WindowHeight));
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
    FCanvas->setMinimumSize(ExtentRight, ExtentBottom);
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
    for (const TControlRow& row : ControlRows) {
        QWidget* const parent = parentOf(row.Parent);
        const QString text = QString::fromUtf8(row.Text);
        const QRect place(row.Left, row.Top, row.Width, row.Height);
        QWidget* created = nullptr;
        std::visit(
            [&](auto member) {
                using TControl = std::remove_pointer_t<std::remove_reference_t<decltype(this->*member)>>;
                TControl* control = nullptr;
                if constexpr (std::is_same_v<TControl, TGroupBox> || std::is_same_v<TControl, TButton>) {
                    control = new TControl(text, parent);
                    control->setGeometry(place);
                } else if constexpr (std::is_same_v<TControl, QLabel>) {
                    control = new QLabel(text, parent);
                    control->setTextFormat(Qt::PlainText);
                    if (row.Options & Wrapped) {
                        control->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
                        control->setWordWrap(true);
                        control->setGeometry(place);
                    } else {
                        control->setFocusPolicy(Qt::NoFocus);
                        control->setContentsMargins(0, 0, 0, 0);
                        control->setMargin(0);
                        const int width = control->fontMetrics().horizontalAdvance(text);
                        control->setGeometry(place.right() + 1 - width, place.top(), width, place.height());
                    }
                } else if constexpr (std::is_same_v<TControl, TEdit>) {
                    control = new TEdit(parent);
                    control->setGeometry(place);
                    control->setText(text);
                    control->setReadOnly(row.Options & ReadOnly);
                } else {
                    control = new TGauge(parent);
                    control->setGeometry(place);
                    control->SetForeColor(QtColor(row.Color, this));
                }
                this->*member = control;
                created = control;
            },
            row.Member);
        created->setObjectName(QString::fromLatin1(row.Name));
        if (row.AccessibleName)
            created->setAccessibleName(QString::fromUtf8(row.AccessibleName));
        if (auto* button = qobject_cast<TButton*>(created)) {
            connect(button, &QPushButton::clicked, this,
                    [this, handler = row.Click] { Application->Protect([this, handler] { (this->*handler)(); }); });
        }
    }

    QWidget* previous = nullptr;
    for (const TControlRow* row : TabRows()) {
        QWidget* next = WidgetOf(*this, *row);
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

void TForm1::BindStatFields()
{
    // Each statistic field runs its rule on every change; the model calls it inside its
    // own error boundary.
    for (const TControlRow& row : ControlRows) {
        const auto stat = static_cast<TStat>(row.Role.Index);
        if (row.Role.Kind == TRoleKind::Pure) {
            FStatFields.Pure(stat).SetOnChange([this, stat] { FStatFields.PureChanged(stat); });
            static_cast<TEdit*>(WidgetOf(*this, row))->Bind(FStatFields.Pure(stat));
        } else if (row.Role.Kind == TRoleKind::Boosted) {
            FStatFields.Boosted(stat).SetOnChange([this, stat] { FStatFields.BoostedChanged(stat); });
            static_cast<TEdit*>(WidgetOf(*this, row))->Bind(FStatFields.Boosted(stat));
        }
    }
}

QWidget* TForm1::Control(TRole role) const
{
    if (role.Kind == TRoleKind::None)
        return nullptr;
    for (const TControlRow& row : ControlRows) {
        if (row.Role == role)
            return WidgetOf(*this, row);
    }
    return nullptr;
}

TRole TForm1::RoleOf(const QWidget* control) const
{
    for (const TControlRow& row : ControlRows) {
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
    for (const TControlRow* row : TabRows())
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

void TForm1::Button1Click()
{
    Form1->close();
}

void TForm1::Button2Click()
{
    // Each step may raise; what was written before it stays.
    TPowerInput input;
    input.BoostedSag = FieldTextToInt(Edit9->FieldText());
    input.BoostedInt = FieldTextToInt(Edit10->FieldText());
    Edit39->SetFieldText(IntToFieldText(ComputeRank(input.BoostedSag, input.BoostedInt)));

    for (const TElement element : ReadingOrder)
        input.SpellPower[Index(element)] = FieldTextToInt(SpellField(element)->FieldText());
    const TPowerResult result = ComputePower(input);

    for (const TElement element : AllElements) {
        if (result.Failure != TFailure::None && result.FailedAt == element)
            RaiseFailure(result);
        Gauge(element)->SetProgress(result.GaugePosition[Index(element)]);
    }
    for (const TElement element : AllElements)
        PowerField(element)->SetFieldText(IntToFieldText(result.ShownPower[Index(element)]));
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
