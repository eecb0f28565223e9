#pragma once

#include "PageError.h"
#include "PageRecord.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTest>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

// Helpers for tests that read and write page files in a temporary working folder.

// The messages of the failures, so that a failing comparison shows them.
inline QStringList messages(const QList<PageError>& failures) {
    QStringList list;
    for (const PageError& failure : failures) list << failure.message();
    return list;
}

inline QString messageOf(const PageResult<void>& result) {
    return result.ok() ? QString() : result.error().message();
}

inline QByteArray crlf(int count) {
    return QByteArray("\r\n").repeated(count);
}

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<cannot open " + path.toUtf8() + ">";
    return file.readAll();
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline QStringList entries(const QString& folder = u"."_s) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// The start of every message about the page: its number, its file and the folder, written as
// the platform writes paths.
inline QString about(int page, const char* action, const QString& folder = QDir::currentPath()) {
    return u"Page %1 (pvx%1.txt) in the folder %2 %3"_s.arg(page).arg(
        QDir::toNativeSeparators(folder), QLatin1String(action));
}

// A memo of that many letters m in lines as long as a line may be: a big page that stores.
inline QString longMemo(qsizetype letters) {
    QString memo;
    for (qsizetype left = letters; left > 0; left -= kMaxLineLength) {
        if (!memo.isEmpty()) memo += u"\r\n";
        memo += QString(qMin<qsizetype>(left, kMaxLineLength), u'm');
    }
    return memo;
}

inline PageRecord sampleRecord() {
    PageRecord record;
    record.entry(1) = u" first "_s;
    record.entry(11) = u"表示"_s;
    record.entry(15) = u"memo 1\r\n\r\nmemo 3"_s;
    return record;
}

#ifdef Q_OS_LINUX
// Marks a file immutable, so that even root cannot open it for writing. False where the file
// system or the sandbox does not allow it.
inline bool setImmutable(const QString& path, bool on) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

#endif
