#include "FileSystem.h"

#include "NativeFile.h"

#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <thread>

namespace Platform {

namespace Native {

namespace {

RenameStandIn& renameStandIn() {
    static RenameStandIn standIn;
    return standIn;
}

// Temporary names carry the program's name, so that start-up can never take a file of
// another program's (an editor's swap file, a backup) for one of its own.
constexpr QLatin1StringView kTemporaryTag(".vantrelix-");
constexpr int kTemporaryDigits = 12;

QString suffixOf(quint64 number) {
    return QStringLiteral("%1").arg(number & 0xffff'ffff'ffffULL, kTemporaryDigits, 16,
                                    QChar(u'0'));
}

bool isLowerHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

}  // namespace

void setRenameStandIn(RenameStandIn standIn) {
    renameStandIn() = std::move(standIn);
}

void pause(int ms) {
    if (renameStandIn().wait)
        renameStandIn().wait(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

SystemResult<NativePath> claimTemporaryName(
    const NativePath& folder, const NativePath& name,
    const std::function<SystemResult<void>(const NativePath&)>& claim) {
    SystemResult<void> claimed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString suffix = suffixOf(QRandomGenerator::global()->generate64());
        const NativePath path =
            folder + nativePath(QStringLiteral("/.")) + name + nativePath(kTemporaryTag + suffix);
        claimed = claim(path);
        if (claimed.ok()) return path;
        if (claimed.error().cause != Cause::AlreadyExists) break;
    }
    return claimed.error();
}

bool isTemporaryName(const QString& candidate, const QString& name) {
    const QString start = u'.' + name + kTemporaryTag;
    if (candidate.size() != start.size() + kTemporaryDigits || !candidate.startsWith(start))
        return false;
    const QStringView suffix = QStringView(candidate).sliced(start.size());
    return std::all_of(suffix.begin(), suffix.end(), isLowerHexDigit);
}

}  // namespace Native

namespace {

// Reads the open file to its end into result.bytes, but never more than maxBytes + 1 bytes, so
// that a size that lied (files under /proc say 0) or a file that grows cannot run away.
// result.info.size is the size the system gave.
SystemResult<void> readBounded(Native::OpenFile& file, qint64 maxBytes, ReadResult& result) {
    QByteArray& bytes = result.bytes;
    // One byte more than the size given, to see the end at once.
    bytes.resize(qMin(result.info.size, maxBytes) + 1);
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > maxBytes) {
                result.overLimit = true;
                bytes.clear();
                return {};
            }
            bytes.resize(qMin<qint64>(qMax<qint64>(2 * total, 4096), maxBytes + 1));
        }
        const auto got = file.readSome(bytes.data() + total, bytes.size() - total);
        if (!got) return got.error();
        if (got.value() == 0) break;
        total += got.value();
    }
    bytes.truncate(total);
    return {};
}

SystemResult<void> writeAll(Native::NewFile& file, QByteArrayView bytes) {
    const char* data = bytes.data();
    qint64 left = bytes.size();
    while (left > 0) {
        const auto written = file.writeSome(data, left);
        if (!written) return written.error();
        data += written.value();
        left -= written.value();
    }
    return {};
}

}  // namespace

SystemResult<ReadResult> readRegularFile(const NativePath& path, qint64 maxBytes) {
    Native::OpenFile file;
    if (const auto opened = file.open(path); !opened.ok()) {
        // What cannot be opened at all (a socket, a device without a driver, a folder on
        // Windows) is named for what it is.
        auto seen = lookUp(path);
        if (seen && seen.value().kind != FileKind::Regular &&
            (seen.value().kind != FileKind::Missing || opened.error().cause == Cause::NotFound)) {
            ReadResult result;
            result.info = std::move(seen).value();
            return result;
        }
        return opened.error();
    }
    auto info = file.info();
    if (!info) return info.error();
    ReadResult result;
    result.info = std::move(info).value();
    // A pipe or a device put in the file's place is never read: a read could wait for ever.
    if (result.info.kind != FileKind::Regular) return result;
    if (result.info.size > maxBytes) {
        result.overLimit = true;
        return result;
    }
    if (const auto read = readBounded(file, maxBytes, result); !read.ok()) return read.error();
    return result;
}

SystemResult<ReplaceResult> replaceFile(const NativePath& path, QByteArrayView bytes,
                                        const std::function<bool(const FileInfo&)>& beforeReplace,
                                        FollowLinks follow) {
    const auto target =
        follow == FollowLinks::Yes ? Native::finalPath(path) : SystemResult<NativePath>(path);
    if (!target) return target.error();
    Native::NewFile file;
    if (const auto done = file.create(target.value()); !done.ok()) return done.error();
    if (const auto done = writeAll(file, bytes); !done.ok()) return done.error();
    if (const auto done = file.keepOwnerAndMode(); !done.ok()) return done.error();
    if (const auto done = file.flush(); !done.ok()) return done.error();
    if (const auto done = file.close(); !done.ok()) return done.error();

    // Asked right before the rename, so that only that moment is left for another program; and
    // again before each new try when another program held the file.
    ReplaceResult result;
    int attempt = 0;
    const auto renamed = Native::retried([&]() -> SystemResult<void> {
        const auto now = lookUp(target.value());
        if (!now) return now.error();
        const bool linkFound = follow == FollowLinks::No && !now.value().linkTarget.isEmpty();
        if (linkFound || (beforeReplace && !beforeReplace(now.value()))) {
            result.refused = true;
            return {};
        }
        if (const auto& standIn = Native::renameStandIn().result)
            if (auto given = standIn(attempt++)) return std::move(*given);
        return file.renameOver(target.value(), now.value());
    });
    if (!renamed.ok()) return renamed.error();
    if (result.refused) return result;
    auto written = file.written(target.value());
    if (!written) return written.error();
    result.written = std::move(written).value();
    return result;
}

// One pass over the folder for all the names: start-up runs it, and Qt's name filters cost more
// than the rest of the pass (docs/performance.md).
void removeLeftovers(const NativePath& folder, const QStringList& names) {
    // A store takes seconds; unchanged for minutes, a new file is no longer being written.
    constexpr qint64 kSecondsUnchanged = 10 * 60;
    const qint64 unchangedSinceNs =
        (QDateTime::currentMSecsSinceEpoch() - kSecondsUnchanged * 1000) * 1'000'000;
    for (const QString& fileName : Native::hiddenNames(folder)) {
        const bool ours = std::any_of(names.begin(), names.end(), [&](const QString& name) {
            return Native::isTemporaryName(fileName, name);
        });
        if (!ours) continue;
        const NativePath path = pathIn(folder, fileName);
        const auto seen = lookUp(path);
        if (!seen || !seen.value().linkTarget.isEmpty() || seen.value().kind != FileKind::Regular ||
            seen.value().modifiedNs > unchangedSinceNs)
            continue;
        Native::removeFile(path);
    }
}

QString shownPath(const QString& path) {
    const QString native = QDir::toNativeSeparators(path);
    if (native.startsWith(u"\\\\?\\UNC\\", Qt::CaseInsensitive))
        return QStringLiteral("\\\\") + native.mid(8);
    if (native.startsWith(u"\\\\?\\")) return native.mid(4);
    return native;
}

NativePath pathIn(const NativePath& folder, const QString& name) {
    const NativePath separator = nativePath(QString(QDir::separator()));
    if (folder.endsWith(separator)) return folder + nativePath(name);
    return folder + separator + nativePath(name);
}

}  // namespace Platform
