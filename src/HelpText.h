#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The command line's help, laid out for a terminal and for a message box. On a terminal the lines
// are wrapped by display width (a full-width character takes two columns), between words or
// between Japanese characters as Japanese is broken, never inside a path.
struct HelpText {
    struct Entry {
        QString names;  // "-u, --user-folder"
        QString text;
    };

    // The terminal's width; a line leaves its last column free, as Qt's and GNU tools' help do.
    static constexpr int kColumns = 80;

    QString usage;
    // Each starts on a line of its own; its line breaks are only where the text was written
    // for 80 columns, and the lines are laid out again.
    QStringList description;
    QString optionsTitle;
    QList<Entry> options;
    QString argumentsTitle;
    QList<Entry> arguments;
    // Texts that are never broken, such as the paths named.
    QStringList unbreakable;

    // For a terminal: every line at most kColumns - 1 columns wide, but for a path longer.
    QString plain() const;
    // For a message box: the options in a table, so that they line up in a proportional font.
    QString html() const;

    static int displayWidth(QStringView text);
    // The lines of a paragraph joined again: Japanese without a space, other text with one.
    static QString flowing(const QString& paragraph);
    // text broken into lines of at most columns columns, but for unbreakable parts longer.
    static QStringList wrap(const QString& text, int columns, const QStringList& unbreakable);
};
