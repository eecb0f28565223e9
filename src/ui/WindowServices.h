#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>

#include <array>
#include <functional>

class PageWindow;
class QSessionManager;

// The services the window's logic uses, over the Qt widgets of PageWindow. Controls are reached by
// number: box n is Text<n> (1 to 15), page p is Option<p> (1 to 5). Holds no page logic.
class WindowServices {
    Q_DECLARE_TR_FUNCTIONS(WindowServices)

public:
    enum class CloseChoice { Store, Discard, Cancel };

    explicit WindowServices(PageWindow& form);
    virtual ~WindowServices();
    WindowServices(const WindowServices&) = delete;
    WindowServices& operator=(const WindowServices&) = delete;

    PageWindow& form() const { return form_; }

    // The box that stands in screen row 1 to 15 (rows follow the page file's order).
    static int boxInRow(int row);

    // A box's whole text; the memo gives its line breaks as CR LF.
    QString boxText(int box) const;
    // Replaces a box's whole text; the memo takes its line breaks as CR LF.
    void setBoxText(int box, const QString& text);
    // Empties a box as one edit that the box's Undo brings back. Setting a text, as a page load
    // does, clears that history instead.
    void clearBox(int box);

    bool isOptionOn(int page) const;
    // Turns the page's option button on and the others off, then runs its click handler
    // before returning, as a click by the user would.
    void turnOptionOn(int page);
    // The same without the click: for putting the selection back after a failed switch.
    void turnOptionOnQuietly(int page);
    // No option button on, without any click.
    void turnAllOptionsOff();

    void clearClipboard();
    // Plain text; CR LF is handed over as the platform's own line break.
    void putClipboardText(const QString& text);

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

    // Runs once, before the window is first shown.
    void onLoad(std::function<void()> handler);
    // A click on a push button (Command1..Command16) or option button (Option1..Option5),
    // also on the option button that is already on.
    void onClick(const QString& controlName, std::function<void()> handler);
    // A double-click on a text box (Text1..Text15).
    void onDoubleClick(const QString& controlName, std::function<void()> handler);
    // Asked when the user closes the window; returning false keeps it open.
    void onCloseRequest(std::function<bool()> handler);
    // Asked when the desktop session is ending and the session manager lets the program ask
    // the user; returning false asks the session manager to cancel the shutdown.
    void onSessionEnd(std::function<bool()> handler);

private:
    static constexpr int kControlCount = 36;
    using Handlers = std::array<std::function<void()>, kControlCount>;

    int controlIndex(const QString& controlName) const;
    void answerSessionEnd(QSessionManager& manager);
    void raise(const Handlers& handlers, int index) const;

    PageWindow& form_;
    // Context of every connection to the window, so none outlives the adapter.
    QObject receiver_;
    Handlers clickHandlers_;
    Handlers doubleClickHandlers_;
    std::function<bool()> sessionEndHandler_;
};
