#include "RelaunchCommand.h"

namespace {

QString quoted(const QString& argument) {
    QString trailing;
    for (auto it = argument.crbegin(); it != argument.crend() && *it == u'\\'; ++it)
        trailing += u'\\';
    // "D:\" would reach the program as D:" ; "D:\\" as D:\ .
    return u'"' + argument + trailing + u'"';
}

}  // namespace

QString relaunchCommand(const QString& program, const QString& folder, bool userFolder) {
    return quoted(program) + u' ' + (userFolder ? QStringLiteral("--user-folder") : quoted(folder));
}
