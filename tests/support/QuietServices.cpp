/*
 * Records messages, questions and reasons in lists, and answers each question from a value the
 * test sets beforehand. Message and question methods call asked() first, so the cursor is checked
 * before the callback runs; setEndBlockReason() skips that check.
 */
#include "QuietServices.h"

#include <QApplication>

void QuietServices::showMessage(const QString& text) {
    asked();
    messages << text;
}

WindowServices::CloseChoice QuietServices::askStoreBeforeClose(const QString& question) {
    asked();
    questions << question;
    // Runs before answer is read, so the callback can still change what is returned.
    if (whileAsking) whileAsking();
    return answer;
}

bool QuietServices::askDiscard(const QString& question) {
    asked();
    discardQuestions << question;
    return discard;
}

bool QuietServices::askOverwrite(const QString& question) {
    asked();
    overwriteQuestions << question;
    return overwrite;
}

bool QuietServices::askStoreAsCp932(const QString& question) {
    asked();
    cp932Questions << question;
    return storeAsCp932;
}

bool QuietServices::askShowDraft(const QString& question) {
    asked();
    draftQuestions << question;
    return showDraft;
}

void QuietServices::setEndBlockReason(const QString& reason) {
    endBlockReasons << reason;
}

void QuietServices::asked() {
    // Once set, the flag stays set through later calls.
    askedWhileBusy |= QApplication::overrideCursor() != nullptr;
}
