#include "PageStore.h"

#include "PageFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

PageError pageError(int page, const QString& reason) {
    return PageError{page, PageStore::pageFileName(page), reason};
}

bool isPage(int page) {
    return page >= 1 && page <= PageStore::kPageCount;
}

PageError noSuchPage(int page) {
    return PageError{0,
                     {},
                     QStringLiteral("There is no page %1; pages go from 1 to %2.")
                         .arg(page)
                         .arg(PageStore::kPageCount)};
}

// Writes the whole file through a temporary file in the same folder, so that on any failure
// the old file stays as it was. QSaveFile keeps the old file's permissions and writes through a
// symbolic link to its target.
Status replaceFile(int page, const QByteArray& bytes, const QString& action) {
    const QString name = PageStore::pageFileName(page);
    const auto failed = [&](const QString& why) {
        return pageError(page, QStringLiteral("%1: %2").arg(action, why));
    };
    if (QFileInfo(name).isDir()) return failed(QStringLiteral("it is a folder, not a file"));

    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) return failed(file.errorString());
    // commit() does not notice that the last buffered write failed, so every write and the
    // flush are checked before it.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return failed(why);
    }
    if (!file.commit()) return failed(file.errorString());
    return std::nullopt;
}

}  // namespace

QString PageStore::pageFileName(int page) {
    if (!isPage(page)) return {};
    return QStringLiteral("pvx%1.txt").arg(page);
}

QList<PageError> PageStore::ensurePageFiles() const {
    QList<PageError> failures;
    for (int page = 1; page <= kPageCount; ++page) {
        // Only the size is looked at, so a page file that holds anything is never opened for
        // writing, read-only or not.
        const QFileInfo info(pageFileName(page));
        if (info.exists() && info.isDir()) {
            failures << pageError(page, QStringLiteral("cannot be created: it is a folder, not "
                                                       "a file"));
            continue;
        }
        if (info.exists() && info.size() > 0) continue;
        if (auto failure =
                replaceFile(page, PageFormat::blankPage(), QStringLiteral("cannot be created")))
            failures << *failure;
    }
    return failures;
}

Result<PageRecord> PageStore::loadPage(int page) const {
    if (!isPage(page)) return noSuchPage(page);
    const auto failed = [page](const QString& why) {
        return pageError(page, QStringLiteral("cannot be read: %1").arg(why));
    };
    QFile file(pageFileName(page));
    // Asking whether the file exists only after a failed open spares every load a stat call.
    if (!file.open(QIODevice::ReadOnly)) {
        return failed(file.exists() ? file.errorString()
                                    : QStringLiteral("the file does not exist"));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return failed(file.errorString());
    file.close();

    auto record = PageFormat::readPage(bytes);
    if (!record) return failed(record.error().reason);
    return record;
}

Status PageStore::savePage(int page, const PageRecord& record) const {
    if (!isPage(page)) return noSuchPage(page);
    const QString action = QStringLiteral("cannot be stored");
    auto bytes = PageFormat::writePage(record);
    if (!bytes) return pageError(page, QStringLiteral("%1: %2").arg(action, bytes.error().reason));
    return replaceFile(page, bytes.value(), action);
}
