#include "Unit1.h"

#include "Application.h"
#include "Button.h"
#include "Edit.h"
#include "FieldText.h"
#include "Gauges.h"
#include "GroupBox.h"
#include "Unit2.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QScrollArea>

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

enum class TParent { GroupBox1, GroupBox3, GroupBox4 };

struct TGroupRow {
    TGroupBox* TForm1::*Control;
    const char* Name;
    int Left, Top, Width, Height;
    const char* Caption;
};

const TGroupRow GroupRows[] = {
    {&TForm1::GroupBox1, "GroupBox1", 6, 6, 259, 241, "    Statistiques :    "},
    {&TForm1::GroupBox3, "GroupBox3", 270, 6, 197, 243, "   Puissance de sort :    "},
    {&TForm1::GroupBox4, "GroupBox4", 6, 254, 551, 211, "   Puissance elementaliste :   "},
};

struct TButtonRow {
    TButton* TForm1::*Control;
    const char* Name;
    int Left, Top, Width, Height;
    const char* Caption;
};

const TButtonRow ButtonRows[] = {
    {&TForm1::Button1, "Button1", 482, 116, 75, 25, "Quitter"},
    {&TForm1::Button2, "Button2", 480, 44, 75, 25, "Calculer"},
    {&TForm1::Button3, "Button3", 482, 80, 75, 25, "A propos"},
};

// Labels size themselves to their text and keep the right edge Left + Width, where the
// listed width is the text's width in the original font.
struct TLabelRow {
    QLabel* TForm1::*Control;
    const char* Name;
    TParent Parent;
    int Left, Top, Width;
    const char* Caption;
};

const TLabelRow LabelRows[] = {
    {&TForm1::Label6, "Label6", TParent::GroupBox1, 92, 46, 16, "Pur"},
    {&TForm1::Label7, "Label7", TParent::GroupBox1, 144, 46, 33, "Booste"},
    {&TForm1::Label1, "Label1", TParent::GroupBox1, 30, 66, 33, "Force :"},
    {&TForm1::Label2, "Label2", TParent::GroupBox1, 38, 91, 25, "End :"},
    {&TForm1::Label3, "Label3", TParent::GroupBox1, 35, 112, 28, "Dext :"},
    {&TForm1::Label4, "Label4", TParent::GroupBox1, 38, 139, 25, "Sag :"},
    {&TForm1::Label5, "Label5", TParent::GroupBox1, 45, 162, 18, "Int :"},
    {&TForm1::Label26, "Label26", TParent::GroupBox3, 84, 18, 25, "Puiss"},
    {&TForm1::Label20, "Label20", TParent::GroupBox3, 20, 38, 34, "Terre : "},
    {&TForm1::Label21, "Label21", TParent::GroupBox3, 27, 64, 27, "Feu : "},
    {&TForm1::Label22, "Label22", TParent::GroupBox3, 33, 86, 21, "Air : "},
    {&TForm1::Label23, "Label23", TParent::GroupBox3, 26, 110, 28, "Eau : "},
    {&TForm1::Label24, "Label24", TParent::GroupBox3, 8, 132, 46, "Lumiere : "},
    {&TForm1::Label46, "Label46", TParent::GroupBox3, 16, 156, 38, "Necro : "},
    {&TForm1::Label28, "Label28", TParent::GroupBox4, 28, 26, 34, "Terre : "},
    {&TForm1::Label29, "Label29", TParent::GroupBox4, 35, 52, 27, "Feu : "},
    {&TForm1::Label30, "Label30", TParent::GroupBox4, 41, 74, 21, "Air : "},
    {&TForm1::Label31, "Label31", TParent::GroupBox4, 34, 98, 28, "Eau : "},
    {&TForm1::Label32, "Label32", TParent::GroupBox4, 16, 120, 46, "Lumiere : "},
    {&TForm1::Label45, "Label45", TParent::GroupBox4, 24, 148, 38, "Necro : "},
};

// Label47 alone has a fixed size, centred text and word wrap.
constexpr int Label47Left = 14, Label47Top = 192, Label47Width = 99, Label47Height = 27;
constexpr const char* Label47Caption = "Rang de puissance magique brute : ";

struct TEditRow {
    TEdit* TForm1::*Control;
    const char* Name;
    TParent Parent;
    int Left, Top;
    const char* Text;
    bool ReadOnly;
};
constexpr int EditWidth = 41;
constexpr int EditHeight = 21;

const TEditRow EditRows[] = {
    {&TForm1::Edit1, "Edit1", TParent::GroupBox1, 82, 63, "0", false},
    {&TForm1::Edit6, "Edit6", TParent::GroupBox1, 140, 63, "", false},
    {&TForm1::Edit2, "Edit2", TParent::GroupBox1, 82, 87, "0", false},
    {&TForm1::Edit7, "Edit7", TParent::GroupBox1, 140, 87, "", false},
    {&TForm1::Edit3, "Edit3", TParent::GroupBox1, 82, 110, "0", false},
    {&TForm1::Edit8, "Edit8", TParent::GroupBox1, 140, 110, "", false},
    {&TForm1::Edit4, "Edit4", TParent::GroupBox1, 82, 134, "0", false},
    {&TForm1::Edit9, "Edit9", TParent::GroupBox1, 140, 134, "", false},
    {&TForm1::Edit5, "Edit5", TParent::GroupBox1, 82, 157, "0", false},
    {&TForm1::Edit10, "Edit10", TParent::GroupBox1, 140, 159, "", false},
    {&TForm1::Edit11, "Edit11", TParent::GroupBox3, 78, 35, "0", false},
    {&TForm1::Edit12, "Edit12", TParent::GroupBox3, 78, 59, "0", false},
    {&TForm1::Edit14, "Edit14", TParent::GroupBox3, 78, 82, "0", false},
    {&TForm1::Edit13, "Edit13", TParent::GroupBox3, 78, 106, "0", false},
    {&TForm1::Edit15, "Edit15", TParent::GroupBox3, 78, 129, "0", false},
    {&TForm1::Edit30, "Edit30", TParent::GroupBox3, 78, 153, "0", false},
    {&TForm1::Edit39, "Edit39", TParent::GroupBox3, 138, 195, "", true},
    {&TForm1::Edit32, "Edit32", TParent::GroupBox4, 498, 26, "", false},
    {&TForm1::Edit33, "Edit33", TParent::GroupBox4, 498, 50, "", false},
    {&TForm1::Edit35, "Edit35", TParent::GroupBox4, 498, 73, "", false},
    {&TForm1::Edit34, "Edit34", TParent::GroupBox4, 498, 97, "", false},
    {&TForm1::Edit37, "Edit37", TParent::GroupBox4, 498, 121, "", false},
    {&TForm1::Edit38, "Edit38", TParent::GroupBox4, 498, 146, "", false},
};

struct TGaugeRow {
    TGauge* TForm1::*Control;
    const char* Name;
    int Left, Top;
    QColor ForeColor; // invalid: the window's background (clBtnFace)
};
constexpr int GaugeWidth = 411;
constexpr int GaugeHeight = 17;

const TGaugeRow GaugeRows[] = {
    {&TForm1::Gauge1, "Gauge1", 72, 26, QColor(0, 128, 0)},
    {&TForm1::Gauge2, "Gauge2", 72, 52, QColor(255, 0, 0)},
    {&TForm1::Gauge3, "Gauge3", 72, 74, QColor()},
    {&TForm1::Gauge4, "Gauge4", 74, 96, QColor(0, 0, 255)},
    {&TForm1::Gauge5, "Gauge5", 72, 120, QColor(255, 255, 0)},
    {&TForm1::Gauge7, "Gauge7", 72, 148, QColor(0, 0, 0)},
};

// What assistive technologies call each field and gauge: its group, row and column as
// the window shows them. The labels beside them are placed by hand, not tied to them, so
// Qt could not find these names itself.
struct TAccessibleNameRow {
    const char* Control; // object name
    const char* Name;
};

const TAccessibleNameRow AccessibleNameRows[] = {
    {"Edit1", "Force, pur"},
    {"Edit6", "Force, booste"},
    {"Edit2", "End, pur"},
    {"Edit7", "End, booste"},
    {"Edit3", "Dext, pur"},
    {"Edit8", "Dext, booste"},
    {"Edit4", "Sag, pur"},
    {"Edit9", "Sag, booste"},
    {"Edit5", "Int, pur"},
    {"Edit10", "Int, booste"},
    {"Edit11", "Puissance de sort, Terre"},
    {"Edit12", "Puissance de sort, Feu"},
    {"Edit14", "Puissance de sort, Air"},
    {"Edit13", "Puissance de sort, Eau"},
    {"Edit15", "Puissance de sort, Lumiere"},
    {"Edit30", "Puissance de sort, Necro"},
    {"Edit39", "Rang de puissance magique brute"},
    {"Gauge1", "Jauge Terre"},
    {"Edit32", "Puissance elementaliste, Terre"},
    {"Gauge2", "Jauge Feu"},
    {"Edit33", "Puissance elementaliste, Feu"},
    {"Gauge3", "Jauge Air"},
    {"Edit35", "Puissance elementaliste, Air"},
    {"Gauge4", "Jauge Eau"},
    {"Edit34", "Puissance elementaliste, Eau"},
    {"Gauge5", "Jauge Lumiere"},
    {"Edit37", "Puissance elementaliste, Lumiere"},
    {"Gauge7", "Jauge Necro"},
    {"Edit38", "Puissance elementaliste, Necro"},
};

// Tab order across the whole window. The Eau fields come before the Air fields, and
// "Quitter" before "Calculer" and "A propos", as on the original window.
TEdit* TForm1::*const EditTabOrder[] = {
    &TForm1::Edit1,  &TForm1::Edit2,  &TForm1::Edit3,  &TForm1::Edit4,  &TForm1::Edit5,  &TForm1::Edit6,
    &TForm1::Edit7,  &TForm1::Edit8,  &TForm1::Edit9,  &TForm1::Edit10, &TForm1::Edit11, &TForm1::Edit12,
    &TForm1::Edit13, &TForm1::Edit14, &TForm1::Edit15, &TForm1::Edit30, &TForm1::Edit39, &TForm1::Edit32,
    &TForm1::Edit33, &TForm1::Edit34, &TForm1::Edit35, &TForm1::Edit37, &TForm1::Edit38,
};
TButton* TForm1::*const ButtonTabOrder[] = {&TForm1::Button1, &TForm1::Button2, &TForm1::Button3};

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

    // The named handlers run the rules; the model calls them inside its own boundary.
    const std::array<void (TForm1::*)(), StatCount> pureHandlers = {
        &TForm1::Edit1Change, &TForm1::Edit2Change, &TForm1::Edit3Change, &TForm1::Edit4Change, &TForm1::Edit5Change};
    const std::array<void (TForm1::*)(), StatCount> boostedHandlers = {
        &TForm1::Edit6Change, &TForm1::Edit7Change, &TForm1::Edit8Change, &TForm1::Edit9Change, &TForm1::Edit10Change};
    const std::array<TEdit*, StatCount> pureEdits = {Edit1, Edit2, Edit3, Edit4, Edit5};
    const std::array<TEdit*, StatCount> boostedEdits = {Edit6, Edit7, Edit8, Edit9, Edit10};
    for (const TStat stat : AllStats) {
        const size_t i = static_cast<size_t>(stat);
        FStatFields.Pure(stat).SetOnChange([this, handler = pureHandlers[i]] { (this->*handler)(); });
        FStatFields.Boosted(stat).SetOnChange([this, handler = boostedHandlers[i]] { (this->*handler)(); });
        pureEdits[i]->Bind(FStatFields.Pure(stat));
        boostedEdits[i]->Bind(FStatFields.Boosted(stat));
    }

    connect(Button1, &QPushButton::clicked, this, [this] { Application->Protect([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Application->Protect([this] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { Application->Protect([this] { Button3Click(); }); });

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

    for (const TGroupRow& row : GroupRows) {
        auto* group = new TGroupBox(QString::fromUtf8(row.Caption), FCanvas);
        group->setObjectName(QString::fromLatin1(row.Name));
        group->setGeometry(row.Left, row.Top, row.Width, row.Height);
        this->*row.Control = group;
    }
    const auto parentOf = [this](TParent parent) -> QWidget* {
        switch (parent) {
        case TParent::GroupBox1: return GroupBox1;
        case TParent::GroupBox3: return GroupBox3;
        case TParent::GroupBox4: break;
        }
        return GroupBox4;
    };

    for (const TLabelRow& row : LabelRows) {
        auto* label = new QLabel(QString::fromUtf8(row.Caption), parentOf(row.Parent));
        label->setObjectName(QString::fromLatin1(row.Name));
        label->setTextFormat(Qt::PlainText);
        label->setFocusPolicy(Qt::NoFocus);
        label->setContentsMargins(0, 0, 0, 0);
        label->setMargin(0);
        const int width = label->fontMetrics().horizontalAdvance(label->text());
        label->setGeometry(row.Left + row.Width - width, row.Top, width, 13);
        this->*row.Control = label;
    }
    Label47 = new QLabel(QString::fromUtf8(Label47Caption), GroupBox3);
    Label47->setObjectName(QStringLiteral("Label47"));
    Label47->setTextFormat(Qt::PlainText);
    Label47->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label47->setWordWrap(true);
    Label47->setGeometry(Label47Left, Label47Top, Label47Width, Label47Height);

    for (const TGaugeRow& row : GaugeRows) {
        auto* gauge = new TGauge(GroupBox4);
        gauge->setObjectName(QString::fromLatin1(row.Name));
        gauge->setGeometry(row.Left, row.Top, GaugeWidth, GaugeHeight);
        gauge->SetForeColor(row.ForeColor.isValid() ? row.ForeColor : palette().color(QPalette::Window));
        this->*row.Control = gauge;
    }

    for (const TEditRow& row : EditRows) {
        auto* edit = new TEdit(parentOf(row.Parent));
        edit->setObjectName(QString::fromLatin1(row.Name));
        edit->setGeometry(row.Left, row.Top, EditWidth, EditHeight);
        edit->setText(QString::fromUtf8(row.Text));
        edit->setReadOnly(row.ReadOnly);
        this->*row.Control = edit;
    }

    for (const TButtonRow& row : ButtonRows) {
        auto* button = new TButton(QString::fromUtf8(row.Caption), FCanvas);
        button->setObjectName(QString::fromLatin1(row.Name));
        button->setGeometry(row.Left, row.Top, row.Width, row.Height);
        this->*row.Control = button;
    }

    QWidget* previous = nullptr;
    const auto chain = [&previous](QWidget* next) {
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    };
    for (TEdit* TForm1::*edit : EditTabOrder)
        chain(this->*edit);
    for (TButton* TForm1::*button : ButtonTabOrder)
        chain(this->*button);

    for (const TAccessibleNameRow& row : AccessibleNameRows)
        findChild<QWidget*>(QString::fromLatin1(row.Control))->setAccessibleName(QString::fromLatin1(row.Name));
}

TEdit* TForm1::SpellField(TElement element) const
{
    const std::array<TEdit*, ElementCount> fields = {Edit11, Edit12, Edit14, Edit13, Edit15, Edit30};
    return fields[Index(element)];
}

TEdit* TForm1::PowerField(TElement element) const
{
    const std::array<TEdit*, ElementCount> fields = {Edit32, Edit33, Edit35, Edit34, Edit37, Edit38};
    return fields[Index(element)];
}

TGauge* TForm1::Gauge(TElement element) const
{
    const std::array<TGauge*, ElementCount> gauges = {Gauge1, Gauge2, Gauge3, Gauge4, Gauge5, Gauge7};
    return gauges[Index(element)];
}

void TForm1::FormActivate()
{
    FStatFields.CopyPureToBoosted();
}

void TForm1::Edit1Change() { FStatFields.PureChanged(TStat::Force); }
void TForm1::Edit2Change() { FStatFields.PureChanged(TStat::End); }
void TForm1::Edit3Change() { FStatFields.PureChanged(TStat::Dext); }
void TForm1::Edit4Change() { FStatFields.PureChanged(TStat::Sag); }
void TForm1::Edit5Change() { FStatFields.PureChanged(TStat::Int); }
void TForm1::Edit6Change() { FStatFields.BoostedChanged(TStat::Force); }
void TForm1::Edit7Change() { FStatFields.BoostedChanged(TStat::End); }
void TForm1::Edit8Change() { FStatFields.BoostedChanged(TStat::Dext); }
void TForm1::Edit9Change() { FStatFields.BoostedChanged(TStat::Sag); }
void TForm1::Edit10Change() { FStatFields.BoostedChanged(TStat::Int); }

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
        // The gauge takes the low 32 bits and clamps them to its range.
        const auto percent = static_cast<uint64_t>(result.Percent[Index(element)]);
        Gauge(element)->SetProgress(static_cast<int32_t>(static_cast<uint32_t>(percent)));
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
