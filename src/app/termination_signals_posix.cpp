/*
 * Carries a Unix signal into the Qt event loop: the handler writes its number as one byte into a
 * socket pair, and a notifier on the other end wakes the code that emits received() and ends the
 * loop. The pair is process-wide, so only the object that opened it holds a notifier and undoes
 * the set-up.
 */
#include "app/termination_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler may only write to a descriptor: the rest runs in the event
// loop, where it is safe to touch Qt.
int signalPipe[2] = {-1, -1};

void onSignal(int number)
{
    const char byte = char(number);
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}

constexpr int watched[] = {SIGTERM, SIGINT, SIGHUP};

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    // A second object, or a failed socketpair(), leaves notifier_ null, which tells the destructor
    // to touch nothing.
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    // Child programs must not inherit the pair, and a full buffer must not block the handler.
    for (int fd : signalPipe)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(signalPipe[0], F_SETFL, O_NONBLOCK);
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::onReadable);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : watched)
        ::sigaction(number, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    if (!notifier_)
        return;
    // Default actions return before the descriptors close, so no later signal writes to a closed
    // or reused one.
    for (int number : watched)
        ::signal(number, SIG_DFL);
    delete notifier_;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void TerminationSignals::onReadable()
{
    char byte = 0;
    if (::read(signalPipe[1], &byte, 1) != 1)
        return;
    Q_EMIT received(int(byte));
    QCoreApplication::exit(0);
}
