/*
 * Puts a message handler in front of the one already installed and runs the callback when
 * endsProcess() recognises a message. The state is static, as Qt calls the handler as a plain
 * function, so only one object may live at a time: a second would store handle() itself as
 * previous_.
 */
#include "DisplayLossWatch.h"

#include <QLatin1StringView>

namespace {

// Qt's xcb and wayland plugins say so, then call exit() at once.
constexpr QLatin1StringView kConnectionLost[] = {
    QLatin1StringView("The X11 connection broke"),
    QLatin1StringView("The Wayland connection broke"),
};

}  // namespace

DisplayLossWatch::DisplayLossWatch(std::function<void()> lastMoment) {
    lastMoment_ = std::move(lastMoment);
    previous_ = qInstallMessageHandler(&DisplayLossWatch::handle);
}

DisplayLossWatch::~DisplayLossWatch() {
    qInstallMessageHandler(previous_);
    lastMoment_ = nullptr;
}

bool DisplayLossWatch::endsProcess(QtMsgType type, const QString& text) {
    if (type == QtFatalMsg) return true;
    for (const QLatin1StringView start : kConnectionLost)
        if (text.startsWith(start)) return true;
    return false;
}

void DisplayLossWatch::handle(QtMsgType type, const QMessageLogContext& context,
                              const QString& text) {
    // What the last moment itself says goes straight on.
    if (!running_ && lastMoment_ && endsProcess(type, text)) {
        running_ = true;
        // Taken out before it runs, so that a further ending message finds nothing left to run.
        const auto run = std::exchange(lastMoment_, nullptr);
        run();
        running_ = false;
    }
    if (previous_)
        previous_(type, context, text);
    else
        qt_message_output(type, context, text);
}
