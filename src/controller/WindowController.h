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

#include <array>
#include <optional>

class QCloseEvent;
class QSessionManager;
class WindowServices;

// The window's event logic: start-up, page selection, storing, and the two commands of each row
// (Copy and emptying by double-click). Rows are a page's entries from the top, as in PageWindow.
// Every failure ends in one message; the program goes on. While a page shown has unstored edits
// they are kept in a recovery file, written a moment after the keys and at once where the
// program may be ended (a question up, the session or the display ending), and offered at the
// next start in the folder should the window end without them.
class WindowController : public QObject {
    Q_OBJECT

public:
    // Tries of a Copy, this far apart: a little under a second in all.
    static constexpr int kCopyTries = 6;
    static constexpr int kCopyRetryMs = 150;
    // The recovery file is written at most this often while the user types, and this long after
    // the first key of a burst at the latest.
    static constexpr int kKeepDelayMs = 1000;
    // After a key, a memo up to this long is compared with its page at once; a longer one only
    // by its length, and when that is as stored, in full a moment later (changed meanwhile). A
    // whole compare costs 15 % of a key at 10 KB (bench_typing).
    static constexpr qsizetype kMemoCompareNow = 1'000;
    static constexpr int kMemoCompareMs = 300;

    explicit WindowController(WindowServices& services, PageStore store = {},
                              DraftStore drafts = {});

    // Connects the window's signals and the end of the desktop session to the operations below.
    void wireEvents();

    // Before the window shows: the page files made, page 1 shown.
    void startUp();
    // Once the window is shown: start-up's messages, then what windows that ended left.
    void offerDrafts();
    // The page whose button is on; of several, the last.
    std::optional<int> currentPage() const;
    // Whether a Copy is still waiting for the clipboard to come free.
    bool copyPending() const { return copyRetry_.isActive(); }
    // A click on the page's button: shows the page, asking first when that would drop
    // unstored edits or text typed while no page was shown.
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
    // Writes the recovery file now, should there be unstored edits: the program may be ended
    // the next moment. Tells only the log when it fails.
    void keepNow();
    // Whether the recovery file is due to be written.
    bool keepPending() const { return keepTimer_.isActive(); }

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
    // A row typed, pasted, emptied or set by the user.
    void boxEdited(int row);
    // Which rows differ from the page shown (or from empty boxes), all of them anew.
    void recheckRows();
    // The same, right after the boxes were filled from what was loaded or stored.
    void checkFilledRows();
    void checkRow(int row);
    const PageRecord& baseline() const;
    bool holdsUnstoredEdits() const;
    // Tells the system whether anything would be lost, whenever that changes; removes this
    // run's draft once nothing is.
    void noteEdits();
    // Writes the recovery file; a failure is said once, when the user may be told.
    void keepDraft(bool mayTell);
    void dropDraft();
    // Offers one file left behind; true when it was shown.
    bool offerDraft(DraftStore::Found& found);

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
    // The close question is the session manager's, not the user's.
    bool sessionAsks_ = false;
    // Start-up gathers its failures into one message instead of one per step.
    std::optional<QStringList> startUpMessages_;
    // The pages whose files start-up failed to create or to look at.
    QList<int> notCreated_;
    // Whether the boxes held edits that nothing keeps, when last noted.
    bool unstored_ = false;
    // Set while a load fills the boxes, so that their changes are noted once, after.
    bool filling_ = false;
    // This window's recovery file is there.
    bool draftKept_ = false;
    // Edits since the recovery file was last written.
    bool keepDue_ = false;
    // Why no recovery file can be kept has been said.
    bool keepProblemSaid_ = false;
    // Whether each row differs from baseline(), as last checked; the memo's may be true a moment
    // longer than it does.
    std::array<bool, kPageFieldCount> rowDiffers_{};
    QTimer keepTimer_;
    QTimer memoCompare_;
    // The session has ended: the program is about to be ended; its draft stays.
    bool sessionOver_ = false;
    std::optional<PendingCopy> copying_;
    QTimer copyRetry_;
};
