/*
 * Gives the focus back to the window the user came from and sends it the paste keys, waiting on a
 * timer in between. rowCopied either notes at once why no paste can be made, or fills pending_,
 * asks for the focus and starts timer_; poll then ends the wait with one note. pending_ must be
 * set whenever timer_ runs, so each path that clears it stops the timer first.
 */
#include "PasteAfterCopy.h"

#include "PageWindow.h"
#include "PasteTarget.h"
#include "WindowServices.h"

using Platform::PasteTarget;

namespace {

QString rowName(int row) {
    return row == PageWindow::kMemoRow ? PasteAfterCopy::tr("the memo")
                                       : PasteAfterCopy::tr("row %1").arg(row);
}

// A window's title as the notes name it: a browser's can run to a sentence.
QString shortTitle(const QString& title) {
    if (title.size() <= PasteAfterCopy::kTitleMax) return title;
    // One place is left for the ellipsis: a title of 30 keeps 23, which makes 24 with it.
    qsizetype keep = PasteAfterCopy::kTitleMax - 1;
    // A cut inside a surrogate pair would leave half a character, so the whole pair goes and 22
    // are kept.
    if (title.at(keep).isLowSurrogate()) --keep;
    return title.left(keep) + u'…';
}

}  // namespace

PasteAfterCopy::PasteAfterCopy(WindowServices& services, const PasteTarget& cameFrom,
                               QObject* parent)
    : QObject(parent), services_(services), cameFrom_(cameFrom) {
    timer_.setInterval(kPollMs);
    connect(&timer_, &QTimer::timeout, this, &PasteAfterCopy::poll);
}

void PasteAfterCopy::rowCopied(int row) {
    // A Copy made during the wait replaces the earlier one, whose paste is dropped without a note.
    timer_.stop();
    pending_.reset();
    switch (PasteTarget::support()) {
        case PasteTarget::Support::Available:
            break;
        case PasteTarget::Support::Wayland:
            note(row, tr("Copied %1. Wayland lets no program paste into another: press Ctrl+V "
                         "in the window it is for.")
                          .arg(rowName(row)));
            return;
        case PasteTarget::Support::Unavailable:
            note(row, tr("Copied %1. This desktop lets no program paste into another: press "
                         "Ctrl+V in the window it is for.")
                          .arg(rowName(row)));
            return;
    }
    const quintptr target = cameFrom_.last();
    if (!PasteTarget::isOpen(target)) {
        note(row, tr("Copied %1, not pasted: the window you were in before has closed. The text "
                     "is on the clipboard.")
                      .arg(rowName(row)));
        return;
    }
    // The target is fixed here for the whole wait; 1500 / 20 allows 75 looks.
    pending_ = Pending{row, target, shortTitle(PasteTarget::title(target)), kWaitMs / kPollMs};
    PasteTarget::activate(target);
    timer_.start();
}

// The keystroke goes to whichever window has the focus: only once the target has it.
void PasteAfterCopy::poll() {
    Pending& paste = *pending_;
    if (!PasteTarget::isOpen(paste.target)) {
        timer_.stop();
        note(paste.row, tr("Copied %1, not pasted: 「%2」 has closed. The text is on the "
                           "clipboard.")
                            .arg(rowName(paste.row), paste.title));
        pending_.reset();
        return;
    }
    if (!PasteTarget::isActive(paste.target)) {
        // The 75th look without the focus gives up, about 1.5 s after the start.
        if (--paste.pollsLeft > 0) return;
        timer_.stop();
        note(paste.row, tr("Copied %1, not pasted: 「%2」 did not take the focus. The text is on "
                           "the clipboard.")
                            .arg(rowName(paste.row), paste.title));
        pending_.reset();
        return;
    }
    timer_.stop();
    const bool sent = PasteTarget::sendPaste();
    // Both texts go into one arg call, so a "%1" within a title stays as it is.
    note(paste.row, sent ? tr("Pasted %1 into 「%2」").arg(rowName(paste.row), paste.title)
                         : tr("Copied %1, not pasted: the paste keys could not be sent. The "
                              "text is on the clipboard.")
                               .arg(rowName(paste.row)));
    // paste refers into pending_, so the reset must follow its last use.
    pending_.reset();
}

void PasteAfterCopy::note(int row, const QString& text) {
    services_.showCopyNote(row, text);
}
