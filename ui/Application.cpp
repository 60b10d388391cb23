#include "Application.h"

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
#include <QStyleFactory>
#include <QWidget>
#include <QWindow>

#include <algorithm>

TApplication* Application = nullptr;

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
    // A sans-serif face whose text is 13 pixels high at 11 pixels, and narrow enough for
    // the labels' widths. The package depends on the font package that holds it.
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

QString ApplicationTitleFromPath(const QString& programPath)
{
    QString name = programPath.mid(programPath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString ErrorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

QString ErrorBoxDisplayText(const QString& text)
{
    // A label lays out every character it holds; a message quoting a field of a million
    // characters would freeze the box. Nobody reads that much: keep both ends.
    constexpr qsizetype Kept = 2000;
    const QString kept = text.size() <= 2 * Kept ? text : text.left(Kept) + QStringLiteral(" […] ") + text.right(Kept);

    // A word too long for the box is broken, as the desktop's own message boxes do, so
    // that the box stays narrower than the screen: an invisible break opportunity
    // (zero-width space) after every 64 characters of a run without blanks.
    constexpr qsizetype LongestRun = 64;
    QString shown;
    shown.reserve(kept.size() + kept.size() / LongestRun);
    qsizetype run = 0;
    for (const QChar character : kept) {
        run = character.isSpace() ? 0 : run + 1;
        if (run > LongestRun && !character.isLowSurrogate()) {
            shown += QChar(0x200B);
            run = 1;
        }
        shown += character;
    }
    return shown;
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
    : FQt(ChoosePlatform(argc), argv), FTitle(ApplicationTitleFromPath(QCoreApplication::applicationFilePath()))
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
}

TApplication::~TApplication()
{
    Application = nullptr;
}

void TApplication::ReportCurrentException() noexcept
{
    try {
        throw;
    } catch (const Exception& error) {
        ShowException(error.GetMessage());
    } catch (const std::exception& error) {
        ShowException(std::string(error.what()));
    } catch (...) {
        ShowException(QString());
    }
}

void TApplication::ShowException(const QString& message)
{
    QPointer<QWidget> window = QApplication::activeWindow();
    QPointer<QWidget> focus = QApplication::focusWidget();

    QMessageBox box(QMessageBox::Critical, FTitle, ErrorBoxDisplayText(ErrorBoxText(message)), QMessageBox::Ok,
                    window);
    // Field texts are quoted in messages: "<b>x</b>" must show as typed, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();

    // Back to the window that was active, with the focus where it was.
    if (window && window->isVisible()) {
        window->activateWindow();
        if (focus && focus->window() == window)
            focus->setFocus(Qt::OtherFocusReason);
    }
}

int TApplication::ShowModal(TModalForm& form)
{
    QPointer<QWidget> previous = QApplication::activeWindow();
    QPointer<QWidget> previousFocus = previous ? previous->focusWidget() : nullptr;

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
    form.hide();
    form.setWindowModality(Qt::NonModal);

    if (previous && previous->isVisible()) {
        previous->activateWindow();
        if (previousFocus)
            previousFocus->setFocus(Qt::ActiveWindowFocusReason);
    }
    return form.ModalResult();
}

int TApplication::Run(QWidget& mainForm)
{
    mainForm.show();
    // Without a window manager nothing activates a new window; ask for it, so that the
    // keyboard goes to the program as it would on any desktop.
    mainForm.activateWindow();
    QApplication::exec();
    // The run ends when the main window closes; nothing is saved, nothing is asked.
    return 0;
}
