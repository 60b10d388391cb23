#pragma once
// The application object: the title derived from the program file's name, the error box,
// the backstop that shows an error escaping any event, the modal show of a form, and the run loop
// that ends when the main window closes, whether closed by the user or by a signal
// from the session. The windows' own work lives in TForm1 and TForm2.

#include <QApplication>
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <memory>
#include <string>
#include <vector>

class TCaretBlink;
class TEndSignals;
class TModalForm;

// The Qt platform to open the windows on: the user's choice (QT_QPA_PLATFORM) when there
// is one; otherwise X11 when an X display is named, with Wayland as the fallback; otherwise
// empty, which leaves the choice to Qt. On a Wayland desktop X11 comes through XWayland,
// where the program can place its windows itself; a Wayland surface cannot be placed.
QByteArray PlatformToOpen(const QByteArray& chosen, const QByteArray& x11Display);

// The name of the installed desktop entry, without ".desktop", and the AppStream component
// id: docks match the windows (WM_CLASS on X11, the application id on Wayland) to the
// entry by it. Set once, in the top CMakeLists.txt.
inline constexpr char DesktopEntryName[] = PUISSANCE_APP_ID;

// Catches what escapes a handler's body; exceptions never cross Qt's event loop.
class TQtApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

class TApplication {
public:
    // The program reads no command line: Qt sees the program's name alone, so none of
    // its own options (-platform, -geometry, -stylesheet, -reverse...) has any effect.
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    const QString& Title() const { return FTitle; }

    // The main window: the first form made (TForm1), set once.
    void SetMainForm(QWidget& form);

    // The window that takes the user's input: the modal form shown last, or else the
    // main window. Boxes and modal forms go back to it when they close, whichever
    // window the window manager calls active at that moment (maybe none).
    QWidget* InputWindow() const;

    // The error box: caption the title, stop icon, OK alone, text shown as plain text.
    // Returns when the user has closed it; the input window is activated again with the
    // focus on the control that had it there.
    void ShowException(const QString& message);
    void ShowException(const std::string& messageUtf8) { ShowException(QString::fromStdString(messageUtf8)); }

    // The backstop of the event loop (TQtApplication::notify): shows the error being
    // handled in the box. The windows' handlers run inside the window model's own error
    // boundary (form/FormModel.h); this catches only what escapes an event elsewhere.
    void ReportCurrentException() noexcept;

    // Shows `form` modally over the other windows, which take no input meanwhile, and
    // returns its modal result once it is closed (TModalForm::ClosedResult for every way
    // of closing it).
    int ShowModal(TModalForm& form);

    // Closing the main window posts the end request: the events already in the queue
    // are handled, then the run loop (and any modal loop) ends. The window stays on the
    // screen until then. Terminated() is true once the request has been taken.
    void Terminate();
    bool Terminated() const { return FTerminated; }

    // Shows the main window and runs the event loop until it is closed; then the exit
    // work: every window hidden; exit code 0. SIGTERM, SIGHUP and SIGINT close the main
    // window as the user would (a signal ignored at start stays ignored, as nohup wants).
    int Run(QWidget& mainForm);

private:
    // Sets the platform that the Qt application object will open, then gives argc back.
    static int& ChoosePlatform(int& argc);

    // A session's or a terminal's end signal closes the main window as the user would.
    void EndSignalReceived();

    // Qt's copy of the command line: the program's name and nothing else. Declared
    // before FQt, which keeps a reference to the count.
    int FArgc;
    char* FArgv[2];
    TQtApplication FQt;
    QString FTitle;
    QPointer<QWidget> FMainForm;
    std::vector<QPointer<QWidget>> FModalForms; // shown modally, innermost last
    std::unique_ptr<TEndSignals> FEndSignals;
    std::unique_ptr<TCaretBlink> FCaretBlink;
    bool FRunning = false;
    bool FEndRequested = false;
    bool FTerminated = false;
};

extern TApplication* Application;
