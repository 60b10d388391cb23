#include "Unit2.h"

#include "Application.h"
#include "Button.h"
#include "Controls.h"
#include "Credits.h"
#include "EditMenu.h"
#include "WindowFont.h"

#include <QPlainTextEdit>

TForm2* Form2 = nullptr;

namespace {

QRect PlaceOf(std::string_view name)
{
    const TControlRow& row = *FindControl(AboutControls(), name);
    return {row.Left, row.Top, row.Width, row.Height};
}

} // namespace

TForm2::TForm2(QWidget* parent) : TModalForm(parent)
{
    Form2 = this;
    setObjectName(QString::fromLatin1(AboutWindow.Name));
    setWindowTitle(QString::fromUtf8(AboutWindow.Caption));
    setFont(WindowFont());

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setPlainText(QString::fromUtf8(CreditsText()));
    Memo1->setReadOnly(true);
    // Read-only, yet the caret moves and the text can be selected and copied.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WordWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setTabChangesFocus(true);
    Memo1->setFocusPolicy(Qt::StrongFocus);
    Memo1->setGeometry(PlaceOf("Memo1"));
    Memo1->setAccessibleName(QString::fromUtf8(FindControl(AboutControls(), "Memo1")->AccessibleName));
    Memo1->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, Memo1, [this](const QPoint& at) {
        PopUpFrenchEditMenu(Memo1->createStandardContextMenu(), Memo1->viewport()->mapToGlobal(at));
    });

    Button1 = new TButton(QString::fromUtf8(FindControl(AboutControls(), "Button1")->Text), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(PlaceOf("Button1"));
    connect(Button1, &QPushButton::clicked, this, [this] { Application->Protect([this] { Button1Click(); }); });

    QWidget::setTabOrder(Memo1, Button1);
    SetOuterGeometry(QRect(AboutWindow.Left, AboutWindow.Top, AboutWindow.Width, AboutWindow.Height));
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
