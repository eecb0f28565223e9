#pragma once

#include <QObject>
#include <QTimer>

#include <optional>

class WindowServices;
namespace Platform {
class PasteTarget;
}

// --paste: once Copy has put a row's text on the clipboard, the window the user came from gets
// the focus back and the paste keystroke, and the note says where the text went. The clipboard
// keeps the text whatever happens, so a paste that cannot be made is a plain Copy, said so.
class PasteAfterCopy : public QObject {
    Q_OBJECT
public:
    // How long that window has to come forward, and how often it is looked at meanwhile.
    static constexpr int kWaitMs = 1500;
    static constexpr int kPollMs = 20;
    // The most characters of the target's title that a note names.
    static constexpr qsizetype kTitleMax = 24;

    PasteAfterCopy(WindowServices& services, const Platform::PasteTarget& cameFrom,
                   QObject* parent = nullptr);

    // After the row's Copy has succeeded.
    void rowCopied(int row);

private:
    struct Pending {
        int row;
        quintptr target;
        QString title;
        int pollsLeft;
    };

    void poll();
    void note(int row, const QString& text);

    WindowServices& services_;
    const Platform::PasteTarget& cameFrom_;
    std::optional<Pending> pending_;
    QTimer timer_;
};
