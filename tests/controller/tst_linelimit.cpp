#include "ActionNote.h"
#include "LineBox.h"
#include "MemoBox.h"
#include "PageRecord.h"
#include "PageWindow.h"
#include "QuietServices.h"
#include "TemporaryWorkingFolder.h"
#include "WindowController.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QElapsedTimer>
#include <QMenu>
#include <QMimeData>
#include <QMutex>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QWaitCondition>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLimit = kMaxLineLength;
constexpr int kLineRow = 3;

// How the user brings text into a box.
enum class Way {
    Paste,
    MenuPaste,
    Type,
    Drop,
    InputMethod,
    Delete,
    Backspace,
    Cut,
    ShiftBackspace,
    WordBackspace,
    WordDelete,
    MenuCut,
    MenuDelete,
    DragOut
};

// Ends the whole test program when a step has not returned within its time: a box that lays
// out a huge line would otherwise hold the test run for minutes.
class Watchdog {
public:
    Watchdog(int seconds, const char* step) {
        thread_.reset(QThread::create([this, seconds, step] {
            QMutexLocker lock(&mutex_);
            if (!done_ && !ended_.wait(&mutex_, seconds * 1000) && !done_) {
                std::fprintf(stderr, "watchdog: %s took more than %d s\n", step, seconds);
                std::fflush(stderr);
                std::_Exit(3);
            }
        }));
        thread_->start();
    }
    ~Watchdog() {
        {
            QMutexLocker lock(&mutex_);
            done_ = true;
        }
        ended_.wakeAll();
        thread_->wait();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    QMutex mutex_;
    QWaitCondition ended_;
    bool done_ = false;
    std::unique_ptr<QThread> thread_;
};

// Everything a box holds that an edit could change: text, cursor, selection and its undo and
// redo history.
struct BoxState {
    QString text;
    int cursor = 0;
    int anchor = 0;
    bool undo = false;
    bool redo = false;

    friend bool operator==(const BoxState&, const BoxState&) = default;
};

char* toString(const BoxState& state) {
    return qstrdup(
        qPrintable(u"%1 units, cursor %2, anchor %3, undo %4, redo %5"_s.arg(state.text.size())
                       .arg(state.cursor)
                       .arg(state.anchor)
                       .arg(state.undo)
                       .arg(state.redo)));
}

struct Window {
    Window() {
        controller.wireEvents();
        window.show();
    }

    QWidget* box(int row) const {
        return row == PageWindow::kMemoRow ? static_cast<QWidget*>(window.memo())
                                           : window.lineBox(row);
    }

    BoxState state(int row) const {
        if (row != PageWindow::kMemoRow) {
            const LineBox* line = window.lineBox(row);
            const int anchor = !line->hasSelectedText() ? line->cursorPosition()
                               : line->selectionStart() == line->cursorPosition()
                                   ? line->selectionEnd()
                                   : line->selectionStart();
            return {line->text(), line->cursorPosition(), anchor, line->isUndoAvailable(),
                    line->isRedoAvailable()};
        }
        const MemoBox* memo = window.memo();
        const QTextCursor cursor = memo->textCursor();
        return {memo->toPlainText(), cursor.position(), cursor.anchor(),
                memo->document()->isUndoAvailable(), memo->document()->isRedoAvailable()};
    }

    // The row's text with a history to keep: all but its last character set, that one typed,
    // then a Backspace typed and undone, so that undo and redo both have a step.
    void prepare(int row, const QString& text, int from, int to) {
        services.setRowText(row, text.chopped(1));
        QWidget* target = box(row);
        target->setFocus();
        if (!QTest::qWaitFor([target] { return target->hasFocus(); })) qFatal("no focus");
        LineBox* line = row == PageWindow::kMemoRow ? nullptr : window.lineBox(row);
        MemoBox* memo = window.memo();
        if (line)
            line->end(false);
        else
            memo->moveCursor(QTextCursor::End);
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, text.right(1), Qt::NoModifier);
        // A move between edits keeps them apart in the history.
        QTest::keyClick(target, Qt::Key_Left);
        QTest::keyClick(target, Qt::Key_Right);
        QTest::keyClick(target, Qt::Key_Backspace);
        if (line) {
            line->undo();
            if (from == to)
                line->setCursorPosition(from);
            else
                line->setSelection(from, to - from);
        } else {
            memo->undo();
            QTextCursor cursor = memo->textCursor();
            cursor.setPosition(from);
            cursor.setPosition(to, QTextCursor::KeepAnchor);
            memo->setTextCursor(cursor);
        }
    }

    void bring(int row, Way way, const QString& text) {
        QWidget* target = box(row);
        switch (way) {
            case Way::Paste:
                QGuiApplication::clipboard()->setText(text);
                QTest::keySequence(target, QKeySequence::Paste);
                break;
            case Way::MenuPaste:
                QGuiApplication::clipboard()->setText(text);
                chooseFromMenu(target, u"&Paste"_s);
                break;
            case Way::MenuCut:
                chooseFromMenu(target, u"Cu&t"_s);
                break;
            case Way::MenuDelete:
                chooseFromMenu(target, u"Delete"_s);
                break;
            case Way::DragOut:
                dragOut(window.memo());
                break;
            case Way::Type:
                QTest::keyClicks(target, text);
                break;
            case Way::Drop:
                drop(target, text);
                break;
            case Way::InputMethod: {
                QInputMethodEvent composing(text, {});
                QApplication::sendEvent(target, &composing);
                QInputMethodEvent committed;
                committed.setCommitString(text);
                QApplication::sendEvent(target, &committed);
                break;
            }
            case Way::Delete:
                QTest::keyClick(target, Qt::Key_Delete);
                break;
            case Way::Backspace:
                QTest::keyClick(target, Qt::Key_Backspace);
                break;
            case Way::Cut:
                QTest::keySequence(target, QKeySequence::Cut);
                break;
            case Way::ShiftBackspace:
                QTest::keyClick(target, Qt::Key_Backspace, Qt::ShiftModifier);
                break;
            case Way::WordBackspace:
                QTest::keySequence(target, QKeySequence::DeleteStartOfWord);
                break;
            case Way::WordDelete:
                QTest::keySequence(target, QKeySequence::DeleteEndOfWord);
                break;
        }
    }

    // Triggers the action of the box's context menu whose text starts with choice.
    static void chooseFromMenu(QWidget* target, const QString& choice) {
        const QPoint at = target->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
        QMenu* menu = nullptr;
        if (!QTest::qWaitFor([&] {
                menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                return menu != nullptr;
            }))
            qFatal("no context menu");
        for (QAction* action : menu->actions())
            if (action->text().startsWith(choice)) action->trigger();
        menu->close();
    }

    // Presses on the end of the memo's selection and moves the mouse far enough to start a
    // drag. The test platform ends a drag at once, dropped nowhere, so what shows whether the
    // text would leave the memo is whether the drag offered to move it.
    void dragOut(MemoBox* memo) {
        QWidget* const on = memo->viewport();
        QTextCursor inside = memo->textCursor();
        inside.setPosition(inside.selectionEnd() - 1);
        const QPoint at = memo->cursorRect(inside).center() + QPoint(2, 0);
        QMouseEvent press(QEvent::MouseButtonPress, at, on->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &press);
        const QPoint away = at + QPoint(0, 4 * QApplication::startDragDistance());
        QMouseEvent move(QEvent::MouseMove, away, on->mapToGlobal(away), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &move);
        const QDrag* const drag = on->findChild<QDrag*>();
        dragActions = drag ? drag->supportedActions() : Qt::IgnoreAction;
    }

    // Dropped at the box's cursor.
    static void drop(QWidget* target, const QString& text) {
        QWidget* on = target;
        QPoint at = target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        if (auto* memo = qobject_cast<QPlainTextEdit*>(target)) {
            on = memo->viewport();
            at = memo->cursorRect().center();
        }
        QMimeData data;
        data.setText(text);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(on, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(on, &move);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(on, &dropped);
    }

    PageWindow window;
    QuietServices services{window};
    // What the last drag out of the memo offered to do with its text.
    Qt::DropActions dragActions = Qt::IgnoreAction;
    WindowController controller{services};
};

QString line(int units, char16_t unit = u'a') {
    return QString(units, QChar(unit));
}

}  // namespace

Q_DECLARE_METATYPE(Way)

class TestLineLimit : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void bringingText_data();
    void bringingText();
    void dragOutThatFitsMoves();
    void hugePasteIsRefusedAtOnce_data();
    void hugePasteIsRefusedAtOnce();

private:
    std::unique_ptr<TemporaryWorkingFolder> folder_;
};

void TestLineLimit::init() {
    folder_ = std::make_unique<TemporaryWorkingFolder>();
    QVERIFY(folder_->isValid());
}

void TestLineLimit::cleanup() {
    QGuiApplication::clipboard()->clear();
    folder_.reset();
}

void TestLineLimit::bringingText_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("from");  // the selection, or the cursor when from == to
    QTest::addColumn<int>("to");
    QTest::addColumn<Way>("way");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");  // empty: refused, the box as it was
    QTest::addColumn<QString>("word");   // the start of the note or message that says so

    const int memo = PageWindow::kMemoRow;
    const QString nearlyFull = line(kLimit - 10);
    const QString full = line(kLimit, u'ア');
    const QString pasted =
        u"Nothing was pasted into row 3: the row would hold 1001 characters, "
        "and a line box holds at most 1000."_s;
    const QString dropped = u"Nothing was dropped into row 3: the row would hold 1001 characters"_s;
    const QString typed = u"A line box holds at most 1000 characters"_s;
    const QString memoPasted =
        u"Nothing was pasted into the memo: one of its lines would hold 1001 characters, and a "
        "memo line holds at most 1000."_s;
    const QString memoTyped = u"A memo line holds at most 1000 characters"_s;

    // A line box: the length counts what the line would hold, breaks folded into spaces.
    QTest::newRow("line box: paste that fills it exactly, in the middle")
        << kLineRow << nearlyFull << 5 << 5 << Way::Paste << line(10, u'漢')
        << nearlyFull.left(5) + line(10, u'漢') + nearlyFull.mid(5) << QString();
    QTest::newRow("line box: paste one over, in the middle")
        << kLineRow << nearlyFull << 5 << 5 << Way::Paste << line(11, u'漢') << QString() << pasted;
    QTest::newRow("line box: paste over a selection, to the limit")
        << kLineRow << full << 100 << 110 << Way::Paste << line(10, u'b')
        << full.left(100) + line(10, u'b') + full.mid(110) << QString();
    QTest::newRow("line box: paste over a selection, one over")
        << kLineRow << full << 100 << 110 << Way::Paste << line(11, u'b') << QString() << pasted;
    QTest::newRow("line box: paste whose CR LF folds to fit")
        << kLineRow << nearlyFull << 0 << 0 << Way::Paste << u"a\r\n"_s + line(8)
        << u"a "_s + line(8) + nearlyFull << QString();
    QTest::newRow("line box: paste of lines one over once folded")
        << kLineRow << nearlyFull << 0 << 0 << Way::Paste << u"abcde\nabcd\n"_s << QString()
        << pasted;
    QTest::newRow("line box: the context menu's paste, one over")
        << kLineRow << nearlyFull << 0 << 0 << Way::MenuPaste << line(11) << QString() << pasted;
    QTest::newRow("line box: a key at the limit")
        << kLineRow << full << 500 << 500 << Way::Type << u"x"_s << QString() << typed;
    QTest::newRow("line box: a key over a selection at the limit")
        << kLineRow << full << 500 << 501 << Way::Type << u"x"_s
        << full.left(500) + u"x"_s + full.mid(501) << QString();
    QTest::newRow("line box: input method commit one over")
        << kLineRow << nearlyFull << 3 << 3 << Way::InputMethod << u"漢字変換の候補を確定する"_s
        << QString() << typed;
    QTest::newRow("line box: input method commit that fits")
        << kLineRow << nearlyFull << 3 << 3 << Way::InputMethod << u"漢字変換"_s
        << nearlyFull.left(3) + u"漢字変換"_s + nearlyFull.mid(3) << QString();
    QTest::newRow("line box: drop one over") << kLineRow << nearlyFull << 20 << 20 << Way::Drop
                                             << line(11, u'z') << QString() << dropped;
    QTest::newRow("line box: drop that fits exactly")
        << kLineRow << nearlyFull << 20 << 20 << Way::Drop << line(10, u'z')
        << nearlyFull.left(20) + line(10, u'z') + nearlyFull.mid(20) << QString();

    // The memo: each line on its own, however many there are.
    const QString lines = nearlyFull + u"\nshort\n"_s + line(kLimit, u'b');
    QTest::newRow("memo: paste into the middle of a line, to the limit")
        << memo << lines << 7 << 7 << Way::Paste << u"0123456789"_s
        << nearlyFull.left(7) + u"0123456789"_s + nearlyFull.mid(7) + u"\nshort\n"_s +
               line(kLimit, u'b')
        << QString();
    QTest::newRow("memo: paste into the middle of a line, one over")
        << memo << lines << 7 << 7 << Way::Paste << u"0123456789A"_s << QString() << memoPasted;
    QTest::newRow("memo: paste whose last line with the rest goes one over")
        << memo << lines << 12 << 12 << Way::Paste << u"x\r\n"_s + line(23, u'y') << QString()
        << memoPasted;
    QTest::newRow("memo: paste of many lines at the limit")
        << memo << u"A"_s << 0 << 0 << Way::Paste
        << QStringList(300, line(kLimit, u'表')).join(u"\r\n") + u"\r\n"_s
        << QStringList(300, line(kLimit, u'表')).join(u'\n') + u"\nA"_s << QString();
    QTest::newRow("memo: the context menu's paste, one over")
        << memo << lines << 0 << 0 << Way::MenuPaste << line(11) << QString() << memoPasted;
    QTest::newRow("memo: a key at the limit") << memo << lines << kLimit + 7 << kLimit + 7
                                              << Way::Type << u"x"_s << QString() << memoTyped;
    QTest::newRow("memo: a key in a short line")
        << memo << lines << kLimit - 8 << kLimit - 8 << Way::Type << u"x"_s
        << nearlyFull + u"\nsxhort\n"_s + line(kLimit, u'b') << QString();
    // Shift+Enter breaks a line inside the memo's block, with a line separator (U+2028).
    const QString separated = full + QChar(QChar::LineSeparator) + u"short"_s;
    QTest::newRow("memo: a key in a short line after Shift+Enter's break")
        << memo << separated << int(full.size()) + 2 << int(full.size()) + 2 << Way::Type << u"x"_s
        << full + u"\nsxhort"_s << QString();
    const QString separatedFull = u"short"_s + QChar(QChar::LineSeparator) + full;
    QTest::newRow("memo: a key at the limit after Shift+Enter's break")
        << memo << separatedFull << int(separatedFull.size()) << int(separatedFull.size())
        << Way::Type << u"x"_s << QString() << memoTyped;
    const QString beforeSeparator = nearlyFull + QChar(QChar::LineSeparator) + full;
    QTest::newRow("memo: paste to the limit before Shift+Enter's break")
        << memo << beforeSeparator << 0 << 0 << Way::Paste << line(10, u'z')
        << line(10, u'z') + nearlyFull + u'\n' + full << QString();
    QTest::newRow("memo: input method commit one over")
        << memo << lines << kLimit + 7 << kLimit + 7 << Way::InputMethod << u"あ"_s << QString()
        << memoTyped;
    QTest::newRow("memo: drop one over")
        << memo << lines << 2 << 2 << Way::Drop << line(11, u'z') << QString()
        << u"Nothing was dropped into the memo: one of its lines would hold 1001 characters"_s;
    QTest::newRow("memo: Delete joining two lines one over")
        << memo << u"%1\n%2"_s.arg(line(500), line(501)) << 500 << 500 << Way::Delete << QString()
        << QString() << memoTyped;
    QTest::newRow("memo: Backspace joining two lines to the limit")
        << memo << u"%1\n%2"_s.arg(line(500), line(500, u'b')) << 501 << 501 << Way::Backspace
        << QString() << line(500) + line(500, u'b') << QString();
    QTest::newRow("memo: Backspace over a selection across lines, one over")
        << memo << u"%1\nmid\n%2"_s.arg(line(600), line(600, u'b')) << 500 << 700 << Way::Backspace
        << QString() << QString() << memoTyped;
    QTest::newRow("memo: Ctrl+X of a selection across lines, one over")
        << memo << u"%1\nmid\n%2"_s.arg(line(600), line(600, u'b')) << 500 << 700 << Way::Cut
        << QString() << QString() << memoTyped;
    QTest::newRow("memo: Ctrl+X of a selection across lines, to the limit")
        << memo << u"%1\nmid\n%2"_s.arg(line(600), line(600, u'b')) << 500 << 705 << Way::Cut
        << QString() << line(500) + line(500, u'b') << QString();
    QTest::newRow("memo: Shift+Backspace joining two lines one over")
        << memo << u"%1\n%2"_s.arg(line(500), line(501)) << 501 << 501 << Way::ShiftBackspace
        << QString() << QString() << memoTyped;
    // A word deleted at the start or end of a line takes the line break with it.
    QTest::newRow("memo: Ctrl+Backspace joining two lines one over")
        << memo << u"%1\n%2"_s.arg(line(500), line(501)) << 501 << 501 << Way::WordBackspace
        << QString() << QString() << memoTyped;
    QTest::newRow("memo: Ctrl+Backspace joining two lines to the limit")
        << memo << u"%1\n%2"_s.arg(line(500), line(500, u'b')) << 501 << 501 << Way::WordBackspace
        << QString() << line(500) + line(500, u'b') << QString();
    QTest::newRow("memo: Ctrl+Delete joining two lines one over")
        << memo << u"%1\n%2"_s.arg(line(501), line(500)) << 501 << 501 << Way::WordDelete
        << QString() << QString() << memoTyped;
    QTest::newRow("memo: Ctrl+Delete over a selection across lines, one over")
        << memo << u"%1\nmid\n%2"_s.arg(line(600), line(600, u'b')) << 500 << 700 << Way::WordDelete
        << QString() << QString() << memoTyped;
    QTest::newRow("memo: the context menu's Cut across lines, one over")
        << memo << u"%1\nmid\n%2"_s.arg(line(600), line(600, u'b')) << 500 << 700 << Way::MenuCut
        << QString() << QString() << memoTyped;
    QTest::newRow("memo: the context menu's Cut across lines, to the limit")
        << memo << u"%1\nmid\n%2"_s.arg(line(600), line(600, u'b')) << 500 << 705 << Way::MenuCut
        << QString() << line(500) + line(500, u'b') << QString();
    QTest::newRow("memo: the context menu's Delete across lines, one over")
        << memo << u"%1\nmid\n%2"_s.arg(line(600), line(600, u'b')) << 500 << 700 << Way::MenuDelete
        << QString() << QString() << memoTyped;
    QTest::newRow("memo: a drag out of a selection across lines, one over")
        << memo << u"%1\nmid\n%2"_s.arg(line(600), line(600, u'b')) << 500 << 700 << Way::DragOut
        << QString() << QString() << memoTyped;
}

void TestLineLimit::bringingText() {
    QFETCH(int, row);
    QFETCH(QString, before);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(Way, way);
    QFETCH(QString, text);
    QFETCH(QString, after);
    QFETCH(QString, word);
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.prepare(row, before, from, to);
    const BoxState was = w.state(row);
    // The memo's plain text gives Shift+Enter's breaks as line feeds.
    const QString shown = QString(before).replace(QChar::LineSeparator, u'\n');
    QCOMPARE(was.text, shown);
    QVERIFY(was.undo && was.redo);
    QStringList others;
    for (int r = 1; r <= PageWindow::kRowCount; ++r)
        if (r != row) others << w.services.rowText(r);

    w.bring(row, way, text);

    if (!after.isEmpty()) {
        QCOMPARE(w.state(row).text, after);
        QVERIFY(w.window.note()->isHidden());
        QCOMPARE(w.services.messages, QStringList());
        // Taken as one edit, which one undo takes back. Not so where a line box's validator
        // folded line breaks: Qt sets the folded text anew and forgets the box's undo history
        // (so before these limits too).
        const bool folded =
            row != PageWindow::kMemoRow && (text.contains(u'\n') || text.contains(u'\r'));
        if (row == PageWindow::kMemoRow)
            w.window.memo()->undo();
        else
            w.window.lineBox(row)->undo();
        if (!folded) QCOMPARE(w.state(row).text, shown);
    } else {
        QCOMPARE(w.state(row), was);
        // Nothing of the refused text in the history either: one undo takes the last key back.
        if (row == PageWindow::kMemoRow)
            w.window.memo()->undo();
        else
            w.window.lineBox(row)->undo();
        QCOMPARE(w.state(row).text, shown.chopped(1));
        // Text dragged out may still be copied, not moved.
        if (way == Way::DragOut) QCOMPARE(w.dragActions, Qt::CopyAction);
        if (way != Way::Paste && way != Way::MenuPaste && way != Way::Drop) {
            // One key too many, or a Cut or drag that would join lines too long: a word beside
            // the row, no box to close.
            QTRY_VERIFY(w.window.note()->isVisible());
            QCOMPARE(w.window.note()->text(), word);
            QCOMPARE(w.services.messages, QStringList());
        } else {
            QTRY_COMPARE(w.services.messages.size(), 1);
            QVERIFY2(w.services.messages.first().startsWith(word),
                     qPrintable(w.services.messages.first()));
        }
    }
    QStringList othersNow;
    for (int r = 1; r <= PageWindow::kRowCount; ++r)
        if (r != row) othersNow << w.services.rowText(r);
    QCOMPARE(othersNow, others);
}

void TestLineLimit::dragOutThatFitsMoves() {
    // Where the lines left joined fit, the text dragged out may leave the memo as before.
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.prepare(PageWindow::kMemoRow, u"%1\nmid\n%2"_s.arg(line(600), line(600, u'b')), 500, 705);
    w.dragOut(w.window.memo());
    QCOMPARE(w.dragActions, Qt::CopyAction | Qt::MoveAction);
    QVERIFY(w.window.note()->isHidden());
    QVERIFY(!w.window.memo()->isReadOnly());
}

void TestLineLimit::hugePasteIsRefusedAtOnce_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    // The kinds that cost a box the most to lay out, 20 MB of them.
    const QString kana = u"aｱ"_s.repeated(10'000'000);
    QString lines;
    for (int i = 0; i < 250'000; ++i) lines += u"aｱ"_s.repeated(40) + u"\n"_s;
    QTest::newRow("line box, lines of 80 folded into one") << kLineRow << lines;
    QTest::newRow("line box, one line") << 7 << kana;
    QTest::newRow("memo, one line") << int(PageWindow::kMemoRow) << kana;
    QTest::newRow("memo, lines of 80 and one long line at the end")
        << int(PageWindow::kMemoRow) << lines + kana.left(kLimit + 1);
}

void TestLineLimit::hugePasteIsRefusedAtOnce() {
    QFETCH(int, row);
    QFETCH(QString, text);
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.prepare(row, u"before"_s, 3, 3);
    const BoxState was = w.state(row);
    QGuiApplication::clipboard()->setText(text);
    QElapsedTimer timer;
    timer.start();
    {
        // Taken in, such a paste kept the window busy for minutes.
        const Watchdog watchdog(20, "a 20 MB paste");
        QTest::keySequence(w.box(row), QKeySequence::Paste);
        QCOMPARE(w.state(row), was);
        QTRY_COMPARE(w.services.messages.size(), 1);
    }
    qInfo("refused in %lld ms", timer.elapsed());
}

QTEST_MAIN(TestLineLimit)
#include "tst_linelimit.moc"
