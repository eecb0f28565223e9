#pragma once

#include "FileSystem.h"

#include <QCoreApplication>
#include <QKeyCombination>
#include <QString>
#include <QStringList>

#include <optional>

// `vantrelix [-u|--user-folder] [--on-top] [--show] [--hotkey KEYS] [--paste] [FOLDER]`: which
// folder the pages are in, whether the window stays above the others, and how it is reached.
// Nothing here needs a display, so help, version and a wrong command line are answered before Qt
// connects to one.
class CommandLine {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    enum class Outcome { Run, Help, Version, UsageError, BadFolder };

    // Exit statuses besides 0: no display (1) and a wrong command line or folder (2).
    static constexpr int kNoDisplay = 1;
    static constexpr int kUsage = 2;

    // main's argc and argv as Qt leaves them: the program first, Qt's own options taken out.
    // A FOLDER given is checked here.
    CommandLine(int argc, const char* const* argv);

    Outcome outcome() const { return outcome_; }
    // The page folder's full path: the FOLDER given, the working folder, or the per-user folder.
    const Platform::NativePath& folder() const { return folder_; }
    // Whether the page folder is the per-user one, which is created when first used.
    bool inUserFolder() const { return inUserFolder_; }
    // --on-top: the window stays above other windows.
    bool onTop() const { return onTop_; }
    // --show: bring up the window already running for the folder instead of a second one.
    bool show() const { return show_; }
    // --hotkey: the keys that bring the window up from any program; none with --hotkey none.
    std::optional<QKeyCombination> hotkey() const { return hotkey_; }
    // Whether --hotkey was given, not taken by default.
    bool hotkeyGiven() const { return hotkeyGiven_; }
    // --paste: after Copy, paste into the window that was active before.
    bool paste() const { return paste_; }
    // Ctrl+Alt+Shift+P, which no desktop or input method of the users' systems takes.
    static QKeyCombination defaultHotkey();

    // Prints the help or version on standard output, or the error on standard error; returns the
    // exit status.
    int answer() const;
    // The exit status of the outcome.
    int status() const;
    // Whether the answer must also be shown in a message box (Windows: every error, and help
    // or version when no console started the program); connects to that console if there is
    // one, so call it before answer().
    bool answersInWindow() const;
    // The answer for the message box: plain text, or rich text where it holds the help.
    QString windowText() const { return windowText_; }
    // The same as plain text, for the box's Ctrl+C.
    QString plainWindowText() const {
        return plainWindowText_.isEmpty() ? windowText_ : plainWindowText_;
    }

    // Whether the raw arguments ask for help or the version, which need no window.
    static bool asksForText(int argc, const char* const* argv);
    // Whether Qt has a display to connect to, from the environment and -platform/-display.
    static bool hasDisplay(int argc, const char* const* argv);
    // One line on standard error when there is none; returns kNoDisplay.
    static int reportNoDisplay();

    // The per-user page folder that --user-folder chooses.
    static QString userFolder();

private:
    void checkFolder(const QString& given, int argc, const char* const* argv);

    Outcome outcome_ = Outcome::Run;
    Platform::NativePath folder_;
    bool inUserFolder_ = false;
    bool onTop_ = false;
    bool show_ = false;
    std::optional<QKeyCombination> hotkey_ = defaultHotkey();
    bool hotkeyGiven_ = false;
    bool paste_ = false;
    QString text_;
    QString windowText_;
    QString plainWindowText_;
};
