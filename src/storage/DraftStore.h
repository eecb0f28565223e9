#pragma once

#include "Draft.h"
#include "Expected.h"
#include "PageStore.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace Platform {
class FileLock;
}

// The recovery files of windows, in a folder of the user's alone. Each store stands for one
// window: it keeps one file for its page folder, named after the folder's path and the window,
// and holds a lock beside it for as long as it lives, so that another start can tell the files
// of windows still running (left alone) from those of windows that ended (offered). A file is
// UTF-8 JSON with the folder, the page, the time, the page file's stamp and all fifteen entries;
// it is replaced whole, never in place, and never touches a page file.
class DraftStore {
    Q_DECLARE_TR_FUNCTIONS(DraftStore)

public:
    // The largest recovery file that is read: a page at its largest, every character written
    // by JSON as the six bytes of an escape, with room for the rest.
    static constexpr qint64 kMaxDraftBytes = 6 * PageStore::kMaxPageBytes + 64'000;

    // Keeps nothing and finds nothing: for runs that must leave the user's data alone.
    DraftStore() = default;
    explicit DraftStore(QString folder);
    // "drafts" in the per-user data folder.
    static DraftStore inUserData();

    QString folder() const { return folder_; }
    // Why no recovery file can be kept, for the user; empty when one can. With make, the folder
    // is made, for the user alone, when it is missing; without, it is only looked at.
    QString prepare(bool make = true) const;

    // This window's file for the page folder.
    QString pathFor(const Platform::NativePath& pageFolder) const;
    // Replaces this window's file. Empty, or why not.
    Expected<void, QString> write(const Draft& draft) const;
    // This window's file goes; another window's never does.
    void remove(const Platform::NativePath& pageFolder) const;

    struct Found {
        std::optional<Draft> draft;
        QString path;
        // Why a file that is there cannot be offered, for the user; empty when it can.
        QString problem;
        // The lock of the window that kept it, held while it is offered, so that two starts do
        // not both offer it.
        std::shared_ptr<Platform::FileLock> owner;
    };
    // What windows on the page folder that ended without storing left, oldest first; a file
    // that is no recovery, or is larger than a page may be, is set aside under a name of its own
    // and reported once. Files of windows still running are left alone.
    QList<Found> findLeftBehind(const Platform::NativePath& pageFolder) const;
    // Removes a file found, with its window's lock.
    static void discard(Found& found);

    // Every file the folder holds for the page folder, of running windows too.
    QStringList filesFor(const Platform::NativePath& pageFolder) const;
    // The file's recovery, or why it is none.
    static Expected<Draft, QString> readFile(const QString& path);

    static QByteArray encode(const Draft& draft);
    static Expected<Draft, QString> decode(const QByteArray& bytes);

private:
    struct Claim;

    QString lockPath(const QString& id) const;
    QString whyNotMade(bool make) const;
    Found offer(const QString& path, const QString& id,
                const Platform::NativePath& pageFolder) const;

    QString folder_;
    // This window's lock; shared by the copies of the store.
    std::shared_ptr<Claim> claim_;
};
