#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <memory>

class PageWindow;
namespace Platform {
class LogoutInhibitor;
}

// What the window's logic asks of the window and the desktop: the texts of the rows, the page
// buttons, the clipboard, modal questions and the wait cursor. Rows and pages are numbered as in
// PageWindow. Holds no page logic; tests override the modal parts.
class WindowServices {
    Q_DECLARE_TR_FUNCTIONS(WindowServices)

public:
    enum class CloseChoice { Store, Discard, Cancel };

    explicit WindowServices(PageWindow& window);
    virtual ~WindowServices();
    WindowServices(const WindowServices&) = delete;
    WindowServices& operator=(const WindowServices&) = delete;

    PageWindow& window() const { return window_; }

    // A row's whole text; the memo gives its line breaks as CR LF.
    QString rowText(int row) const;
    // The length of rowText(row), without making it: a key in a long memo must not copy it.
    qsizetype rowLength(int row) const;
    // Replaces a row's whole text, shown from its start (the memo from its top-left corner); the
    // memo takes its line breaks as CR LF.
    void setRowText(int row, const QString& text);
    // Empties a row's box as one edit that the box's Undo brings back. Setting a text, as a page
    // load does, clears that history instead.
    void clearRow(int row);

    bool isPageOn(int page) const;
    // Turns the page's button on and the others off, then raises its click before returning, as
    // a click by the user would.
    void turnPageOn(int page);
    // The same without the click: for putting the selection back after a failed switch.
    void turnPageOnQuietly(int page);
    // No page button on, without any click.
    void turnAllPagesOff();

    void clearClipboard();
    // Plain text, in place of all the clipboard held; CR LF is handed over as the platform's own
    // line break. False when the clipboard does not hold the text right after: another program
    // took or held it. Tests override it to play such a program.
    virtual bool putClipboardText(const QString& text);

    // A brief note near the row, or near the control that has the focus; it goes by itself.
    void showCopyNote(int row, const QString& text);
    void showStoreNote(const QString& text);
    void hideNote();

    // Runs work once, with the wait cursor shown until it returns: for loads and stores, which
    // may take a moment on a slow disk. Messages and questions belong outside it.
    virtual void whileBusy(const std::function<void()>& work);

    // A modal message with the window's title and one OK button.
    virtual void showMessage(const QString& text);
    // A modal question with store / don't store / cancel.
    virtual CloseChoice askStoreBeforeClose(const QString& question);
    // A modal question with discard / cancel; true for discard. Cancel is the default.
    virtual bool askDiscard(const QString& question);
    // A modal question with overwrite / cancel; true for overwrite. Cancel is the default.
    virtual bool askOverwrite(const QString& question);
    // A modal question with store / cancel; true for store. Cancel is the default.
    virtual bool askStoreAsCp932(const QString& question);
    // A modal question with show / discard; true for show, the default, which closing the box
    // answers too.
    virtual bool askShowDraft(const QString& question);

    // Why the window would rather the desktop session did not end now, for the system to name
    // on its shutdown or logout screen; empty when nothing holds it.
    virtual void setEndBlockReason(const QString& reason);

private:
    PageWindow& window_;
    std::unique_ptr<Platform::LogoutInhibitor> logoutInhibitor_;
};
