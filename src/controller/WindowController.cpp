#include "WindowController.h"

#include "WindowServices.h"

#include <QDir>

namespace {

QString optionName(int page) {
    return QStringLiteral("Option%1").arg(page);
}

}  // namespace

template <typename Work>
auto WindowController::busy(Work&& work) -> decltype(work()) {
    std::optional<decltype(work())> result;
    toolkit_.whileBusy([&] { result.emplace(work()); });
    return std::move(*result);
}

WindowController::WindowController(WindowServices& toolkit, PageStore store)
    : toolkit_(toolkit), store_(store) {}

void WindowController::wireEvents() {
    toolkit_.onLoad([this] { startUp(); });
    for (int page = 1; page <= PageStore::kPageCount; ++page)
        toolkit_.onClick(optionName(page), [this, page] { choosePage(page); });
    for (int field = 1; field <= kPageFieldCount; ++field) {
        toolkit_.onClick(QStringLiteral("Command%1").arg(field),
                         [this, field] { copyField(field); });
        toolkit_.onDoubleClick(QStringLiteral("Text%1").arg(field),
                               [this, field] { clearField(field); });
    }
    toolkit_.onClick(QStringLiteral("Command16"), [this] { saveCurrentPage(); });
    toolkit_.onCloseRequest([this] { return closeRequested(); });
    toolkit_.onSessionEnd([this] { return sessionEnding(); });
}

void WindowController::startUp() {
    startUpMessages_.emplace();
    for (const PageError& failure : busy([this] { return store_.ensurePageFiles(); }))
        startUpMessages_->append(failure.message());

    toolkit_.turnOptionOn(1);  // its click shows page 1
    // Should page 1 fail, the window opens with empty boxes rather than the controls' names;
    // emptied only then, since page 1 replaces them anyway (0.08 M instructions).
    if (!shown_) setBoxes(PageRecord{});
    started_ = true;
    // The click has just read page 1; when that failed no option is on and it is not read again.
    if (const auto page = currentPage()) showPage(*page);

    const QStringList messages = *startUpMessages_;
    startUpMessages_.reset();
    if (!messages.isEmpty()) toolkit_.showMessage(messages.join(QStringLiteral("\n\n")));
}

std::optional<int> WindowController::currentPage() const {
    std::optional<int> selected;
    for (int page = 1; page <= PageStore::kPageCount; ++page)
        if (toolkit_.isOptionOn(page)) selected = page;
    return selected;
}

void WindowController::choosePage(int page) {
    if (holdsTextOfNoPage() &&
        !toolkit_.askDiscard(
            tr("The boxes hold text that belongs to no page: no page was shown when it was "
               "typed, so it cannot be stored. Showing page %1 (%2) replaces it.\n\nDiscard "
               "the text? To keep it, cancel and copy it elsewhere with the Copy buttons.")
                .arg(page)
                .arg(PageStore::pageFileName(page)))) {
        // The click has already turned the option on; no page is shown still.
        toolkit_.turnAllOptionsOff();
        return;
    }
    showPage(page);
}

bool WindowController::showPage(int page) {
    PageStamp stamp;
    auto record = busy([&] { return store_.loadPage(page, &stamp); });
    if (!record) {
        // The toolkit has already turned the clicked option on; putting back the page the boxes
        // show keeps "記憶" from writing them into the file that failed.
        QString message = record.error().message();
        if (shown_) {
            toolkit_.turnOptionOnQuietly(shown_->page);
            message +=
                QStringLiteral("\n\n") + tr("The boxes still show page %1.").arg(shown_->page);
        } else {
            toolkit_.turnAllOptionsOff();
            message += QStringLiteral("\n\n") +
                       tr("No page is shown; choose one with the buttons 1 to 5.");
        }
        report(message);
        return false;
    }
    setBoxes(record.value());
    shown_ = ShownPage{page, std::move(record).value(), stamp};
    return true;
}

PageRecord WindowController::collectPage() const {
    PageRecord record;
    for (int entry = 1; entry <= kPageFieldCount; ++entry)
        record.entry(entry) = toolkit_.boxText(WindowServices::boxInRow(entry));
    return record;
}

bool WindowController::saveCurrentPage() {
    const auto page = currentPage();
    if (!page) {
        report(
            tr("No page is selected, so nothing was stored. Choose a page with the buttons 1 to 5 "
               "first."));
        return false;
    }
    const PageRecord record = collectPage();
    // The boxes show the selected page; were there no stamp of it, any file found counts as
    // changed, so that nothing unseen is overwritten without a question.
    const PageStamp expected = shown_ && shown_->page == *page ? shown_->stamp : PageStamp{};
    PageStamp written;
    Status failure = busy([&] { return store_.savePage(*page, record, &expected, &written); });
    if (failure && failure->kind == PageError::Kind::ChangedOnDisk) {
        const bool overwrite = toolkit_.askOverwrite(
            tr("Page %1 (%2) in the folder %3 was not stored: %4.\n\nOverwrite the file with "
               "the boxes? What it holds now is then lost. Cancel writes nothing and keeps the "
               "boxes as they are; choosing page %1 again shows the file as it is now.")
                .arg(*page)
                .arg(PageStore::pageFileName(*page), failure->folder, failure->reason));
        if (!overwrite) return false;
        failure = busy([&] { return store_.savePage(*page, record, nullptr, &written); });
    }
    if (failure) {
        report(failure->message() + QStringLiteral("\n\n") + tr("The file was not changed."));
        return false;
    }
    shown_ = ShownPage{*page, record, written};
    return true;
}

void WindowController::copyField(int field) {
    toolkit_.clearClipboard();
    toolkit_.putClipboardText(toolkit_.boxText(field));
}

void WindowController::clearField(int field) {
    toolkit_.clearBox(field);
}

bool WindowController::closeRequested() {
    if (closing_) return false;
    if (letGo_ && collectPage() == *letGo_) return true;
    closing_ = true;
    const bool closes = askBeforeClosing();
    closing_ = false;
    return closes;
}

bool WindowController::sessionEnding() {
    if (!closeRequested()) return false;
    letGo_ = collectPage();
    return true;
}

bool WindowController::askBeforeClosing() {
    if (holdsTextOfNoPage())
        return toolkit_.askDiscard(
            tr("The boxes hold text that belongs to no page: no page was shown when it was "
               "typed, so it cannot be stored. Closing the window throws it away.\n\nDiscard "
               "the text? To keep it, cancel and copy it elsewhere with the Copy buttons."));
    if (!shown_ || collectPage() == shown_->record) return true;
    const auto choice = toolkit_.askStoreBeforeClose(
        tr("The boxes hold changes that are not stored in page %1 (%2) in the folder %3. Store "
           "them before closing?")
            .arg(shown_->page)
            .arg(PageStore::pageFileName(shown_->page),
                 QDir::toNativeSeparators(QDir::currentPath())));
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
        toolkit_.showMessage(message);
}

void WindowController::setBoxes(const PageRecord& record) {
    for (int entry = 1; entry <= kPageFieldCount; ++entry)
        toolkit_.setBoxText(WindowServices::boxInRow(entry), record.entry(entry));
}
