#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// While it lives, Qt's abort when it cannot open the display it was given (DISPLAY or
// WAYLAND_DISPLAY naming no running server, or a name that is no display at all) becomes one
// line that names the display, and the exit status of a start without one; a platform asked for
// that has no plugin installed is named with the package that gives it. Made around the
// application object, whose construction opens the display.
class DisplayFailureReport {
    Q_DECLARE_TR_FUNCTIONS(DisplayFailureReport)

public:
    // asked: the platforms the user named (DisplayPlatform::asked), ';' between them.
    explicit DisplayFailureReport(const QString& asked);
    // Passes on what Qt said meanwhile.
    ~DisplayFailureReport();
    DisplayFailureReport(const DisplayFailureReport&) = delete;
    DisplayFailureReport& operator=(const DisplayFailureReport&) = delete;

private:
    struct Message {
        QtMsgType type;
        QByteArray category;
        QString text;
    };

    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);
    static QStringList missingPlugins();
    [[noreturn]] static void report();

    static inline QtMessageHandler previous_ = nullptr;
    static inline QList<Message> held_;
    static inline QStringList asked_;
};
