/*
 * Keeps the unstored boxes of a page as JSON, one file for each window and page folder, and finds
 * the files whose window is gone. write() prepares the folder, takes the window's lock, then
 * replaces the file named after the page folder's hash and the window's id. findLeftBehind() goes
 * the other way: it lists files by that hash and offers those whose lock it can take, since a free
 * lock means that no window holds the draft. That lock travels in Found until discard() deletes
 * the draft and the lock file. Id and lock live in one shared Claim. With an empty folder_ nothing
 * is written or found.
 */
#include "DraftStore.h"

#include "FileLock.h"
#include "FileSystem.h"
#include "PageFormat.h"
#include "PageMessages.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Both the mark of a recovery file and its version: the value under this key is the format's
// number. An object without the key reads as format 0, which decode() refuses.
const QString kFormatKey = QStringLiteral("vantrelix draft");
// 1: one draft per folder, written at the end of a session, named after the folder as text.
constexpr int kFirstFormat = 1;
// 2: a file for each window, with its id in the name, the folder's exact bytes and, where there is
// one, the page's stamp.
constexpr int kFormat = 2;
const QString kSuffix = QStringLiteral(".json");

// The execute right is what lets the owner reach files inside a folder; the files themselves are
// given read and write only.
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                       QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The first 16 hex digits, 64 bits of the hash. Two folders could in principle get the same name,
// so offer() also compares the folder kept inside the draft.
QString hashName(const QByteArray& key) {
    return QString::fromLatin1(
        QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
}

// The folder's own bytes, so that names that differ only in bytes that are no text in the
// locale never share a file.
QByteArray folderBytes(const Platform::NativePath& folder) {
#ifdef Q_OS_WIN
    return folder.toUtf8();
#else
    return folder;
#endif
}

// What names the folder, for files' names and to compare: Windows names the same folder in any
// case.
QByteArray folderKey(const Platform::NativePath& folder) {
#ifdef Q_OS_WIN
    return QDir::cleanPath(folder).toCaseFolded().toUtf8();
#else
    // Byte for byte, without cleaning: /a and /a/ give different keys, so a folder has to be named
    // the same way each time.
    return folder;
#endif
}

bool sameFolder(const Platform::NativePath& a, const Platform::NativePath& b) {
    return folderKey(a) == folderKey(b);
}

// The first format's name, from the folder as text.
QString firstFormatName(const Platform::NativePath& folder) {
    QString clean = QDir::cleanPath(Platform::pathText(folder));
#ifdef Q_OS_WIN
    clean = clean.toCaseFolded();
#endif
    return hashName(clean.toUtf8()) + kSuffix;
}

// A text that only this program's first format could be: the folder as text names it
// exactly.
bool namesExactly(const Platform::NativePath& folder) {
    // Bytes that are no text in the locale do not survive the way to text and back. Such a folder
    // gets no first-format file, because the text it shows as could be another folder's too.
    return Platform::nativePath(Platform::pathText(folder)) == folder;
}

// Unique for the window: the process, when it started, and chance.
QString newId() {
    // A process number alone can come round again. The hyphens do no harm in file names, as
    // findLeftBehind() cuts the id out by position and does not split at them.
    return QStringLiteral("%1-%2-%3")
        .arg(QCoreApplication::applicationPid())
        .arg(QString::number(QDateTime::currentMSecsSinceEpoch(), 36),
             QString::number(QRandomGenerator::global()->generate(), 36));
}

// stampFrom() reads these same keys and expects the numbers as text, so the two must change
// together.
QJsonObject stampObject(const PageStamp& stamp) {
    return QJsonObject{
        {QStringLiteral("exists"), stamp.exists},
        // As text: JSON's numbers hold 53 bits.
        {QStringLiteral("size"), QString::number(stamp.size)},
        {QStringLiteral("modifiedNs"), QString::number(stamp.modifiedNs)},
        {QStringLiteral("inode"), QString::number(stamp.inode)},
        {QStringLiteral("device"), QString::number(stamp.device)},
        {QStringLiteral("sha256"), QString::fromLatin1(stamp.sha256.toHex())},
        {QStringLiteral("utf8"), stamp.utf8},
    };
}

// None when one of the four numbers is missing or unreadable. The conversions give 0 in that case,
// which could pass for a real size or time, so each reports through a flag of its own.
std::optional<PageStamp> stampFrom(const QJsonObject& object) {
    bool sized = false;
    bool timed = false;
    bool indexed = false;
    bool onDevice = false;
    PageStamp stamp;
    stamp.exists = object.value(QStringLiteral("exists")).toBool();
    stamp.size = object.value(QStringLiteral("size")).toString().toLongLong(&sized);
    stamp.modifiedNs = object.value(QStringLiteral("modifiedNs")).toString().toLongLong(&timed);
    stamp.inode = object.value(QStringLiteral("inode")).toString().toULongLong(&indexed);
    stamp.device = object.value(QStringLiteral("device")).toString().toULongLong(&onDevice);
    stamp.sha256 =
        QByteArray::fromHex(object.value(QStringLiteral("sha256")).toString().toLatin1());
    stamp.utf8 = object.value(QStringLiteral("utf8")).toBool();
    if (!sized || !timed || !indexed || !onDevice) return std::nullopt;
    return stamp;
}

// Why the record could not have been a page's; empty when it could.
QString overPageLimits(const PageRecord& record) {
    // A memoLine of 0 means that the long line is a row's own box, and entry is then the row to
    // name.
    if (const auto line = PageFormat::findLongLine(record))
        return line->memoLine == 0
                   ? DraftStore::tr("row %1 holds %2 characters, and a line box holds at most %3")
                         .arg(line->entry)
                         .arg(line->length)
                         .arg(kMaxLineLength)
                   : DraftStore::tr(
                         "line %1 of the memo holds %2 characters, and a memo line "
                         "holds at most %3")
                         .arg(line->memoLine)
                         .arg(line->length)
                         .arg(kMaxLineLength);
    // Its bytes in code page 932, counted: one for ASCII and half-width katakana, two for the
    // rest; a character the code page has not would take two as well once replaced.
    qint64 size = 0;
    // An entry of "A", one kanji and one half-width katakana counts 2 + 1 + 2 + 1 = 6.
    for (const QString& entry : record.entries) {
        size += 2;  // CR LF
        for (const QChar c : entry)
            size += c.unicode() < 0x80 || (c >= u'\uff61' && c <= u'\uff9f') ? 1 : 2;
    }
    if (size > PageStore::kMaxPageBytes)
        return PageMessages::pageTooLarge(size, PageStore::kMaxPageBytes);
    return {};
}

// Tenths of a million bytes, rounded up: 5,000,001 gives 51 tenths and reads 5.1, so a file just
// over a limit of 5.0 does not seem to be within it.
QString megabytes(qint64 bytes) {
    return QString::number(double((bytes + 99'999) / 100'000) / 10, 'f', 1);
}

}  // namespace

// What ties files to a running window. The id is fixed at construction, but the lock is taken only
// by the first write(), so a window that keeps no draft leaves no lock file. It is held until the
// last DraftStore sharing this Claim is gone.
struct DraftStore::Claim {
    QString id = newId();
    std::optional<Platform::FileLock> lock;
    bool written = false;

    ~Claim() {
        // The recovery file stays when the window ends with it; without the lock it counts as
        // left behind.
        if (lock) lock->removeFile();
    }
};

DraftStore::DraftStore(QString folder)
    : folder_(std::move(folder)), claim_(std::make_shared<Claim>()) {}

DraftStore DraftStore::inUserData() {
    return DraftStore(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                      QStringLiteral("/drafts"));
}

// Named by the id alone: one lock covers the window's drafts of every page folder.
QString DraftStore::lockPath(const QString& id) const {
    return folder_ + u'/' + id + QStringLiteral(".lock");
}

QString DraftStore::pathFor(const Platform::NativePath& pageFolder) const {
    if (folder_.isEmpty()) return {};
    return folder_ + u'/' + hashName(folderKey(pageFolder)) + u'-' + claim_->id + kSuffix;
}

// With make false this is a forecast, empty when the nearest existing part is a folder that can be
// written in. With make true the caller already knows that the folder cannot be had, so each way
// out gives a text.
QString DraftStore::whyNotMade(bool make) const {
    // The nearest part of the path that is there says why.
    QString path = QDir::cleanPath(folder_);
    for (;;) {
        const auto seen = Platform::lookUp(Platform::nativePath(path));
        // A part further up is a file: looked at in turn.
        const bool underAFile = !seen && seen.error().cause == Platform::Cause::NotAFolder;
        if (!seen && !underAFile)
            return native(path) + QStringLiteral(": ") + seen.error().systemText;
        if (seen && seen.value().kind == Platform::FileKind::Folder) {
            if (!make && QFileInfo(path).isWritable()) return {};
            return tr("the folder %1 cannot be written in").arg(native(path));
        }
        if (seen && seen.value().kind != Platform::FileKind::Missing)
            return tr("%1 is a file, where a folder is needed").arg(native(path));
        const QString up = QFileInfo(path).absolutePath();
        // The root is its own parent, which ends the walk.
        if (up == path) return tr("the folder %1 cannot be made").arg(native(folder_));
        path = up;
    }
}

// Empty when the folder can be used, otherwise the reason. With make false a missing folder is
// only judged, not made; one that exists still loses the rights of others.
QString DraftStore::prepare(bool make) const {
    if (folder_.isEmpty()) return {};
    const auto seen = Platform::lookUp(Platform::nativePath(folder_));
    if (!seen && seen.error().cause == Platform::Cause::NotAFolder) return whyNotMade(make);
    if (!seen) return native(folder_) + QStringLiteral(": ") + seen.error().systemText;
    const Platform::FileInfo& info = seen.value();
    // Not followed: what the user types would go wherever another put the link.
    if (!info.linkTarget.isEmpty())
        return tr("%1 is a symbolic link, which is not followed").arg(native(folder_));
    // Comes after the test for a link, because changing permissions by path would reach through a
    // link to its target.
    if (info.kind == Platform::FileKind::Folder) {
        if ((QFile::permissions(folder_) & kOthers) != 0)
            QFile::setPermissions(folder_, kOwnerOnly);
        return {};
    }
    if (info.kind != Platform::FileKind::Missing)
        return tr("%1 is a file, where a folder is needed").arg(native(folder_));
    if (!make) return whyNotMade(false);
    // The parents get the usual mode. The last folder is made by a call of its own, which takes
    // the mode, so that it is narrow from the start and not only after a later change.
    if (!QDir().mkpath(QFileInfo(folder_).absolutePath()) || !QDir().mkdir(folder_, kOwnerOnly))
        return whyNotMade(true);
    return {};
}

// Rows are written in order and without numbers: row n is at index n - 1, where decode() looks for
// it.
QByteArray DraftStore::encode(const Draft& draft) {
    QJsonArray rows;
    for (const QString& entry : draft.record.entries) rows.append(entry);
    QJsonObject object{
        {kFormatKey, kFormat},
        // For a person who looks; the bytes are what count.
        {QStringLiteral("folder"), Platform::pathText(draft.folder)},
        {QStringLiteral("folderBytes"), QString::fromLatin1(folderBytes(draft.folder).toBase64())},
        {QStringLiteral("page"), draft.page},
        {QStringLiteral("time"), draft.time.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("rows"), rows},
    };
    // Left out when there is none, not written as null: decode() takes a stamp key that is present
    // but unreadable for damage.
    if (draft.stamp) object.insert(QStringLiteral("stamp"), stampObject(*draft.stamp));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

Expected<Draft, QString> DraftStore::decode(const QByteArray& bytes) {
    const QString damaged = tr("the file is damaged");
    // Broken JSON and absent keys need no tests of their own. They come out as an empty object, 0,
    // an invalid time or an empty array, and the one condition below refuses them all.
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    const int format = object.value(kFormatKey).toInt();
    const QJsonValue folder = object.value(QStringLiteral("folder"));
    const int page = object.value(QStringLiteral("page")).toInt();
    const QDateTime time =
        QDateTime::fromString(object.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    const QJsonArray rows = object.value(QStringLiteral("rows")).toArray();
    if ((format != kFirstFormat && format != kFormat) || !folder.isString() || page < 1 ||
        page > PageStore::kPageCount || !time.isValid() || rows.size() != kPageFieldCount)
        return damaged;
    // The folder as text is final for the first format only; the second puts the exact bytes in
    // its place below.
    Draft draft{Platform::nativePath(folder.toString()), page, time, {}, std::nullopt};
    if (format == kFormat) {
        const QByteArray named = QByteArray::fromBase64(
            object.value(QStringLiteral("folderBytes")).toString().toLatin1());
        if (named.isEmpty()) return damaged;
        // A window shows no stamp of a page it found no file of.
        if (object.contains(QStringLiteral("stamp"))) {
            draft.stamp = stampFrom(object.value(QStringLiteral("stamp")).toObject());
            if (!draft.stamp) return damaged;
        }
#ifdef Q_OS_WIN
        draft.folder = QString::fromUtf8(named);
#else
        draft.folder = named;
#endif
    }
    for (int row = 1; row <= kPageFieldCount; ++row) {
        const QJsonValue entry = rows.at(row - 1);
        if (!entry.isString()) return damaged;
        draft.record.entry(row) = entry.toString();
    }
    // A returned QString is the error side of Expected. The limits come last because they need the
    // whole record.
    if (const QString over = overPageLimits(draft.record); !over.isEmpty()) return over;
    return draft;
}

// Without a folder to keep drafts in, doing nothing counts as success.
Expected<void, QString> DraftStore::write(const Draft& draft) const {
    if (folder_.isEmpty()) return {};
    if (const QString why = prepare(); !why.isEmpty()) return why;
    Claim& claim = *claim_;
    // The lock has to come before the file. A file whose lock is free counts as left behind, so in
    // the other order another window could offer a draft that is still in use. Later writes, also
    // for other page folders, find the lock already held.
    if (!claim.lock) {
        // Two answers in one: an error when the lock file could not be dealt with, and a value
        // without a lock when somebody else holds it.
        auto taken = Platform::FileLock::take(Platform::nativePath(lockPath(claim.id)));
        if (!taken)
            return native(lockPath(claim.id)) + QStringLiteral(": ") + taken.error().systemText;
        if (!taken.value())
            return tr("%1 is held by another window").arg(native(lockPath(claim.id)));
        claim.lock = std::move(*taken.value());
    }
    const QString path = pathFor(draft.folder);
    const auto replaced = Platform::replaceFile(Platform::nativePath(path), encode(draft), {},
                                                Platform::FollowLinks::No);
    if (!replaced.ok()) return native(path) + QStringLiteral(": ") + replaced.error().systemText;
    if (replaced.value().refused)
        return tr("%1 is a symbolic link, which is not followed").arg(native(path));
    // The first file gets the mode of any new file; those after it keep this one.
    if (!claim.written)
        claim.written = QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return {};
}

// Drops this window's own draft of the folder. The lock stays for the next write(), and other
// windows' drafts are not touched.
void DraftStore::remove(const Platform::NativePath& pageFolder) const {
    if (!folder_.isEmpty()) QFile::remove(pathFor(pageFolder));
}

// Every file that may hold a draft of the folder, those of running windows and of this one
// included; findLeftBehind() sorts them out.
QStringList DraftStore::filesFor(const Platform::NativePath& pageFolder) const {
    if (folder_.isEmpty()) return {};
    const QString start = hashName(folderKey(pageFolder)) + u'-';
    const QString first = namesExactly(pageFolder) ? firstFormatName(pageFolder) : QString();
    QStringList files;
    // System also lists links that lead nowhere and special files, so that something odd under a
    // draft's name is reported and not passed over.
    const QStringList names = QDir(folder_).entryList(QDir::AllEntries | QDir::System |
                                                      QDir::Hidden | QDir::NoDotAndDotDot);
    // Files set aside end in .damaged or .damaged-2 and so fail the suffix test. An empty first
    // equals no name.
    for (const QString& name : names)
        if ((name.startsWith(start) && name.endsWith(kSuffix)) || name == first)
            files << folder_ + u'/' + name;
    return files;
}

Expected<Draft, QString> DraftStore::readFile(const QString& path) {
    const Platform::NativePath file = Platform::nativePath(path);
    // Looked at before it is opened, so that a link or a pipe under a draft's name is turned away
    // unread.
    const auto seen = Platform::lookUp(file);
    if (!seen) return seen.error().systemText;
    if (!seen.value().linkTarget.isEmpty() || seen.value().kind != Platform::FileKind::Regular)
        return tr("the file is damaged");
    const auto read = Platform::readRegularFile(file, kMaxDraftBytes);
    if (!read) return read.error().systemText;
    if (read.value().overLimit)
        return tr("the file is %1 MB, and a recovery file holds at most %2 MB")
            .arg(megabytes(read.value().info.size), megabytes(kMaxDraftBytes));
    // Asked again of what was in fact read, since the path may have come to name something else
    // after lookUp().
    if (read.value().info.kind != Platform::FileKind::Regular) return tr("the file is damaged");
    return decode(read.value().bytes);
}

// Three outcomes: an empty Found when the file is in use or belongs to another folder, one with a
// draft, or one with a problem to show. An empty id stands for the first format, which has no lock
// to ask.
DraftStore::Found DraftStore::offer(const QString& path, const QString& id,
                                    const Platform::NativePath& pageFolder) const {
    Found found;
    found.path = path;
    if (!id.isEmpty()) {
        // Trying to take the lock is the test for a running window. Keeping it in owner then stops
        // other windows from offering the same draft while this one's user decides.
        auto taken = Platform::FileLock::take(Platform::nativePath(lockPath(id)));
        // Its window still runs (or this is one of this window's own): not left behind.
        if (!taken || !taken.value()) return {};
        found.owner = std::make_shared<Platform::FileLock>(std::move(*taken.value()));
    }
    auto read = readFile(path);
    // Same hash but another folder: the file is left where it is for that folder's own search.
    if (read && !sameFolder(read.value().folder, pageFolder)) return {};
    if (read) {
        found.draft = std::move(read).value();
        return found;
    }
    // Set aside, so that it is reported once; an earlier one set aside stays as it is.
    QString aside = path + QStringLiteral(".damaged");
    // exists() follows links and says no to one that leads nowhere, hence the second question. The
    // names tried are .damaged, .damaged-2, .damaged-3 and so on.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path + QStringLiteral(".damaged-%1").arg(n);
    const QString pageFolderText = native(Platform::pathText(pageFolder));
    // The file keeps its name when the rename fails, so a later search comes upon it again.
    if (!QFile::rename(path, aside)) {
        found.problem = tr("The unstored changes kept for the folder %1 in the file %2 cannot be "
                           "shown: %3. The pages are as they were.")
                            .arg(pageFolderText, native(path), read.error());
        return found;
    }
    // With the draft gone from its name, the lock file has nothing left to stand for.
    if (found.owner) found.owner->removeFile();
    found.problem = tr("The unstored changes kept for the folder %1 in the file %2 cannot be "
                       "shown: %3. The file was set aside as %4; the pages are as they were.")
                        .arg(pageFolderText, native(path), read.error(), native(aside));
    return found;
}

QList<DraftStore::Found> DraftStore::findLeftBehind(const Platform::NativePath& pageFolder) const {
    QList<Found> found;
    if (folder_.isEmpty()) return found;
    const QString start = hashName(folderKey(pageFolder)) + u'-';
    for (const QString& path : filesFor(pageFolder)) {
        // For 0123456789abcdef-77-a-b.json, start is 17 characters long and the suffix 5, which
        // leaves 28 - 17 - 5 = 6 characters: the id 77-a-b.
        const QString name = QFileInfo(path).fileName();
        // The first format's one file has no window.
        const QString id = name.startsWith(start)
                               ? name.mid(start.size(), name.size() - start.size() - kSuffix.size())
                               : QString();
        // Passed over before offer(), which would otherwise try for the lock this window holds
        // itself.
        if (!id.isEmpty() && id == claim_->id) continue;
        Found one = offer(path, id, pageFolder);
        if (one.draft || !one.problem.isEmpty()) found << std::move(one);
    }
    // Problems come first, in the order listed, then the drafts from oldest to newest. Two
    // problems compare as equal, which the sort needs for a consistent order.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (!a.draft || !b.draft) return !a.draft && b.draft;
        return a.draft->time < b.draft->time;
    });
    return found;
}

// The draft goes before its lock. The other way round, another window could take the free lock in
// between and offer a draft that was just dealt with. A first-format draft has no owner, so only
// its file is removed.
void DraftStore::discard(Found& found) {
    if (!found.path.isEmpty()) QFile::remove(found.path);
    if (found.owner) found.owner->removeFile();
    found.owner.reset();
}
