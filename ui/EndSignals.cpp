#include "EndSignals.h"

#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace {
// The handler only writes the signal's number into a pipe that the event loop watches:
// the one safe thing a handler can do. It is a plain function, hence the pipe here.
constexpr int EndSignals[] = {SIGTERM, SIGHUP, SIGINT};
int SignalPipe[2] = {-1, -1};

void EndSignalHandler(int number)
{
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &byte, 1);
    errno = savedErrno;
}
} // namespace

TEndSignals::TEndSignals(std::function<void()> received) : FReceived(std::move(received))
{
    if (SignalPipe[0] >= 0 || ::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    FNotifier = std::make_unique<QSocketNotifier>(SignalPipe[0], QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, FNotifier.get(), [this] { Received(); });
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

TEndSignals::~TEndSignals()
{
    if (!FNotifier)
        return;
    FNotifier.reset();
    for (const int number : EndSignals) {
        struct sigaction current = {};
        if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == EndSignalHandler)
            std::signal(number, SIG_DFL);
    }
    ::close(SignalPipe[0]);
    ::close(SignalPipe[1]);
    SignalPipe[0] = SignalPipe[1] = -1;
}

void TEndSignals::Received()
{
    unsigned char bytes[16];
    while (::read(SignalPipe[0], bytes, sizeof bytes) > 0) {
    }
    FReceived();
}
