/*
 * Carries a signal from its handler to the event loop through a socket pair: the handler writes
 * one byte, the notifier wakes Receive, and Receive emits Stopped. The pair is a file-level
 * variable because the handler gets no object to work with.
 */
#include "gui/app/StopSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace varnock {
namespace {

constexpr std::array<int, 3> kStopSignals{SIGTERM, SIGHUP, SIGINT};

// The handler's end [1] and the event loop's end [0].
int stopSocket[2] = {-1, -1};

// Limited to what is allowed in a signal handler. errno is put back because the interrupted code
// may be about to read it.
void OnStopSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(stopSocket[1], &number, 1);
    errno = saved;
}

} // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    // Non-blocking, so a full socket cannot hang the handler. If no pair can be made, the signals
    // keep the actions they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, stopSocket) != 0) {
        return;
    }
    notifier_ = new QSocketNotifier(stopSocket[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::Receive);
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        sigaction(kStopSignals[i], &action, &previous_[i]);
    }
    installed_ = true;
}

StopSignals::~StopSignals() {
    // Must come before the sockets are closed, or a late signal would write to a closed or reused
    // descriptor.
    RestoreActions();
    delete notifier_;
    for (int& fd : stopSocket) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
}

void StopSignals::RestoreActions() {
    if (!installed_) {
        return;
    }
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        sigaction(kStopSignals[i], &previous_[i], nullptr);
    }
    installed_ = false;
}

void StopSignals::Receive() {
    unsigned char number = 0;
    if (::read(stopSocket[0], &number, 1) != 1) {
        return;
    }
    RestoreActions();
    emit Stopped(number);
}

} // namespace varnock
