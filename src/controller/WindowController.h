#pragma once

#include "DraftStore.h"
#include "PageRecord.h"
#include "PageStore.h"
#include "SessionEnd.h"
#include "TextEntry.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

class QCloseEvent;
class QSessionManager;
class WindowServices;

// The window's event logic: start-up, page selection, storing, and the two commands of each row
// (Copy and emptying by double-click). Rows are a page's entries from the top, as in PageWindow.
// Every failure ends in one message; the program goes on. Edits that the end of the desktop
// session would lose unasked are kept as a draft and offered at the next start in the folder.
class WindowController : public QObject {
    Q_OBJECT

public:
    // Tries of a Copy, this far apart: a little under a second in all.
    static constexpr int kCopyTries = 6;
    static constexpr int kCopyRetryMs = 150;

    explicit WindowController(WindowServices& services, PageStore store = {},
                              DraftStore drafts = {});

    // Connects the window's signals and the end of the desktop session to the operations below.
    void wireEvents();

    void startUp();
    // The page whose button is on; of several, the last.
    std::optional<int> currentPage() const;
    // Whether a Copy is still waiting for the clipboard to come free.
    bool copyPending() const { return copyRetry_.isActive(); }
    // A click on the page's button: shows the page, asking first when that would drop
    // text typed while no page was shown.
    void choosePage(int page);
    // Fills the boxes from the page's file. On failure the boxes and the page shown stay.
    bool showPage(int page);
    PageRecord collectPage() const;
    bool saveCurrentPage();
    // Puts the row's text on the clipboard. Another program may hold the clipboard for a
    // moment: the copy is tried again while the window goes on, and reported only when the
    // last try fails. A new Copy meanwhile takes the place of the one still trying.
    void copyRow(int row);
    void clearRow(int row);
    // Tells the user that what they typed, pasted or dropped was not taken: a note for a key,
    // a message for a paste or a drop.
    void refuseLine(int row, TextEntry entry, qsizetype length);

    // Whether the window may close now; asks first when the boxes hold edits not yet stored.
    bool mayClose();
    // The desktop session is ending and the user may be asked: the close question. What the
    // user lets go of here is not asked about again when the session then closes the window.
    // The edits are kept as a draft while the question is up, should the session end the
    // program before it is answered; an answer that stores or discards them removes it.
    bool sessionEnding();
    // The desktop session is ending and will not wait for the user: unstored edits are kept as
    // a draft.
    void sessionEndingUnasked();
    // The session ends now (Windows): what is neither stored nor let go of is kept as a draft,
    // and the window then closes without a question.
    void sessionEnds();
    // The draft of the page folder, if the last run kept one: offered, and shown as unstored
    // edits of its page or removed.
    void offerDraft();

signals:
    // A Copy has put the row's text on the clipboard.
    void rowCopied(int row);

private:
    // The page the boxes show and what they held when it was last loaded or stored. The number
    // puts the selection back after a failed switch; the texts serve only the close question.
    struct ShownPage {
        int page;
        PageRecord record;
        // What the file was then, so that a store notices another program's change since.
        PageStamp stamp;
    };

    // A Copy still trying: its row, and the text the row held when Copy was clicked.
    struct PendingCopy {
        int row;
        QString text;
        int triesLeft;
    };

    void tryCopy();
    void answerClose(QCloseEvent* event);
    void answerSessionEnd(QSessionManager& manager);
    // Text in the boxes while no page is shown, which no store can keep.
    bool holdsTextOfNoPage() const;
    bool askBeforeClosing();
    // What work gives, obtained under the wait cursor.
    template <typename Work>
    auto busy(Work&& work) -> decltype(work());
    void report(const QString& message);
    void setBoxes(const PageRecord& record);
    // The page folder's full path: where the pages are, and which draft is theirs.
    QString pageFolder() const;
    bool holdsUnstoredEdits() const;
    // Tells the system whether anything would be lost, whenever that changes; removes this
    // run's draft once nothing is.
    void noteEdits();
    void keepDraft();
    void dropDraft();

    WindowServices& services_;
    PageStore store_;
    DraftStore drafts_;
    Platform::SessionEndWatcher sessionEnd_;
    std::optional<ShownPage> shown_;
    // Set once start-up has shown page 1 or emptied the boxes; from then on, until a page is
    // shown, what they hold belongs to no page.
    bool started_ = false;
    // The boxes as the user, asked at the end of the session, agreed to let them go.
    std::optional<PageRecord> letGo_;
    // Set while the close question is up, so that a second request to close, say a signal,
    // does not ask again on top of it.
    bool closing_ = false;
    // Start-up gathers its failures into one message instead of one per step.
    std::optional<QStringList> startUpMessages_;
    // The pages whose files start-up failed to create or to look at.
    QList<int> notCreated_;
    // Whether the boxes held edits that nothing keeps, when last noted.
    bool unstored_ = false;
    // Set while a load fills the boxes, so that their changes are noted once, after.
    bool filling_ = false;
    // This run kept the page folder's draft, or showed the one it found.
    bool draftKept_ = false;
    // The session has ended: the program is about to be ended; its draft stays.
    bool sessionOver_ = false;
    std::optional<PendingCopy> copying_;
    QTimer copyRetry_;
};
