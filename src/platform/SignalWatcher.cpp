#include "SignalWatcher.h"

#ifndef Q_OS_WIN
#include <QSocketNotifier>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>
#endif

namespace Platform {

#ifndef Q_OS_WIN

namespace {

constexpr std::array kSignals{SIGTERM, SIGHUP, SIGINT};

// The write end of the watcher's pipe, for the handler; -1 while no watcher lives.
std::atomic<int> handlerPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free atomic");

// Only what is safe in a signal handler: one byte into a non-blocking pipe. When the pipe is
// full a request is already waiting, so the byte may go.
extern "C" void onSignal(int number) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(handlerPipe.load(), &byte, 1);
    errno = savedErrno;
}

bool setFlags(int fd) {
    const int status = ::fcntl(fd, F_GETFL);
    return status != -1 && ::fcntl(fd, F_SETFL, status | O_NONBLOCK) != -1 &&
           ::fcntl(fd, F_SETFD, FD_CLOEXEC) != -1;
}

}  // namespace

struct SignalWatcher::Private {
    int readEnd = -1;
    int writeEnd = -1;
    std::array<struct sigaction, kSignals.size()> previous{};
    std::array<bool, kSignals.size()> caught{};
    QSocketNotifier* notifier = nullptr;
};

SignalWatcher::SignalWatcher(QObject* parent) : QObject(parent), d_(std::make_unique<Private>()) {
    if (handlerPipe.load() != -1) qFatal("SignalWatcher: only one at a time");
    int ends[2];
    if (::pipe(ends) != 0 || !setFlags(ends[0]) || !setFlags(ends[1])) {
        // The requests keep their default handling, as they had without a watcher.
        qWarning("SignalWatcher: no pipe for the signals: %s", strerror(errno));
        return;
    }
    d_->readEnd = ends[0];
    d_->writeEnd = ends[1];
    handlerPipe.store(d_->writeEnd);

    d_->notifier = new QSocketNotifier(d_->readEnd, QSocketNotifier::Read, this);
    d_->notifier->setEnabled(false);
    connect(d_->notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char bytes[64];
        while (::read(d_->readEnd, bytes, sizeof bytes) > 0) {
        }
        emit endRequested();
    });

    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (::sigaction(kSignals[i], nullptr, &d_->previous[i]) != 0) continue;
        // nohup and background jobs start a program with some of these ignored, on purpose.
        if (d_->previous[i].sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        d_->caught[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

SignalWatcher::~SignalWatcher() {
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        if (d_->caught[i]) ::sigaction(kSignals[i], &d_->previous[i], nullptr);
    handlerPipe.store(-1);
    if (d_->readEnd != -1) ::close(d_->readEnd);
    if (d_->writeEnd != -1) ::close(d_->writeEnd);
}

void SignalWatcher::start() {
    if (d_->notifier) d_->notifier->setEnabled(true);
}

#else

// A Windows program with a window hears of the end of the session and of other programs' close
// requests through its window messages, which Qt turns into the session manager's requests and
// close events; there are no POSIX signals to catch.
struct SignalWatcher::Private {};

SignalWatcher::SignalWatcher(QObject* parent) : QObject(parent) {}

SignalWatcher::~SignalWatcher() = default;

void SignalWatcher::start() {}

#endif

}  // namespace Platform
