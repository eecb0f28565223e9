#include "DraftStore.h"

#include "FileSystem.h"
#include "PageMessages.h"
#include "PageStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

const QString kFormatKey = QStringLiteral("vantrelix draft");
constexpr int kFormat = 1;

// Windows names the same folder in any case.
constexpr Qt::CaseSensitivity kFolderCase =
#ifdef Q_OS_WIN
    Qt::CaseInsensitive;
#else
    Qt::CaseSensitive;
#endif

QString folderKey(const QString& pageFolder) {
    const QString clean = QDir::cleanPath(pageFolder);
    return kFolderCase == Qt::CaseInsensitive ? clean.toCaseFolded() : clean;
}

bool sameFolder(const QString& a, const QString& b) {
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), kFolderCase) == 0;
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

}  // namespace

DraftStore DraftStore::inUserData() {
    return DraftStore(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                      QStringLiteral("/drafts"));
}

QString DraftStore::pathFor(const QString& pageFolder) const {
    const QByteArray hash =
        QCryptographicHash::hash(folderKey(pageFolder).toUtf8(), QCryptographicHash::Sha256);
    return folder_ + u'/' + QString::fromLatin1(hash.toHex().left(16)) + QStringLiteral(".json");
}

QByteArray DraftStore::encode(const Draft& draft) {
    QJsonArray rows;
    for (const QString& entry : draft.record.entries) rows.append(entry);
    const QJsonObject object{
        {kFormatKey, kFormat},
        {QStringLiteral("folder"), draft.folder},
        {QStringLiteral("page"), draft.page},
        {QStringLiteral("time"), draft.time.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("rows"), rows},
    };
    return QJsonDocument(object).toJson();
}

std::optional<Draft> DraftStore::decode(const QByteArray& bytes) {
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    const QJsonObject object = document.object();
    const QJsonValue folder = object.value(QStringLiteral("folder"));
    const int page = object.value(QStringLiteral("page")).toInt();
    const QDateTime time =
        QDateTime::fromString(object.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    const QJsonArray rows = object.value(QStringLiteral("rows")).toArray();
    if (object.value(kFormatKey).toInt() != kFormat || !folder.isString() || page < 1 ||
        page > PageStore::kPageCount || !time.isValid() || rows.size() != kPageFieldCount)
        return std::nullopt;
    Draft draft{folder.toString(), page, time, {}};
    for (int row = 1; row <= kPageFieldCount; ++row) {
        const QJsonValue entry = rows.at(row - 1);
        if (!entry.isString()) return std::nullopt;
        draft.record.entry(row) = entry.toString();
    }
    return draft;
}

Expected<void, QString> DraftStore::write(const Draft& draft) const {
    if (folder_.isEmpty()) return {};
    // What is kept is the user's text: the folder is the user's alone.
    if (!QDir(folder_).exists()) {
        if (!QDir().mkpath(folder_))
            return tr("the folder %1 cannot be created").arg(native(folder_));
        QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString path = pathFor(draft.folder);
    const auto replaced = Platform::replaceFile(path, encode(draft), {}, Platform::FollowLinks::No);
    if (!replaced.ok())
        return native(path) + QStringLiteral(": ") +
               PageMessages::systemFailure(Platform::nativePath(folder_), replaced.error());
    if (replaced.value().refused)
        return native(path) + QStringLiteral(": a symbolic link is in its place");
    return {};
}

DraftStore::Found DraftStore::read(const QString& pageFolder) const {
    if (folder_.isEmpty()) return {};
    const QString path = pathFor(pageFolder);
    // Nearly every start finds none. Looked for first, since a failed open puts the system's
    // words for it into the error: 0.1 M instructions of start-up under ja_JP (callgrind).
    if (const auto seen = Platform::lookUp(path);
        seen && seen.value().kind == Platform::FileKind::Missing)
        return {};
    const auto read = Platform::readRegularFile(path, kMaxDraftBytes);
    if (!read)
        return {std::nullopt,
                tr("The changes kept for the folder %1 when the session ended cannot be read: "
                   "%2.\n\nThe pages are as they were.")
                    .arg(native(pageFolder),
                         PageMessages::systemFailure(Platform::nativePath(folder_), read.error()))};
    const Platform::FileInfo& info = read.value().info;
    if (info.kind == Platform::FileKind::Missing) return {};
    std::optional<Draft> draft;
    if (info.kind == Platform::FileKind::Regular && !read.value().overLimit)
        draft = decode(read.value().bytes);
    if (!draft) {
        const QString aside = path + QStringLiteral(".damaged");
        QFile::remove(aside);
        if (!QFile::rename(path, aside))
            return {std::nullopt,
                    tr("The changes kept for the folder %1 when the session ended cannot be "
                       "shown: the file %2 is damaged. The pages are as they were.")
                        .arg(native(pageFolder), native(path))};
        return {std::nullopt,
                tr("The changes kept for the folder %1 when the session ended cannot be shown: "
                   "the file %2 is damaged. It was set aside as %3; the pages are as they were.")
                    .arg(native(pageFolder), native(path), native(aside))};
    }
    if (!sameFolder(draft->folder, pageFolder)) return {};
    return {draft, {}};
}

void DraftStore::remove(const QString& pageFolder) const {
    if (!folder_.isEmpty()) QFile::remove(pathFor(pageFolder));
}
