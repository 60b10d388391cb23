#pragma once
// The application object: the title derived from the program file's name, the error box,
// the error boundary around every handler, the modal show of a form, and the run loop
// that ends when the main window closes. It stands in for the class library's
// application object on Qt; the windows' own work lives in TForm1 and TForm2.

#include <QApplication>
#include <QByteArray>
#include <QFont>
#include <QString>

#include <exception>
#include <string>

class QWidget;
class TModalForm;

// "CALCUL.EXE" gives "Calcul", "Mon.Calcul.exe" gives "Mon": the name after the last path
// separator, cut before its first ".", every character after the first in lower case.
QString ApplicationTitleFromPath(const QString& programPath);

// The error box's text: a full stop is added after a non-empty message whose last
// character's code is above that of "." (a letter, a digit, ":" or "?").
QString ErrorBoxText(const QString& message);

// The text the box shows for `text`: the whole of it up to a few thousand characters,
// beyond that its beginning and end around an ellipsis; long runs without blanks get
// invisible break opportunities. The box stays usable and within the screen.
QString ErrorBoxDisplayText(const QString& text);

// The font of both windows.
QFont WindowFont();

// The Qt platform to open the windows on: the user's choice (QT_QPA_PLATFORM) when there
// is one; otherwise X11 when an X display is named, with Wayland as the fallback; otherwise
// empty, which leaves the choice to Qt. On a Wayland desktop X11 comes through XWayland,
// where the program can place its windows itself; a Wayland surface cannot be placed.
QByteArray PlatformToOpen(const QByteArray& chosen, const QByteArray& x11Display);

// The name of the installed desktop entry, without ".desktop": docks match the windows
// (WM_CLASS on X11, the application id on Wayland) to the entry by it.
inline constexpr char DesktopEntryName[] = "puissance";

// Catches what escapes a handler's body; exceptions never cross Qt's event loop.
class TQtApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

class TApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    const QString& Title() const { return FTitle; }

    // The error box: caption the title, stop icon, OK alone, text shown as plain text.
    // Returns when the user has closed it; focus goes back where it was.
    void ShowException(const QString& message);
    void ShowException(const std::string& messageUtf8) { ShowException(QString::fromStdString(messageUtf8)); }

    // The error boundary: runs `handler`; an error ends it and is shown in the box.
    template <class THandler>
    void Protect(THandler&& handler) noexcept
    {
        try {
            handler();
        } catch (...) {
            ReportCurrentException();
        }
    }
    void ReportCurrentException() noexcept;

    // Shows `form` modally over the other windows, which take no input meanwhile, and
    // returns its modal result once it is closed (2 for every way of closing it).
    int ShowModal(TModalForm& form);

    // Shows the main window and runs the event loop until it is closed; exit code 0.
    int Run(QWidget& mainForm);

private:
    // Sets the platform that the Qt application object will open, then gives argc back.
    static int& ChoosePlatform(int& argc);

    TQtApplication FQt;
    QString FTitle;
};

extern TApplication* Application;
