#pragma once

#include "WindowServices.h"

#include <QStringList>

#include <functional>

// Window services whose messages and questions are recorded instead of shown, answered with
// the answers set here, so that no modal box blocks a test or a benchmark run.
class QuietServices : public WindowServices {
public:
    using WindowServices::WindowServices;

    void showMessage(const QString& text) override;
    CloseChoice askStoreBeforeClose(const QString& question) override;
    bool askDiscard(const QString& question) override;
    bool askOverwrite(const QString& question) override;
    bool askStoreAsCp932(const QString& question) override;
    bool askShowDraft(const QString& question) override;
    void setEndBlockReason(const QString& reason) override;

    QStringList messages;
    QStringList questions;  // the close questions
    CloseChoice answer = CloseChoice::Cancel;
    QStringList discardQuestions;
    bool discard = false;
    QStringList overwriteQuestions;
    bool overwrite = false;
    QStringList cp932Questions;  // before storing a page read as UTF-8
    bool storeAsCp932 = false;
    QStringList draftQuestions;
    bool showDraft = false;
    // Every reason given, in turn; an empty one took the last back.
    QStringList endBlockReasons;

    // Set when a message or question came up under the wait cursor.
    bool askedWhileBusy = false;
    // Runs while the close question is up, as a signal's close would.
    std::function<void()> whileAsking;

private:
    void asked();
};
