#include "Application.h"

#include "CaretBlink.h"
#include "EndSignals.h"
#include "ErrorText.h"
#include "Errors.h"
#include "ModalForm.h"

#include <QEventLoop>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QStyleFactory>
#include <QWidget>
#include <QWindow>

#include <chrono>

TApplication* Application = nullptr;

namespace {
// Ten seconds without input stop the caret's blink, so that an idle window costs no
// wake-ups.
constexpr std::chrono::seconds CaretBlinkTimeout{10};

// The window goes back to the front with the focus on the control that had it there.
void ReturnTo(QWidget* window, QWidget* focus)
{
    if (!window || !window->isVisible())
        return;
    window->activateWindow();
    if (focus && focus->window() == window)
        focus->setFocus(Qt::ActiveWindowFocusReason);
}

// 32 × 32 in the sixteen classic colours, the picture that icons/puissance.svg traces
// square for square.
#include "icons/MainIcon.xpm"

// Both windows' icon and the task list's. The scalable picture, drawn by Qt's SVG icon
// engine (libqt6svg6) at every size the desktop asks for: title bars and task lists at
// any scale, window switchers. Without that engine, the 32 × 32 picture alone.
// The engine reads the file when the icon is made; a null icon is one that nothing could
// read. No picture is drawn here: the platform draws the sizes it sets on the window.
QIcon WindowIcon()
{
    QIcon icon(QStringLiteral(":/icons/puissance.svg"));
    if (icon.isNull())
        return QIcon(QPixmap(MainIconXpm));
    return icon;
}
} // namespace

QByteArray PlatformToOpen(const QByteArray& chosen, const QByteArray& x11Display)
{
    if (!chosen.isEmpty())
        return chosen;
    if (!x11Display.isEmpty())
        return QByteArrayLiteral("xcb;wayland");
    return {};
}

int& TApplication::ChoosePlatform(int& argc)
{
    // Qt reads the variable once, when the application object is made; nothing else
    // reads it, and the program starts no other process that could inherit it.
    const QByteArray platform = PlatformToOpen(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    return argc;
}

bool TQtApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (Application)
            Application->ReportCurrentException();
        return false;
    }
}

TApplication::TApplication(int& argc, char** argv)
    : FArgc(argc > 0 ? 1 : 0), FArgv{argc > 0 ? argv[0] : nullptr, nullptr}, FQt(ChoosePlatform(FArgc), FArgv),
      FTitle(QString::fromStdString(ApplicationTitleFromPath(QCoreApplication::applicationFilePath().toStdString())))
{
    Application = this;
    // The title names the program on the desktop (WM_CLASS on X11). Not the display name:
    // Qt would append that to every window caption.
    QCoreApplication::setApplicationName(FTitle);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopEntryName));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setWindowIcon(WindowIcon());
    // Closing the main window ends the run, whatever else is open (see Run).
    QApplication::setQuitOnLastWindowClosed(false);
    FEndSignals = std::make_unique<TEndSignals>([this] { EndSignalReceived(); });
    FCaretBlink = std::make_unique<TCaretBlink>(CaretBlinkTimeout);
}

TApplication::~TApplication()
{
    // First of all, so that a signal arriving meanwhile ends the process at once.
    FEndSignals.reset();
    Application = nullptr;
}

void TApplication::EndSignalReceived()
{
    if (FMainForm)
        FMainForm->close();
    else
        Terminate();
}

void TApplication::SetMainForm(QWidget& form)
{
    if (!FMainForm)
        FMainForm = &form;
}

QWidget* TApplication::InputWindow() const
{
    for (auto form = FModalForms.rbegin(); form != FModalForms.rend(); ++form) {
        if (*form)
            return *form;
    }
    return FMainForm;
}

void TApplication::Terminate()
{
    if (FEndRequested)
        return;
    FEndRequested = true;
    // Posted behind the events already queued, which are handled first.
    QMetaObject::invokeMethod(
        &FQt,
        [this] {
            FTerminated = true;
            if (FRunning)
                QCoreApplication::exit(0); // ends the run loop and every modal loop in it
        },
        Qt::QueuedConnection);
}

void TApplication::ReportCurrentException() noexcept
{
    ShowException(CurrentExceptionMessage());
}

void TApplication::ShowException(const QString& message)
{
    QPointer<QWidget> window = InputWindow();
    QPointer<QWidget> focus = window ? window->focusWidget() : nullptr;

    const QString text = QString::fromStdString(ErrorBoxShownText(message.toStdString()));
    QMessageBox box(QMessageBox::Critical, FTitle, text, QMessageBox::Ok, window);
    // Field texts are quoted in messages: "<b>x</b>" must show as typed, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    ReturnTo(window, focus);
}

int TApplication::ShowModal(TModalForm& form)
{
    QPointer<QWidget> previous = InputWindow();
    QPointer<QWidget> previousFocus = previous ? previous->focusWidget() : nullptr;
    FModalForms.emplace_back(&form);

    QEventLoop loop;
    form.SetModalResult(0);
    const QMetaObject::Connection ended =
        QObject::connect(&form, &TModalForm::ModalEnded, &loop, [&loop] { loop.quit(); });
    form.setWindowModality(Qt::ApplicationModal);
    if (previous) {
        // Transient for the window it was opened from: kept above it, and no task list
        // entry of its own.
        // Native windows now, so that windowHandle() exists for the transient parent.
        form.winId();
        previous->winId();
        form.windowHandle()->setTransientParent(previous->windowHandle());
    }
    form.show();
    form.raise();
    form.activateWindow();
    form.FocusActiveControl();
    if (form.ModalResult() == 0)
        loop.exec(QEventLoop::DialogExec);
    QObject::disconnect(ended);
    FModalForms.pop_back();
    form.hide();
    form.setWindowModality(Qt::NonModal);
    if (form.ModalResult() == 0)
        form.SetModalResult(TModalForm::ClosedResult); // the application ended meanwhile

    ReturnTo(previous, previousFocus);
    return form.ModalResult();
}

int TApplication::Run(QWidget& mainForm)
{
    SetMainForm(mainForm);
    mainForm.show();
    // Without a window manager nothing activates a new window; ask for it, so that the
    // keyboard goes to the program as it would on any desktop.
    mainForm.activateWindow();
    FRunning = true;
    if (!FTerminated)
        QApplication::exec();
    FRunning = false;
    // The exit work: the windows leave the screen, then their owners destroy them.
    // Nothing is saved, nothing is asked.
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    return 0;
}
