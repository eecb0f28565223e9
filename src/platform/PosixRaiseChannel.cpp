#include "RaiseChannel.h"

#include <QByteArray>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Platform {

namespace {

constexpr char kRequest[] = "show\n";
constexpr char kAnswer[] = "shown\n";
// Longer lines are not a request.
constexpr qsizetype kLineMax = 16;

bool toSocketAddress(const QString& address, sockaddr_un& out) {
    const QByteArray path = QFile::encodeName(address);
    out = {};
    out.sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() >= qsizetype(sizeof out.sun_path)) return false;
    std::memcpy(out.sun_path, path.constData(), path.size());
    return true;
}

// The folder is the user's alone already; the peer's user is checked as well, so that a socket
// put at the path some other way cannot answer, nor ask.
bool peerIsThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == ::geteuid();
}

int connectTo(const sockaddr_un& address, int timeoutMs) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd == -1) return -1;
    const timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) != 0 ||
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

}  // namespace

struct RaiseChannel::Private {
    int fd = -1;
    QByteArray path;
    QSocketNotifier* notifier = nullptr;
};

RaiseChannel::RaiseChannel(QObject* parent) : QObject(parent), d_(std::make_unique<Private>()) {}

RaiseChannel::~RaiseChannel() {
    if (d_->fd == -1) return;
    delete d_->notifier;
    ::close(d_->fd);
    ::unlink(d_->path.constData());
}

bool RaiseChannel::ask(const QString& address, int timeoutMs) {
    sockaddr_un target;
    if (!toSocketAddress(address, target)) return false;
    const int fd = connectTo(target, timeoutMs);
    if (fd == -1) return false;
    bool answered = false;
    if (peerIsThisUser(fd) &&
        ::write(fd, kRequest, sizeof kRequest - 1) == ssize_t(sizeof kRequest - 1)) {
        QByteArray got;
        char bytes[kLineMax];
        ssize_t n;
        while (!got.contains('\n') && got.size() < kLineMax &&
               (n = ::read(fd, bytes, sizeof bytes)) > 0)
            got.append(bytes, n);
        answered = got == kAnswer;
    }
    ::close(fd);
    return answered;
}

bool RaiseChannel::listen(const QString& address) {
    sockaddr_un own;
    if (d_->fd != -1 || !toSocketAddress(address, own)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd == -1) return false;
    const auto bindOwn = [&] {
        return ::bind(fd, reinterpret_cast<const sockaddr*>(&own), sizeof own) == 0;
    };
    bool bound = bindOwn();
    if (!bound && errno == EADDRINUSE) {
        // Refused: the program that made it has ended. Anything else may be a live window.
        const int probe = connectTo(own, 1000);
        if (probe != -1)
            ::close(probe);
        else if (errno == ECONNREFUSED && ::unlink(own.sun_path) == 0)
            bound = bindOwn();
    }
    if (!bound || ::chmod(own.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 8) != 0) {
        if (bound) ::unlink(own.sun_path);
        ::close(fd);
        return false;
    }
    d_->fd = fd;
    d_->path = own.sun_path;
    d_->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(d_->notifier, &QSocketNotifier::activated, this, [this] {
        int client;
        while ((client = ::accept4(d_->fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) != -1) {
            if (!peerIsThisUser(client)) {
                ::close(client);
                continue;
            }
            auto* const reader = new QSocketNotifier(client, QSocketNotifier::Read, this);
            connect(reader, &QSocketNotifier::activated, this,
                    [this, reader, got = QByteArray()]() mutable {
                        const int from = int(reader->socket());
                        char bytes[kLineMax];
                        const ssize_t n = ::read(from, bytes, sizeof bytes);
                        if (n == -1 && (errno == EAGAIN || errno == EINTR)) return;
                        if (n > 0) got.append(bytes, n);
                        if (n > 0 && !got.contains('\n') && got.size() < kLineMax) return;
                        if (got == kRequest) {
                            emit asked();
                            // Six bytes into a new socket's empty buffer: nothing to wait for.
                            [[maybe_unused]] const ssize_t sent =
                                ::write(from, kAnswer, sizeof kAnswer - 1);
                        }
                        reader->setEnabled(false);
                        reader->deleteLater();
                        ::close(from);
                    });
        }
    });
    return true;
}

}  // namespace Platform
