#include "RaiseChannel.h"

#include <QByteArray>
#include <QWinEventNotifier>

#include <windows.h>

#include <sddl.h>

#include <memory>
#include <vector>

namespace Platform {

namespace {

constexpr char kRequest[] = "show\n";
constexpr char kAnswer[] = "shown\n";
// Longer lines are not a request.
constexpr DWORD kLineMax = 16;
// How long the running window waits on a second start that has connected.
constexpr int kPeerMs = 1000;

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

Handle owned(HANDLE handle) {
    return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

std::vector<BYTE> userOf(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
    const Handle tokenHolder(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size)) return {};
    return user;
}

PSID sidOf(std::vector<BYTE>& user) {
    return reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
}

// The pipe's access list already keeps other users out; the process at the other end is checked
// as well, so that a pipe another user made first under this name cannot answer.
bool isThisUser(ULONG processId) {
    const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) return false;
    std::vector<BYTE> theirs = userOf(process.get());
    std::vector<BYTE> ours = userOf(GetCurrentProcess());
    return !theirs.empty() && !ours.empty() && EqualSid(sidOf(theirs), sidOf(ours));
}

// One overlapped read or write, waited for up to timeoutMs: the bytes moved, or -1.
long finish(HANDLE pipe, OVERLAPPED& overlapped, BOOL started, int timeoutMs) {
    DWORD moved = 0;
    if (!started && GetLastError() != ERROR_IO_PENDING) return -1;
    if (WaitForSingleObject(overlapped.hEvent, DWORD(timeoutMs)) != WAIT_OBJECT_0) {
        CancelIo(pipe);
        GetOverlappedResult(pipe, &overlapped, &moved, TRUE);
        return -1;
    }
    return GetOverlappedResult(pipe, &overlapped, &moved, FALSE) ? long(moved) : -1;
}

long readSome(HANDLE pipe, HANDLE event, char* bytes, DWORD size, int timeoutMs) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = event;
    ResetEvent(event);
    return finish(pipe, overlapped, ReadFile(pipe, bytes, size, nullptr, &overlapped), timeoutMs);
}

bool writeAll(HANDLE pipe, HANDLE event, const char* bytes, DWORD size, int timeoutMs) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = event;
    ResetEvent(event);
    return finish(pipe, overlapped, WriteFile(pipe, bytes, size, nullptr, &overlapped),
                  timeoutMs) == long(size);
}

QByteArray readLine(HANDLE pipe, HANDLE event, int timeoutMs) {
    QByteArray got;
    char bytes[kLineMax];
    long n;
    while (!got.contains('\n') && got.size() < qsizetype(kLineMax) &&
           (n = readSome(pipe, event, bytes, sizeof bytes, timeoutMs)) > 0)
        got.append(bytes, n);
    return got;
}

}  // namespace

struct RaiseChannel::Private {
    Handle pipe;
    Handle event;
    OVERLAPPED waiting{};
    QWinEventNotifier* notifier = nullptr;

    // Waits for the next second start; false when the pipe cannot.
    bool arm() {
        waiting = {};
        waiting.hEvent = event.get();
        ResetEvent(event.get());
        if (ConnectNamedPipe(pipe.get(), &waiting)) return true;
        switch (GetLastError()) {
            case ERROR_IO_PENDING:
                return true;
            case ERROR_PIPE_CONNECTED:
                return SetEvent(event.get()) != 0;
            default:
                return false;
        }
    }

    // Whether the one connected is a second start of this user asking.
    bool heard() {
        DWORD moved = 0;
        ULONG client = 0;
        return GetOverlappedResult(pipe.get(), &waiting, &moved, FALSE) &&
               GetNamedPipeClientProcessId(pipe.get(), &client) && isThisUser(client) &&
               readLine(pipe.get(), event.get(), kPeerMs) == kRequest;
    }

    void reply() {
        if (!writeAll(pipe.get(), event.get(), kAnswer, sizeof kAnswer - 1, kPeerMs)) return;
        // Letting go of the client drops what it has not read: it ends the talk once it has.
        char rest[kLineMax];
        while (readSome(pipe.get(), event.get(), rest, sizeof rest, kPeerMs) > 0) {
        }
    }
};

RaiseChannel::RaiseChannel(QObject* parent) : QObject(parent), d_(std::make_unique<Private>()) {}

RaiseChannel::~RaiseChannel() {
    delete d_->notifier;
    if (d_->pipe) CancelIo(d_->pipe.get());
}

bool RaiseChannel::ask(const QString& address, int timeoutMs) {
    const std::wstring name = address.toStdWString();
    Handle pipe;
    for (int attempt = 0; attempt < 2 && !pipe; ++attempt) {
        pipe = owned(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
        // Another start is talking to the window: wait for the pipe to come free.
        if (!pipe &&
            (GetLastError() != ERROR_PIPE_BUSY || !WaitNamedPipeW(name.c_str(), DWORD(timeoutMs))))
            return false;
    }
    const Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ULONG server = 0;
    if (!pipe || !event || !GetNamedPipeServerProcessId(pipe.get(), &server) ||
        !isThisUser(server) ||
        !writeAll(pipe.get(), event.get(), kRequest, sizeof kRequest - 1, timeoutMs))
        return false;
    return readLine(pipe.get(), event.get(), timeoutMs) == kAnswer;
}

bool RaiseChannel::listen(const QString& address) {
    if (d_->pipe) return false;
    std::vector<BYTE> user = userOf(GetCurrentProcess());
    LPWSTR sid = nullptr;
    if (user.empty() || !ConvertSidToStringSidW(sidOf(user), &sid)) return false;
    // Full access for this user, and for no one else.
    const std::wstring rules = L"D:P(A;;GA;;;" + std::wstring(sid) + L")";
    LocalFree(sid);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(rules.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return false;
    SECURITY_ATTRIBUTES security{sizeof security, descriptor, FALSE};
    // The first instance only: where the name is taken, a window of this folder already listens.
    d_->pipe = owned(CreateNamedPipeW(
        address.toStdWString().c_str(),
        PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, kLineMax,
        kLineMax, 0, &security));
    LocalFree(descriptor);
    d_->event = owned(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!d_->pipe || !d_->event || !d_->arm()) {
        d_->pipe.reset();
        return false;
    }
    d_->notifier = new QWinEventNotifier(d_->event.get(), this);
    connect(d_->notifier, &QWinEventNotifier::activated, this, [this] {
        d_->notifier->setEnabled(false);
        // While the second start lives: it has let this program take the foreground.
        if (d_->heard()) {
            emit asked();
            d_->reply();
        }
        DisconnectNamedPipe(d_->pipe.get());
        if (d_->arm()) d_->notifier->setEnabled(true);
    });
    return true;
}

}  // namespace Platform
