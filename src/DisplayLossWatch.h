#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// While it lives, the messages by which Qt says that it is about to end the process, the
// connection to the display being lost (the X server or the Wayland compositor gone) or a fatal
// error, first run lastMoment, once, then go on to the handler that was there before.
class DisplayLossWatch {
public:
    explicit DisplayLossWatch(std::function<void()> lastMoment);
    ~DisplayLossWatch();
    DisplayLossWatch(const DisplayLossWatch&) = delete;
    DisplayLossWatch& operator=(const DisplayLossWatch&) = delete;

    // Whether Qt ends the process after this message.
    static bool endsProcess(QtMsgType type, const QString& text);

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

    static inline QtMessageHandler previous_ = nullptr;
    static inline std::function<void()> lastMoment_;
    static inline bool running_ = false;
};
