#pragma once

#include "Draft.h"
#include "Expected.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

// One draft per page folder, each in a file of its own in the drafts folder, named after the
// page folder's path. A draft file is UTF-8 JSON with the folder, the page, the time and all
// fifteen entries; it is replaced whole, never in place, and never touches a page file.
class DraftStore {
    Q_DECLARE_TR_FUNCTIONS(DraftStore)

public:
    // The largest draft file that is read: fifteen entries of a page at its largest, with room
    // for JSON's escapes.
    static constexpr qint64 kMaxDraftBytes = 64'000'000;

    // Keeps nothing and finds nothing: for runs that must leave the user's data alone.
    DraftStore() = default;
    explicit DraftStore(QString folder) : folder_(std::move(folder)) {}
    // "drafts" in the per-user data folder.
    static DraftStore inUserData();

    QString folder() const { return folder_; }
    QString pathFor(const QString& pageFolder) const;

    // Replaces the page folder's draft; the folder is made when missing. Empty, or why not.
    Expected<void, QString> write(const Draft& draft) const;

    struct Found {
        std::optional<Draft> draft;
        // Why a draft that is there could not be read, for the user; empty when none.
        QString problem;
    };
    // The page folder's draft. A file that is not a draft is renamed aside (with ".damaged"), so
    // that it is reported once and left for the user to look at; a draft of another folder
    // whose name it happens to have is not offered.
    Found read(const QString& pageFolder) const;
    void remove(const QString& pageFolder) const;

    static QByteArray encode(const Draft& draft);
    // Empty when the bytes are no draft.
    static std::optional<Draft> decode(const QByteArray& bytes);

private:
    QString folder_;
};
