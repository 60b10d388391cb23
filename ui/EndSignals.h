#pragma once
// The signals that end a session or a terminal's job: log-out and shut-down send SIGTERM
// or SIGHUP, Ctrl+C in a terminal SIGINT. While a TEndSignals lives, each of them calls
// its function on the event loop, where anything may be done, instead of ending the
// process; what the program then does is the function's business. A signal that was
// ignored when the object was made (nohup, a background job) stays ignored. One object
// at a time: a second one made while the first lives watches nothing.

#include <functional>
#include <memory>

class QSocketNotifier;

class TEndSignals {
public:
    // Needs the Qt application object, whose event loop calls `received`.
    explicit TEndSignals(std::function<void()> received);
    // The signals it took end the process again.
    ~TEndSignals();
    TEndSignals(const TEndSignals&) = delete;
    TEndSignals& operator=(const TEndSignals&) = delete;

private:
    void Received();

    std::function<void()> FReceived;
    std::unique_ptr<QSocketNotifier> FNotifier;
};
