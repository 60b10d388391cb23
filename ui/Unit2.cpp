/*
 * Builds the about window's controls in one pass over its table rows, in tab order, and leaves the
 * end of the modal showing to TModalForm.
 */
#include "Unit2.h"

#include "Button.h"
#include "ControlFactory.h"
#include "Controls.h"
#include "Credits.h"
#include "WindowFont.h"

#include <QPlainTextEdit>

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : TModalForm(parent)
{
    Form2 = this;
    setObjectName(QString::fromLatin1(AboutWindow.Name));
    setWindowTitle(QString::fromUtf8(AboutWindow.Caption));
    setFont(WindowFont());

    QWidget* previous = nullptr;
    for (const TControlRow* row : TabOrder(AboutControls())) {
        // The memo's text is the credits.
        const QString text = QString::fromUtf8(row->Kind == TControlKind::Memo ? CreditsText() : row->Text);
        QWidget* const created = CreateControl(*row, text, this);
        // Compares addresses, not contents: the match needs FirstFocus and TabOrder to point at
        // the same row object.
        if (row == FirstFocus(AboutControls()))
            SetFirstFocus(created);
        if (row->Kind == TControlKind::Memo)
            Memo1 = static_cast<QPlainTextEdit*>(created);
        if (row->Command == TCommand::Close) {
            Button1 = static_cast<TButton*>(created);
            // Closing raises nothing; the application's event backstop reports anything
            // that would escape it all the same.
            connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
        }
        // The first control has no predecessor; rows A, B, C link A to B, then B to C.
        if (previous)
            QWidget::setTabOrder(previous, created);
        previous = created;
    }
    SetOuterGeometry(QRect(AboutWindow.Left, AboutWindow.Top, AboutWindow.Width, AboutWindow.Height));
}

TForm2::~TForm2()
{
    // Leaves the global alone if another form has since taken it.
    if (Form2 == this)
        Form2 = nullptr;
}

void TForm2::Button1Click()
{
    // Reaches TModalForm::closeEvent, which turns a result still 0 into ClosedResult (2) and so
    // emits ModalEnded.
    close();
}

#include "moc_Unit2.cpp"
