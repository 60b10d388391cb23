#include "Application.h"

#include "CaretBlink.h"
#include "ErrorText.h"
#include "Errors.h"
#include "ModalForm.h"

#include <QEventLoop>
#include <QIcon>
#include <QPixmap>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

TApplication* Application = nullptr;

namespace {
// Ten seconds without input stop the caret's blink, as on GNOME desktops.
constexpr std::chrono::seconds CaretBlinkTimeout{10};

// The signals that end a session or a terminal's job: log-out and shut-down send SIGTERM
// or SIGHUP, Ctrl+C in a terminal SIGINT. Their handler only writes the signal's number
// into a pipe that the event loop watches (the one safe thing a handler can do); the
// loop then closes the main window as the user would.
constexpr int EndSignals[] = {SIGTERM, SIGHUP, SIGINT};
int SignalPipe[2] = {-1, -1};

void EndSignalHandler(int number)
{
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &byte, 1);
    errno = savedErrno;
}

// The window goes back to the front with the focus on the control that had it there.
void ReturnTo(QWidget* window, QWidget* focus)
{
    if (!window || !window->isVisible())
        return;
    window->activateWindow();
    if (focus && focus->window() == window)
        focus->setFocus(Qt::ActiveWindowFocusReason);
}
} // namespace

namespace {
// MAINICON: 32 × 32 in the sixteen classic colours, the picture that icons/puissance.svg
// traces square for square.
#include "icons/MainIcon.xpm"

// Both windows' icon and the task list's. The scalable picture, drawn by Qt's SVG icon
// engine (libqt6svg6) at every size the desktop asks for: title bars and task lists at
// any scale, window switchers. Without that engine, the 32 × 32 picture alone.
QIcon WindowIcon()
{
    QIcon icon(QStringLiteral(":/icons/puissance.svg"));
    if (icon.pixmap(QSize(32, 32), 1.0).isNull())
        return QIcon(QPixmap(MainIconXpm));
    return icon;
}
} // namespace

QFont WindowFont()
{
    // The layout was drawn for text 13 pixels high: a sans-serif face whose text is that
    // high at 11 pixels, and narrow enough for the labels' widths. The package depends on
    // the font package that holds it.
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setPixelSize(11);
    font.setStyleHint(QFont::SansSerif);
    if (QFontInfo(font).family() == font.family())
        return font;

    // The face is missing (another distribution, a trimmed system), and the one found in
    // its place is often wider or taller: the rank label would need a third line and the
    // labels would grow past their groups' edges. So the face found is made no taller
    // than 13 pixels and narrowed until the longest caption is no wider than with
    // DejaVu Sans Condensed, where it is 179 pixels.
    constexpr int LineHeight = 13;
    constexpr int LongestCaptionWidth = 179;
    const QString longestCaption = QStringLiteral("Rang de puissance magique brute : ");
    while (font.pixelSize() > 6 && QFontMetrics(font).height() > LineHeight)
        font.setPixelSize(font.pixelSize() - 1);
    // Qt narrows a face that has no narrower style itself; a family with a condensed
    // style may switch to it, hence a few rounds.
    for (int round = 0; round < 4; ++round) {
        const int width = QFontMetrics(font).horizontalAdvance(longestCaption);
        if (width <= LongestCaptionWidth)
            break;
        const int stretch = font.stretch() == QFont::AnyStretch ? 100 : font.stretch();
        font.setStretch(std::max(1, stretch * LongestCaptionWidth / width));
    }
    return font;
}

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
    WatchEndSignals();
    FCaretBlink = std::make_unique<TCaretBlink>(CaretBlinkTimeout);
}

TApplication::~TApplication()
{
    if (FSignalNotifier) {
        FSignalNotifier.reset();
        for (const int number : EndSignals) {
            struct sigaction current = {};
            if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == EndSignalHandler)
                std::signal(number, SIG_DFL);
        }
        ::close(SignalPipe[0]);
        ::close(SignalPipe[1]);
        SignalPipe[0] = SignalPipe[1] = -1;
    }
    Application = nullptr;
}

void TApplication::WatchEndSignals()
{
    if (SignalPipe[0] >= 0 || ::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    FSignalNotifier = std::make_unique<QSocketNotifier>(SignalPipe[0], QSocketNotifier::Read);
    QObject::connect(FSignalNotifier.get(), &QSocketNotifier::activated, &FQt, [this] { EndSignalReceived(); });
    for (const int number : EndSignals) {
        struct sigaction previous = {};
        if (sigaction(number, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue; // started with it ignored (nohup, a background job): it stays so
        struct sigaction action = {};
        action.sa_handler = EndSignalHandler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(number, &action, nullptr);
    }
}

void TApplication::EndSignalReceived()
{
    unsigned char bytes[16];
    while (::read(SignalPipe[0], bytes, sizeof bytes) > 0) {
    }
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

    QMessageBox box(QMessageBox::Critical, FTitle, QString::fromStdString(ErrorBoxDisplayText(ErrorBoxText(message.toStdString()))), QMessageBox::Ok,
                    window);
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
        form.SetModalResult(2); // the application ended meanwhile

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
