#include "SignalWatcher.h"

namespace Platform {

// A Windows program with a window hears of the end of the session and of other programs' close
// requests through its window messages, which Qt turns into the session manager's requests and
// close events; there are no POSIX signals to catch.
struct SignalWatcher::Private {};

SignalWatcher::SignalWatcher(QObject* parent) : QObject(parent) {}

SignalWatcher::~SignalWatcher() = default;

void SignalWatcher::start() {}

}  // namespace Platform
