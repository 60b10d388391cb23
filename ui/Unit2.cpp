#include "Unit2.h"

#include "Application.h"
#include "Button.h"
#include "Credits.h"
#include "EditMenu.h"
#include "WindowFont.h"

#include <QPlainTextEdit>

TForm2* Form2 = nullptr;

namespace {

constexpr int Form2Left = 192; // the main window's opening point
constexpr int Form2Top = 107;
constexpr int Form2Width = 360; // outer size
constexpr int Form2Height = 174;

struct TPlace {
    int Left, Top, Width, Height;
};
constexpr TPlace Memo1Place = {8, 8, 329, 85};
constexpr TPlace Button1Place = {148, 108, 75, 25};

} // namespace

QString CreditsText()
{
    return QStringLiteral("Logiciel creer par : ") + QStringLiteral(PUISSANCE_AUTHOR_NAME) + QLatin1Char('\n')
           + QStringLiteral(PUISSANCE_AUTHOR_EMAIL) + QLatin1Char('.') + QLatin1Char('\n') + QLatin1Char('\n')
           + QStringLiteral("Merci a ") + QStringLiteral(PUISSANCE_CONTRIBUTOR1) + QStringLiteral(", ")
           + QStringLiteral(PUISSANCE_CONTRIBUTOR2) + QStringLiteral(" et ") + QStringLiteral(PUISSANCE_CONTRIBUTOR3)
           + QStringLiteral(" pour leurs calculs recuperes \n") + QStringLiteral("sur differents forums.\n");
}

TForm2::TForm2(QWidget* parent) : TModalForm(parent)
{
    Form2 = this;
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("A propos"));
    setFont(WindowFont());

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setPlainText(CreditsText());
    Memo1->setReadOnly(true);
    // Read-only, yet the caret moves and the text can be selected and copied.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WordWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setTabChangesFocus(true);
    Memo1->setFocusPolicy(Qt::StrongFocus);
    Memo1->setGeometry(Memo1Place.Left, Memo1Place.Top, Memo1Place.Width, Memo1Place.Height);
    Memo1->setAccessibleName(QStringLiteral("A propos, texte"));
    Memo1->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, Memo1, [this](const QPoint& at) {
        PopUpFrenchEditMenu(Memo1->createStandardContextMenu(), Memo1->viewport()->mapToGlobal(at));
    });

    Button1 = new TButton(QStringLiteral("Ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(Button1Place.Left, Button1Place.Top, Button1Place.Width, Button1Place.Height);
    connect(Button1, &QPushButton::clicked, this, [this] { Application->Protect([this] { Button1Click(); }); });

    QWidget::setTabOrder(Memo1, Button1);
    SetOuterGeometry(QRect(Form2Left, Form2Top, Form2Width, Form2Height));
}

TForm2::~TForm2()
{
    if (Form2 == this)
        Form2 = nullptr;
}

void TForm2::Button1Click()
{
    Form2->close();
}

#include "moc_Unit2.cpp"
