#pragma once
// Stops the caret's blink after a time without input, so that an idle window with the
// caret in a field costs no wake-ups: the caret stays shown, steady, and blinks again
// from the next key press, click or focus change. It changes only the application's
// caret flash time; the fields themselves are Qt's.

#include <QObject>
#include <QTimer>

#include <chrono>

class TCaretBlink : public QObject {
    Q_OBJECT
public:
    // Watches the application's input from now on; the blink stops after `timeout`.
    explicit TCaretBlink(std::chrono::milliseconds timeout, QObject* parent = nullptr);
    // Gives the desktop's flash time back.
    ~TCaretBlink() override;

    bool Blinking() const { return !FStopped; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Stop();

    int FFlashTime; // the desktop's, in milliseconds
    bool FStopped = false;
    QTimer FTimer;
};
