#include "WindowController.h"

#include "PageWindow.h"
#include "WindowServices.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLocale>
#include <QSessionManager>
#include <QTimer>

#include <algorithm>

namespace {

// Whether the stamps describe the same file, bytes aside.
bool sameFile(const PageStamp& a, const PageStamp& b) {
    return a.exists == b.exists && a.size == b.size && a.modifiedNs == b.modifiedNs &&
           a.inode == b.inode && a.device == b.device && a.sha256 == b.sha256;
}

}  // namespace

template <typename Work>
auto WindowController::busy(Work&& work) -> decltype(work()) {
    std::optional<decltype(work())> result;
    services_.whileBusy([&] { result.emplace(work()); });
    return std::move(*result);
}

// The controller's rows are the window's and the page's entries alike.
static_assert(PageWindow::kRowCount == kPageFieldCount && PageWindow::kMemoRow == kMemoEntry);
static_assert(PageWindow::kPageCount == PageStore::kPageCount);

WindowController::WindowController(WindowServices& services, PageStore store, DraftStore drafts)
    : services_(services), store_(store), drafts_(std::move(drafts)) {
    // The boxes take no line that a page could not be read back with.
    services_.window().setLineLimit(kMaxLineLength);
    copyRetry_.setSingleShot(true);
    copyRetry_.setInterval(kCopyRetryMs);
    connect(&copyRetry_, &QTimer::timeout, this, &WindowController::tryCopy);
    keepTimer_.setSingleShot(true);
    keepTimer_.setInterval(kKeepDelayMs);
    connect(&keepTimer_, &QTimer::timeout, this, [this] { keepDraft(true); });
    memoCompare_.setSingleShot(true);
    memoCompare_.setInterval(kMemoCompareMs);
    connect(&memoCompare_, &QTimer::timeout, this, [this] {
        rowDiffers_.back() = services_.rowText(kMemoEntry) != baseline().entry(kMemoEntry);
        noteEdits();
    });
}

void WindowController::wireEvents() {
    PageWindow* const window = &services_.window();
    connect(window, &PageWindow::aboutToOpen, this, &WindowController::startUp);
    // Once the program's event loop runs, so that a signal or the session's end can end the
    // program while an offer is up (the offer then stays for the next start).
    connect(window, &PageWindow::opened, this, &WindowController::offerDrafts,
            Qt::QueuedConnection);
    connect(window, &PageWindow::pageClicked, this, &WindowController::choosePage);
    connect(window, &PageWindow::copyClicked, this, &WindowController::copyRow);
    connect(window, &PageWindow::rowDoubleClicked, this, &WindowController::clearRow);
    connect(window, &PageWindow::lineRefused, this, &WindowController::refuseLine);
    connect(window, &PageWindow::storeClicked, this, &WindowController::saveCurrentPage);
    connect(window, &PageWindow::closeRequested, this, &WindowController::answerClose);
    connect(window, &PageWindow::boxChanged, this, &WindowController::boxEdited);
    connect(&sessionEnd_, &Platform::SessionEndWatcher::endingNow, this,
            &WindowController::sessionEnds);
#if QT_CONFIG(sessionmanager)
    connect(qApp, &QGuiApplication::commitDataRequest, this, &WindowController::answerSessionEnd);
#endif
}

void WindowController::startUp() {
    startUpMessages_.emplace();
    for (const PageError& failure : busy([this] { return store_.ensurePageFiles(); })) {
        startUpMessages_->append(failure.message());
        notCreated_ << failure.page;
    }
    // Page 1, read once. Should it fail, no page button is on and the window opens with empty
    // boxes rather than the controls' names.
    services_.turnPageOnQuietly(1);
    if (!showPage(1)) {
        setBoxes(PageRecord{});
        recheckRows();
    }
    started_ = true;
    noteEdits();
    // Looked at, not made: a start that keeps nothing leaves the per-user folder alone.
    if (const QString problem = drafts_.prepare(false); !problem.isEmpty()) {
        keepProblemSaid_ = true;
        report(tr("Unstored changes cannot be kept for the next start: %1. The program works "
                  "on without that; store your changes with 記憶 before you end it.")
                   .arg(problem));
    }
}

void WindowController::offerDrafts() {
    QList<DraftStore::Found> found = drafts_.findLeftBehind(store_.folder());
    QStringList messages = startUpMessages_.value_or(QStringList());
    startUpMessages_.reset();
    for (const DraftStore::Found& one : std::as_const(found))
        if (!one.problem.isEmpty()) messages << one.problem;
    if (!messages.isEmpty()) services_.showMessage(messages.join(QStringLiteral("\n\n")));
    for (DraftStore::Found& one : found) {
        // Once one is shown the boxes hold it: the others wait for the next start.
        if (one.draft && offerDraft(one)) break;
    }
}

std::optional<int> WindowController::currentPage() const {
    std::optional<int> selected;
    for (int page = 1; page <= PageStore::kPageCount; ++page)
        if (services_.isPageOn(page)) selected = page;
    return selected;
}

void WindowController::choosePage(int page) {
    if (holdsTextOfNoPage() &&
        !services_.askDiscard(
            tr("The boxes hold text that belongs to no page: no page was shown when it was "
               "typed, so it cannot be stored. Showing page %1 (%2) replaces it.\n\nDiscard "
               "the text? To keep it, cancel and copy it elsewhere with the Copy buttons.")
                .arg(page)
                .arg(PageStore::pageFileName(page)))) {
        // The click has already turned the page button on; no page is shown still.
        services_.turnAllPagesOff();
        return;
    }
    if (shown_ && collectPage() != shown_->record) {
        const int from = shown_->page;
        // The click has already turned the new page's button on: until the answer, and for a
        // store, the boxes are the shown page's.
        services_.turnPageOnQuietly(from);
        keepNow();
        const QString where = store_.folderState().path;
        const QString question =
            page == from
                ? tr("The boxes hold changes that are not stored in page %1 (%2) in the folder "
                     "%3. Store them before showing the page again?\n\nDon't Store shows the "
                     "page as its file holds it.")
                      .arg(from)
                      .arg(PageStore::pageFileName(from), where)
                : tr("The boxes hold changes that are not stored in page %1 (%2) in the folder "
                     "%3. Store them before showing page %4 (%5)?")
                      .arg(from)
                      .arg(PageStore::pageFileName(from), where)
                      .arg(page)
                      .arg(PageStore::pageFileName(page));
        switch (services_.askStoreBeforeClose(question)) {
            case WindowServices::CloseChoice::Store:
                if (!saveCurrentPage()) return;
                break;
            case WindowServices::CloseChoice::Discard:
                break;
            case WindowServices::CloseChoice::Cancel:
                return;
        }
        services_.turnPageOnQuietly(page);
    }
    showPage(page);
}

bool WindowController::showPage(int page) {
    PageStamp stamp;
    auto record = busy([&] { return store_.loadPage(page, &stamp); });
    if (!record) {
        // The click has already turned the page button on; putting back the page the boxes
        // show keeps "記憶" from writing them into the file that failed.
        QString message = record.error().message();
        // Nothing else creates it: the page cannot be chosen, so 記憶 never writes it.
        if (record.error().kind == PageError::Kind::Missing && notCreated_.contains(page))
            message += QStringLiteral("\n\n") +
                       tr("Start-up could not create this file, for the reason given when the "
                          "program started. Once that is mended, start the program again: "
                          "start-up then creates the file.");
        if (shown_) {
            services_.turnPageOnQuietly(shown_->page);
            message +=
                QStringLiteral("\n\n") + tr("The boxes still show page %1.").arg(shown_->page);
        } else {
            services_.turnAllPagesOff();
            message += QStringLiteral("\n\n") +
                       tr("No page is shown; choose one with the buttons 1 to 5.");
        }
        report(message);
        return false;
    }
    setBoxes(record.value());
    shown_ = ShownPage{page, std::move(record).value(), stamp};
    checkFilledRows();
    noteEdits();
    return true;
}

PageRecord WindowController::collectPage() const {
    PageRecord record;
    for (int row = 1; row <= kPageFieldCount; ++row) record.entry(row) = services_.rowText(row);
    return record;
}

bool WindowController::saveCurrentPage() {
    services_.hideNote();
    const auto page = currentPage();
    if (!page) {
        report(
            tr("No page is selected, so nothing was stored. Choose a page with the buttons 1 to 5 "
               "first."));
        return false;
    }
    // A page misread as UTF-8 would show other characters: the user sees them before the file
    // takes them.
    if (shown_ && shown_->page == *page && shown_->stamp.utf8 &&
        !services_.askStoreAsCp932(
            tr("Page %1 (%2) in the folder %3 was saved as UTF-8; storing writes it in code page "
               "932, the format of the pages.\n\nStore it in code page 932? First check that the "
               "boxes show the text as it should read. If they show other characters, cancel: "
               "nothing is written.")
                .arg(*page)
                .arg(PageStore::pageFileName(*page), store_.folderState().path)))
        return false;
    const PageRecord record = collectPage();
    // The boxes show the selected page; were there no stamp of it, any file found counts as
    // changed, so that nothing unseen is overwritten without a question.
    const PageStamp expected = shown_ && shown_->page == *page ? shown_->stamp : PageStamp{};
    PageStamp written;
    PageResult<void> stored =
        busy([&] { return store_.savePage(*page, record, &expected, &written); });
    if (!stored.ok() && stored.error().kind == PageError::Kind::ChangedOnDisk) {
        const bool overwrite = services_.askOverwrite(
            tr("Page %1 (%2) in the folder %3 was not stored: %4.\n\nOverwrite the file with "
               "the boxes? What it holds now is then lost. Cancel writes nothing and keeps the "
               "boxes as they are; choosing page %1 again shows the file as it is now.")
                .arg(*page)
                .arg(PageStore::pageFileName(*page), stored.error().folder, stored.error().reason));
        if (!overwrite) return false;
        stored = busy([&] { return store_.savePage(*page, record, nullptr, &written); });
    }
    if (!stored.ok()) {
        report(stored.error().message() + QStringLiteral("\n\n") + tr("The file was not changed."));
        return false;
    }
    shown_ = ShownPage{*page, record, written};
    checkFilledRows();
    noteEdits();
    // An input method may swallow Ctrl+S while composing: the note says the store happened.
    services_.showStoreNote(tr("Stored page %1").arg(*page));
    return true;
}

void WindowController::copyRow(int row) {
    services_.hideNote();
    copyRetry_.stop();
    copying_ = PendingCopy{row, services_.rowText(row), kCopyTries};
    tryCopy();
}

void WindowController::tryCopy() {
    PendingCopy& copy = *copying_;
    --copy.triesLeft;
    const bool copied = services_.putClipboardText(copy.text);
    if (!copied && copy.triesLeft > 0) {
        copyRetry_.start();
        return;
    }
    const int row = copy.row;
    copying_.reset();
    if (!copied) {
        report(row == kMemoEntry
                   ? tr("The memo was not put on the clipboard: another program may be holding "
                        "the clipboard. Click Copy again.")
                   : tr("The text of row %1 was not put on the clipboard: another program may be "
                        "holding the clipboard. Click Copy again.")
                         .arg(row));
        return;
    }
    services_.showCopyNote(
        row, row == kMemoEntry ? tr("Copied the memo") : tr("Copied row %1").arg(row));
    emit rowCopied(row);
}

void WindowController::clearRow(int row) {
    services_.clearRow(row);
}

void WindowController::refuseLine(int row, TextEntry entry, qsizetype length) {
    const bool memo = row == kMemoEntry;
    if (entry == TextEntry::Typed) {
        // One key too many: a word beside the row, which the next key takes away.
        services_.showCopyNote(row, (memo ? tr("A memo line holds at most %1 characters")
                                          : tr("A line box holds at most %1 characters"))
                                        .arg(kMaxLineLength));
        return;
    }
    const bool pasted = entry == TextEntry::Pasted;
    QString message;
    if (memo)
        message = (pasted ? tr("Nothing was pasted into the memo: one of its lines would hold %1 "
                               "characters, and a memo line holds at most %2. The memo is as it "
                               "was.\n\nBreak the text into shorter lines, in a text editor for "
                               "example, and paste it again.")
                          : tr("Nothing was dropped into the memo: one of its lines would hold %1 "
                               "characters, and a memo line holds at most %2. The memo is as it "
                               "was.\n\nBreak the text into shorter lines, in a text editor for "
                               "example, and drop it again."))
                      .arg(length)
                      .arg(kMaxLineLength);
    else
        message = (pasted ? tr("Nothing was pasted into row %1: the row would hold %2 characters, "
                               "and a line box holds at most %3. The box is as it was.\n\nPaste "
                               "a shorter text; a longer one fits in the memo, in lines of at "
                               "most %3 characters.")
                          : tr("Nothing was dropped into row %1: the row would hold %2 "
                               "characters, and a line box holds at most %3. The box is as it "
                               "was.\n\nDrop a shorter text; a longer one fits in the memo, in "
                               "lines of at most %3 characters."))
                      .arg(row)
                      .arg(length)
                      .arg(kMaxLineLength);
    // Shown once the paste or drop is over: a modal box inside a drop would hold up the program
    // the text is dragged from.
    QTimer::singleShot(0, this, [this, message] { services_.showMessage(message); });
}

bool WindowController::mayClose() {
    if (closing_) return false;
    if (letGo_ && collectPage() == *letGo_) return true;
    closing_ = true;
    const bool closes = askBeforeClosing();
    closing_ = false;
    return closes;
}

void WindowController::answerClose(QCloseEvent* event) {
    event->setAccepted(mayClose());
    // Closed by the user's leave, the edits are stored or let go of.
    if (event->isAccepted() && !sessionOver_) dropDraft();
}

bool WindowController::sessionEnding() {
    keepNow();
    sessionAsks_ = true;
    const bool closes = mayClose();
    sessionAsks_ = false;
    if (!closes) return false;
    letGo_ = collectPage();
    dropDraft();
    return true;
}

void WindowController::sessionEndingUnasked() {
    keepNow();
}

void WindowController::sessionEnds() {
    keepNow();
    letGo_ = collectPage();
    sessionOver_ = true;
}

void WindowController::answerSessionEnd(QSessionManager& manager) {
#if QT_CONFIG(sessionmanager)
    // Windows' session manager always allows interaction, even when the end will not wait.
    if (!sessionEnd_.endWaitsForUser() || !manager.allowsInteraction()) {
        sessionEndingUnasked();
        return;
    }
    // Cancelling while still interacting tells the session manager in the same message that
    // ends the interaction.
    if (sessionEnding())
        manager.release();
    else
        manager.cancel();
#else
    Q_UNUSED(manager);
#endif
}

bool WindowController::askBeforeClosing() {
    if (holdsTextOfNoPage())
        return services_.askDiscard(
            tr("The boxes hold text that belongs to no page: no page was shown when it was "
               "typed, so it cannot be stored. Closing the window throws it away.\n\nDiscard "
               "the text? To keep it, cancel and copy it elsewhere with the Copy buttons."));
    if (!shown_ || collectPage() == shown_->record) return true;
    // The program may be ended while the question is up (a logout, the display gone).
    keepNow();
    const Platform::FolderState folder = store_.folderState();
    // Store could only fail there, so it is not offered.
    if (folder.gone)
        return services_.askDiscard(
            tr("The boxes hold changes that are not stored in page %1 (%2), and they cannot be "
               "stored: the folder %3 no longer exists (it was deleted or moved while the "
               "program ran). Closing the window throws them away.\n\nDiscard the changes? To "
               "keep them, cancel and copy what you need elsewhere with the Copy buttons.")
                .arg(shown_->page)
                .arg(PageStore::pageFileName(shown_->page), folder.path));
        // At a session's end the user did not ask for the window to close: the question says why.
#ifdef Q_OS_WIN
    const QString endingQuestion =
        tr("Windows is ending the session, and the boxes hold changes that are not stored in page "
           "%1 (%2) in the folder %3. Store them before the session ends?");
#else
    const QString endingQuestion =
        tr("The desktop session is ending, and the boxes hold changes that are not stored in page "
           "%1 (%2) in the folder %3. Store them before the session ends?");
#endif
    const QString question =
        sessionAsks_ ? endingQuestion
                     : tr("The boxes hold changes that are not stored in page %1 (%2) in the "
                          "folder %3. Store them before closing?");
    const auto choice = services_.askStoreBeforeClose(
        question.arg(shown_->page).arg(PageStore::pageFileName(shown_->page), folder.path));
    switch (choice) {
        case WindowServices::CloseChoice::Store:
            return saveCurrentPage();
        case WindowServices::CloseChoice::Discard:
            return true;
        case WindowServices::CloseChoice::Cancel:
            return false;
    }
    return false;
}

bool WindowController::holdsTextOfNoPage() const {
    return started_ && !shown_ && collectPage() != PageRecord{};
}

void WindowController::report(const QString& message) {
    if (startUpMessages_)
        startUpMessages_->append(message);
    else
        services_.showMessage(message);
}

void WindowController::setBoxes(const PageRecord& record) {
    filling_ = true;
    for (int row = 1; row <= kPageFieldCount; ++row) services_.setRowText(row, record.entry(row));
    filling_ = false;
}

bool WindowController::holdsUnstoredEdits() const {
    if (!started_) return false;
    const bool differs =
        std::find(rowDiffers_.begin(), rowDiffers_.end(), true) != rowDiffers_.end();
    return differs && (shown_ || holdsTextOfNoPage());
}

const PageRecord& WindowController::baseline() const {
    static const PageRecord empty;
    return shown_ ? shown_->record : empty;
}

void WindowController::recheckRows() {
    memoCompare_.stop();
    for (int row = 1; row <= kPageFieldCount; ++row)
        rowDiffers_.at(row - 1) = services_.rowText(row) != baseline().entry(row);
}

void WindowController::checkFilledRows() {
    memoCompare_.stop();
    for (int row = 1; row <= kPageFieldCount; ++row) {
        const QString& stored = baseline().entry(row);
        // Filling a memo changes at most its line breaks, and with them its length: reading a
        // long one back cost 2.4 ms a page shown at 1 MiB (showPage 1.26x its floor).
        rowDiffers_.at(row - 1) = row == kMemoEntry && stored.size() > kMemoCompareNow
                                      ? services_.rowLength(row) != stored.size()
                                      : services_.rowText(row) != stored;
    }
}

void WindowController::checkRow(int row) {
    const QString& stored = baseline().entry(row);
    bool& differs = rowDiffers_.at(row - 1);
    // A key in a long memo must not copy it: its length tells nearly always.
    if (row == kMemoEntry && services_.rowLength(row) > kMemoCompareNow) {
        differs = true;
        if (services_.rowLength(row) == stored.size() && !memoCompare_.isActive())
            memoCompare_.start();
        return;
    }
    differs = services_.rowText(row) != stored;
}

void WindowController::boxEdited(int row) {
    if (filling_ || !started_) return;
    checkRow(row);
    keepDue_ = true;
    if (shown_ && !keepTimer_.isActive()) keepTimer_.start();
    noteEdits();
}

// The one place where the window's unstored state changes.
void WindowController::noteEdits() {
    if (filling_ || !started_) return;
    const bool unstored = holdsUnstoredEdits();
    if (unstored == unstored_) return;
    unstored_ = unstored;
    if (!unstored) {
        services_.setEndBlockReason({});
        dropDraft();
    } else if (shown_) {
        services_.setEndBlockReason(
            tr("Page %1 has changes that are not stored").arg(shown_->page));
    } else {
        services_.setEndBlockReason(tr("The boxes hold text that belongs to no page"));
    }
}

void WindowController::keepNow() {
    if (!shown_) return;
    const PageRecord boxes = collectPage();
    if (boxes == shown_->record || (letGo_ && boxes == *letGo_)) return;
    keepDue_ = true;
    keepDraft(false);
}

void WindowController::keepDraft(bool mayTell) {
    keepTimer_.stop();
    // Text of no page has no page to be shown on again; the close question covers it.
    if (!shown_ || !unstored_ || !keepDue_) return;
    const Draft draft{store_.folder(), shown_->page, QDateTime::currentDateTimeUtc(), collectPage(),
                      shown_->stamp};
    if (const auto kept = drafts_.write(draft); !kept.ok()) {
        qWarning("vantrelix: the unstored changes of page %d cannot be kept: %s", draft.page,
                 qPrintable(kept.error()));
        if (mayTell && !keepProblemSaid_) {
            keepProblemSaid_ = true;
            report(tr("The unstored changes of page %1 cannot be kept for the next start: %2. "
                      "The program works on; store your changes with 記憶 before you end it.")
                       .arg(draft.page)
                       .arg(kept.error()));
        }
        return;
    }
    keepDue_ = false;
    draftKept_ = true;
}

void WindowController::dropDraft() {
    keepTimer_.stop();
    keepDue_ = false;
    if (!draftKept_) return;
    drafts_.remove(store_.folder());
    draftKept_ = false;
}

bool WindowController::offerDraft(DraftStore::Found& found) {
    const Draft& draft = *found.draft;
    PageStamp now;
    const auto page = store_.loadPage(draft.page, &now);
    // Nothing to offer when the page holds it all already, stored after all.
    if (page.ok() && page.value() == draft.record) {
        DraftStore::discard(found);
        return false;
    }
    const QDateTime when = draft.time.toLocalTime();
    const QLocale locale;
    const QString time = when.date() == QDate::currentDate()
                             ? locale.toString(when.time(), QStringLiteral("HH:mm"))
                             : locale.toString(when.date(), QLocale::ShortFormat) + u' ' +
                                   locale.toString(when.time(), QStringLiteral("HH:mm"));
    QString question =
        tr("Page %1 (%2) in the folder %3 had changes that were not stored when the program "
           "ended; they were kept at %4. Show them?\n\nShow puts them in the boxes as changes "
           "not yet stored; the page file stays as it is until you store. Discard throws them "
           "away.")
            .arg(draft.page)
            .arg(PageStore::pageFileName(draft.page),
                 QDir::toNativeSeparators(Platform::pathText(draft.folder)), time);
    const bool changedSince = page.ok() && draft.stamp && !sameFile(*draft.stamp, now);
    if (changedSince)
        question += QStringLiteral("\n\n") +
                    tr("The page file has changed since they were kept (another window or "
                       "program wrote it): 記憶 then asks before it overwrites the file.");
    switch (services_.askShowDraft(question)) {
        case WindowServices::DraftAnswer::Show:
            break;
        case WindowServices::DraftAnswer::Discard:
            DraftStore::discard(found);
            return false;
        case WindowServices::DraftAnswer::NotNow:
            return false;
    }
    if (currentPage() != draft.page) {
        services_.turnPageOnQuietly(draft.page);
        // A page that cannot be shown now keeps its changes for the next start; the message
        // says why.
        if (!showPage(draft.page)) return false;
    }
    if (!shown_ || shown_->page != draft.page) return false;
    // A store asks as for any file changed since the changes were made.
    if (changedSince) shown_->stamp = *draft.stamp;
    setBoxes(draft.record);
    recheckRows();
    noteEdits();
    keepNow();
    // Kept again as this window's own before the file of the window that ended goes.
    if (draftKept_ || !unstored_) DraftStore::discard(found);
    return true;
}
