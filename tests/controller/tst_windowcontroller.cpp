/*
 * Drives WindowController through clicks, keys and direct calls, and checks the page files, the
 * boxes and what the user was told. Window pairs the controller with RecordingServices, which
 * answers from preset fields and records each question; RealWindow uses the real modal boxes,
 * answered through answerNextBox(). init() gives each test a fresh working folder, a draft folder
 * and a known clipboard text, and cleanup() takes the window down before the folders. Showing a
 * window runs start-up, which creates page files and reads page 1, so tests write their files and
 * preset their answers before startWindow(). Snapshots from folderState(), taken before and after
 * an action, show whether a page file was touched.
 */
#include "ActionNote.h"
#include "DraftStore.h"
#include "ModalBox.h"
#include "PageFiles.h"
#include "PageStore.h"
#include "PageWindow.h"
#include "QuietServices.h"
#include "TemporaryWorkingFolder.h"
#include "WindowController.h"
#include "WindowServices.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// overrideCursor() is null while no override cursor is set, so that is tested before the shape is
// asked for.
bool waitCursorShown() {
    return QApplication::overrideCursor() &&
           QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

// Quiet services that also tell whether the wait cursor was up inside each busy run.
class RecordingServices : public QuietServices {
public:
    using QuietServices::QuietServices;

    // The recording and both hooks sit in the function handed to the base class, so they run
    // within its busy run and not around it. One entry is added for each run, which lets tests
    // count the runs by busyCursor.size() as well.
    void whileBusy(const std::function<void()>& work) override {
        QuietServices::whileBusy([&] {
            busyCursor << waitCursorShown();
            // An empty std::function throws when called, so a hook that is not set is skipped.
            if (beforeWork) beforeWork();
            work();
            if (afterWork) afterWork();
        });
    }

    // Another program holds the clipboard for the next heldTries tries of putting text on it.
    bool putClipboardText(const QString& text) override {
        // Noted before the held check, so refused tries count too. With heldTries at 1 the first
        // call returns false and the second reaches the base class: two entries, one text put on
        // the clipboard.
        clipboardTries << text;
        if (heldTries > 0) {
            --heldTries;
            return false;
        }
        return QuietServices::putClipboardText(text);
    }

    // Whether the wait cursor was up inside each busy run; the hooks run inside it, around
    // the work, so a test can tell that the work ran while the cursor was up.
    QList<bool> busyCursor;
    // Assigning {} switches a hook off again. A hook may refer to a test's local variables, so it
    // should not be left set for a busy run that comes after they are gone.
    std::function<void()> beforeWork;
    std::function<void()> afterWork;
    int heldTries = 0;
    // The text of every try, held or not.
    QStringList clipboardTries;

    bool askShowDraft(const QString& question) override {
        // Taken before the base class answers, so it is the window's state at the moment of the
        // question.
        windowShownWhenOffered << window().isVisible();
        return QuietServices::askShowDraft(question);
    }
    QList<bool> windowShownWhenOffered;
};

// The row of box Text<n>, as the window shows them: Text1 to Text10 in rows 1 to 10, Text12 to
// Text15 in rows 11 to 14, the memo Text11 in row 15.
int rowOf(int box) {
    // Box 11 has to be caught before the last branch, which would give it row 10, the row of
    // Text10. So 10 gives 10, 11 gives 15, 12 gives 11 and 15 gives 14, and no two boxes share a
    // row.
    return box <= 10 ? box : box == 11 ? 15 : box - 1;
}

// The window as the user sees it: controls by name, boxes by their numbers.
struct Window {
    // Events are wired but nothing is shown, so start-up has not run yet and no page is selected.
    // A test that builds a Window itself must call window.show() to get one.
    explicit Window(DraftStore drafts = {}) : controller{services, PageStore{}, std::move(drafts)} {
        controller.wireEvents();
    }

    // Ends the whole run when the name is unknown. QVERIFY would not fit here: it leaves by a bare
    // return, and this function has to return a widget.
    QWidget* control(const QString& name) const {
        auto* widget = window.findChild<QWidget*>(name);
        if (!widget) qFatal("no control %s", qPrintable(name));
        return widget;
    }
    // Serves the CommandN and OptionN controls alike. The cast gives null for a control that is no
    // button, so the name has to be that of one.
    QAbstractButton* button(const QString& name) const {
        return qobject_cast<QAbstractButton*>(control(name));
    }
    void click(const QString& name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    void doubleClick(int box) const {
        QWidget* target = control(QStringLiteral("Text%1").arg(box));
        // A scroll area receives its mouse events on the viewport, so a double-click meant for the
        // memo has to be sent there. The line boxes are clicked directly.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(target)) target = area->viewport();
        QTest::mouseDClick(target, Qt::LeftButton);
    }
    // box() and setBox() take the number in the control's name, 1 to 15, and go through rowOf(),
    // so tests can say Text12 and need not know that it is row 11. Text set this way counts as an
    // edit just as typed text does.
    QString box(int n) const { return services.rowText(rowOf(n)); }
    void setBox(int n, const QString& text) { services.setRowText(rowOf(n), text); }
    // Text1..Text15
    QStringList boxes() const {
        QStringList texts;
        for (int n = 1; n <= kPageFieldCount; ++n) texts << box(n);
        return texts;
    }
    // Returns a list so that no page on, or two pages on at once, shows up as a difference from
    // the one page a test expects.
    QList<int> optionsOn() const {
        QList<int> on;
        for (int page = 1; page <= PageStore::kPageCount; ++page)
            if (services.isPageOn(page)) on << page;
        return on;
    }

    // Declared in the order of need: services is built on window and controller on services.
    // Destruction runs the other way, so the controller goes while both still exist.
    PageWindow window;
    RecordingServices services{window};
    WindowController controller;
};

// A shown window with the real services: its messages and questions are modal boxes.
struct RealWindow {
    // Unlike Window, it is shown at once, so start-up has its say here already, and a message then
    // would be a modal box that nobody answers. The tests that use it therefore begin in a folder
    // where the pages can be created.
    RealWindow() {
        controller.wireEvents();
        window.show();
    }

    PageWindow window;
    WindowServices services{window};
    WindowController controller{services};
};

// Every value gets its CR LF, the last one too, so n values make n complete lines, an empty value
// makes an empty line and an empty list makes no bytes.
QByteArray lines(const QList<QByteArray>& values) {
    QByteArray bytes;
    for (const QByteArray& value : values) bytes += value + "\r\n";
    return bytes;
}

// A page whose every line names the page and its line: "p3 line 1" ... "p3 memo b".
QByteArray taggedPage(int page) {
    const QByteArray tag = "p" + QByteArray::number(page);
    QList<QByteArray> values;
    for (int line = 1; line <= 14; ++line) values << tag + " line " + QByteArray::number(line);
    return lines(values << tag + " memo a" << tag + " memo b");
}

// What the five page paths hold, to show that nothing was written.
QMap<QString, QByteArray> folderState() {
    // Existence is tested first and a folder before any reading, so each odd state gets a word of
    // its own instead of empty bytes. A link whose target is missing counts as absent. The names
    // are relative, so the snapshot is of the current folder, and it covers the page names and
    // nothing else there.
    QMap<QString, QByteArray> state;
    for (int page = 1; page <= PageStore::kPageCount; ++page) {
        const QString name = PageStore::pageFileName(page);
        const QFileInfo info(name);
        state[name] = !info.exists() ? QByteArray("<absent>")
                      : info.isDir() ? QByteArray("<folder>")
                                     : readBytes(name);
    }
    return state;
}

QStringList emptyBoxes() {
    // QString() and an empty string compare equal, so this matches boxes whichever of the two they
    // return.
    return QStringList(kPageFieldCount, QString());
}

// The states breakPage() can bring about. Some tests break the page before start-up and others
// after it, and the same state can then end differently: an empty file is filled by start-up but
// is unreadable once start-up is over.
enum class Breakage { Deleted, ShortFile, Folder, Empty, LongMemoLine };

enum class UndoBy { Keys, ContextMenu };

// Undo as the user asks for it: Ctrl+Z in the focused box, or Undo in its context menu. Returns
// whether Undo was offered (the menu greys it out when there is nothing to undo).
bool undoIn(QWidget* box, UndoBy how) {
    // A key press does not tell whether Undo was on offer, so this way returns true in any case.
    // Callers check the result for "not offered" with the context menu alone, and compare the
    // boxes for both ways.
    if (how == UndoBy::Keys) {
        box->setFocus();
        if (!QTest::qWaitFor([box] { return box->hasFocus(); })) qFatal("box takes no focus");
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        return true;
    }
    // createStandardContextMenu() hands the menu to its caller, so the unique_ptr deletes it. The
    // undo action must be used before the function returns, as it goes with the menu.
    std::unique_ptr<QMenu> menu;
    if (auto* line = qobject_cast<QLineEdit*>(box))
        menu.reset(line->createStandardContextMenu());
    else
        menu.reset(qobject_cast<QPlainTextEdit*>(box)->createStandardContextMenu());
    // Qt names the memo's actions but not the line box's; the tests run untranslated.
    QAction* undo = nullptr;
    // Compared by its beginning, since the text of an action may go on after the name, for
    // instance with its shortcut.
    for (QAction* action : menu->actions())
        if (action->text().startsWith(QLatin1String("&Undo"))) undo = action;
    if (!undo) qFatal("no Undo in the context menu");
    if (!undo->isEnabled()) return false;
    undo->trigger();
    return true;
}

// Makes the page unreadable in a way a user could meet.
void breakPage(int page, Breakage how) {
    // Whatever stands at the name as a file is removed first, so that mkdir finds the name free
    // and Deleted needs no step of its own. With no file there, as before a first start, remove()
    // merely returns false.
    const QString name = PageStore::pageFileName(page);
    QFile::remove(name);
    switch (how) {
        case Breakage::Deleted:
            break;
        case Breakage::ShortFile:
            // Twelve complete lines, too few for the 14 rows alone; the message is expected to
            // give the count.
            writeBytes(name, QByteArray("a\r\n").repeated(12));
            break;
        case Breakage::Folder:
            // In a helper, QVERIFY leaves the helper and not the test, so a failure here is
            // recorded while the calling test runs on.
            QVERIFY(QDir().mkdir(name));
            break;
        case Breakage::Empty:
            writeBytes(name, {});
            break;
        case Breakage::LongMemoLine:
            writeBytes(name, crlf(14) + "a\r\n" + QByteArray(kMaxLineLength + 1, 'm') + "\r\n");
            break;
    }
}

// What a Copy ended in: its note, or its message.
bool copyEnded(const Window& w) {
    // While tries are still to come neither is there, which is what makes this fit for waiting. It
    // assumes that no earlier note is up and no earlier message is in the list; otherwise it is
    // true at once.
    return w.window.note()->isVisible() || !w.services.messages.isEmpty();
}

}  // namespace

Q_DECLARE_METATYPE(Breakage)
Q_DECLARE_METATYPE(UndoBy)

enum class OutsideChange { OtherWindow, Rewritten, Deleted };
Q_DECLARE_METATYPE(OutsideChange)
// Whether the file changed on disk before the close, and the answer to the overwrite question.
enum class ChangedSince { NotChanged, Overwrite, Cancel };
Q_DECLARE_METATYPE(ChangedSince)
Q_DECLARE_METATYPE(WindowServices::CloseChoice)

class TestWindowController : public QObject {
    Q_OBJECT

private slots:
    // Many tests close the one window there is. Without this, that would ask the application to
    // quit while later tests still need its event loop.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init();
    void cleanup();

    void firstStartInEmptyFolder();
    void startUpShowsPage1InFileOrder();
    void startUpLeavesFilesThatHoldSomething();
    void switchingPagesWithEditsAsks_data();
    void switchingPagesWithEditsAsks();
    void storeThenReloadRoundTrips_data();
    void storeThenReloadRoundTrips();
    void typedTextIsStored();
    void shownPageShowsEachTextsStart();
    void copyButtonCopiesItsOwnBox_data();
    void copyButtonCopiesItsOwnBox();
    void copyClearsTheClipboardFirst();
    void copyWaitsForAHeldClipboard_data();
    void copyWaitsForAHeldClipboard();
    void newCopyReplacesOneStillTrying_data();
    void newCopyReplacesOneStillTrying();
    void noteAfterCopyAndStore();
    void noNoteAfterAFailure_data();
    void noNoteAfterAFailure();
    void readOnlyPageIsShownButNotStored();
    void doubleClickEmptiesOneBox_data();
    void doubleClickEmptiesOneBox();
    void doubleClickedBoxIsStoredEmptyOrComesBack();
    void doubleClickCanBeUndone_data();
    void doubleClickCanBeUndone();

    void failedSwitchChangesNothing_data();
    void failedSwitchChangesNothing();
    void failedStartUpPassGoesOn();
    void pageStartUpCouldNotCreate_data();
    void pageStartUpCouldNotCreate();
    void unreadablePage1AtStartUp_data();
    void unreadablePage1AtStartUp();
    void storeWithNoPageSelectedWritesNothing();
    void textOfNoPageIsNotDroppedSilently_data();
    void textOfNoPageIsNotDroppedSilently();
    void unmappableCharacterIsNotStored_data();
    void unmappableCharacterIsNotStored();
    void failedStoreLeavesFolderAsItWas();
    void storeOverAChangedFileAsks_data();
    void storeOverAChangedFileAsks();
    void closing_data();
    void closing();
    void closingTheRealWindowCanBeCancelled();
    void closeWhileTheQuestionIsUpAsksNothingMore();
    void sessionEnd_data();
    void sessionEnd();
    void draftWhileTheSessionAsks_data();
    void draftWhileTheSessionAsks();
    void sessionEndUnaskedKeepsADraft_data();
    void sessionEndUnaskedKeepsADraft();
    void draftNotOfferedOrNotShown_data();
    void draftNotOfferedOrNotShown();
    void draftFromAnotherDayNamesTheDate();
    void endBlockReasonFollowsUnstoredEdits();
    void longMemoTypedBackIsComparedAMomentLater();
    void startUpReadsPage1OnceThenOffers();
    void recoveryKeptWhileTyping();
    void twoWindowsOnOneFolder();
    void recoveryOverAChangedPageFile();
    void unusableRecoveryFolderIsSaidOnce();
    void realMessageBoxIsShownAndProgramGoesOn();
    void realCloseQuestion();
    void closeQuestionInAGoneFolder();
    void realOverwriteQuestion();
    void waitCursorDuringLoadAndStore();

private:
    // Held by pointer so that init() can make new ones for each test and cleanup() can choose the
    // order in which they go.
    std::unique_ptr<TemporaryWorkingFolder> folder_;
    std::unique_ptr<QTemporaryDir> drafts_;
    std::unique_ptr<Window> window_;

    // Shows a new window, whose load event runs start-up; its drafts are the test's own.
    // prepare sets the answers that start-up meets.
    Window& startWindow(const std::function<void(Window&)>& prepare = {}) {
        // The earlier window and its controller are gone before the next one is built, so a second
        // call stands for ending the program and starting it again. A reference from an earlier
        // call must not be used after this.
        window_.reset();
        window_ = std::make_unique<Window>(drafts());
        // It has to come between construction and show(): the services must exist to be given
        // answers, and start-up asks its questions while the window is being shown.
        if (prepare) prepare(*window_);
        window_->window.show();
        return *window_;
    }
    // A store of its own is another window's.
    DraftStore drafts() const { return DraftStore(drafts_->path()); }
    // The one recovery file kept for the test's folder, the page folder, by any window.
    std::optional<Draft> draft() const {
        // Nothing kept gives nullopt. Two files, or one that cannot be read, end the run, so tests
        // that expect several files call filesFor() themselves and those with a damaged one read
        // its bytes.
        const QStringList files = drafts().filesFor(Platform::workingFolder());
        if (files.size() > 1) qFatal("%d recovery files", int(files.size()));
        if (files.isEmpty()) return std::nullopt;
        const auto read = DraftStore::readFile(files.first());
        if (!read) qFatal("%s", qPrintable(read.error()));
        return read.value();
    }
    // Keeps the draft as a window that has ended would have; its file.
    QString leaveBehind(const Draft& draft) const {
        // One store both writes and names the file, because another store would name another
        // window's file. It is gone when this returns, so a later start finds a draft whose window
        // no longer runs.
        const DraftStore window = drafts();
        const auto written = window.write(draft);
        if (!written.ok()) qFatal("%s", qPrintable(written.error()));
        return window.pathFor(draft.folder);
    }
};

void TestWindowController::init() {
    folder_ = std::make_unique<TemporaryWorkingFolder>();
    QVERIFY(folder_->isValid());
    drafts_ = std::make_unique<QTemporaryDir>();
    QVERIFY(drafts_->isValid());
    // A text known beforehand lets a test show that an action left the clipboard alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("clipboard before"));
}

void TestWindowController::cleanup() {
    // The window goes first, while the page folder and the draft folder its controller works with
    // are still there.
    window_.reset();
    folder_.reset();
    drafts_.reset();
}

// No page file exists beforehand, so start-up has to create all five. Each gets 18 line ends, 14
// for the rows and four for the memo, and reads back as 15 empty boxes.
void TestWindowController::firstStartInEmptyFolder() {
    Window& w = startWindow();
    for (int page = 1; page <= PageStore::kPageCount; ++page)
        QCOMPARE(readBytes(PageStore::pageFileName(page)), crlf(18));
    QCOMPARE(w.boxes(), emptyBoxes());
    QCOMPARE(w.optionsOn(), QList<int>{1});
    QCOMPARE(w.services.messages, QStringList());

    w.window.show();
    // A program that is not active has no focus widget, so the window must be active before the
    // first focus can be checked.
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    QTRY_COMPARE(QApplication::focusWidget(), w.control(QStringLiteral("Command1")));
}

void TestWindowController::startUpShowsPage1InFileOrder() {
    // Lines 11 to 14 belong to Text12..Text15 and the memo lines to Text11; the file format
    // drops the empty lines at the memo's end.
    writeBytes(QStringLiteral("pvx1.txt"),
               lines({"one", " two ", "\x93\xfa\x96\x7b\x8c\xea", "four", "", "six", "seven",
                      "eight", "nine", "ten", "eleven", "twelve", "thirteen", "fourteen", "memo 1",
                      "", "memo \xb6\xc5", "", ""}));
    // The text 日本語 is 93 FA 96 7B 8C EA in the file and ｶﾅ is B6 C5, so the rows below also show
    // the decoding.
    Window& w = startWindow();
    QCOMPARE(w.boxes(),
             (QStringList{"one", " two ", QStringLiteral("日本語"), "four", "", "six", "seven",
                          "eight", "nine", "ten", QStringLiteral("memo 1\r\n\r\nmemo ｶﾅ"), "eleven",
                          "twelve", "thirteen", "fourteen"}));
    QCOMPARE(w.optionsOn(), QList<int>{1});
    QCOMPARE(w.services.messages, QStringList());
}

void TestWindowController::startUpLeavesFilesThatHoldSomething() {
    // One byte is no readable page, yet it is enough for start-up to keep its hands off. The file
    // of no bytes is treated as one still to be made and gets the 18 line ends.
    writeBytes(QStringLiteral("pvx2.txt"), "x");
    writeBytes(QStringLiteral("pvx4.txt"), {});
    startWindow();
    QCOMPARE(readBytes(QStringLiteral("pvx2.txt")), QByteArray("x"));
    QCOMPARE(readBytes(QStringLiteral("pvx4.txt")), crlf(18));
}

void TestWindowController::switchingPagesWithEditsAsks_data() {
    QTest::addColumn<int>("chosen");
    QTest::addColumn<WindowServices::CloseChoice>("answer");
    using C = WindowServices::CloseChoice;
    // Each answer is tried twice: on the way to page 3, and on a click on page 2, which is shown
    // already. The second case must ask as well, because showing the page again reads it from the
    // file and drops the edits. That makes six rows.
    const struct {
        const char* name;
        C answer;
    } answers[] = {{"store", C::Store}, {"don't store", C::Discard}, {"cancel", C::Cancel}};
    for (const auto& [name, answer] : answers) {
        QTest::addRow("another page, %s", name) << 3 << answer;
        QTest::addRow("the page shown, %s", name) << 2 << answer;
    }
}

void TestWindowController::switchingPagesWithEditsAsks() {
    QFETCH(int, chosen);
    QFETCH(WindowServices::CloseChoice, answer);
    // Both pages are there before start-up, which leaves files with content as they are.
    for (int page = 2; page <= 3; ++page)
        writeBytes(PageStore::pageFileName(page), taggedPage(page));
    Window& w = startWindow();
    // Without unstored edits nothing is asked.
    w.click(u"Option2"_s);
    QCOMPARE(w.box(1), u"p2 line 1"_s);
    QCOMPARE(w.services.questions, QStringList());
    w.setBox(1, u"edited"_s);
    w.setBox(11, u"edited memo"_s);
    // Both snapshots are taken after the edits and before the click, so the Cancel case can show
    // that neither boxes nor files moved.
    const QStringList edited = w.boxes();
    const auto files = folderState();

    // The answer is preset because the question is asked and answered inside the click.
    w.services.answer = answer;
    w.click(u"Option%1"_s.arg(chosen));
    QCOMPARE(w.services.questions.size(), 1);
    const QString question = w.services.questions.first();
    // The wording depends on whether the page chosen is the one shown: for 3 it names page 3 and
    // pvx3.txt, for 2 it speaks of showing the page again.
    const QString asks = chosen == 2
                             ? u"Store them before showing the page again?"_s
                             : u"Store them before showing page %1 (pvx%1.txt)?"_s.arg(chosen);
    QVERIFY2(question.startsWith(
                 u"The boxes hold changes that are not stored in page 2 (pvx2.txt) "
                 "in the folder %1. "_s.arg(QDir::toNativeSeparators(QDir::currentPath()))) &&
                 question.contains(asks),
             qPrintable(question));
    // While the question is up the edits are kept, should the program be ended meanwhile.
    switch (answer) {
        // The store goes to page 2 whichever page was chosen. With 2 chosen the page is then read
        // again and box 1 holds the edit; with 3 chosen it holds page 3's own line. Either way
        // nothing is unstored, so no draft is left.
        case WindowServices::CloseChoice::Store:
            QVERIFY(readBytes(u"pvx2.txt"_s).startsWith("edited\r\n"));
            QCOMPARE(w.optionsOn(), QList<int>{chosen});
            QCOMPARE(w.box(1), chosen == 2 ? u"edited"_s : u"p3 line 1"_s);
            QCOMPARE(draft(), std::nullopt);
            break;
        case WindowServices::CloseChoice::Discard:
            QCOMPARE(folderState(), files);
            QCOMPARE(w.optionsOn(), QList<int>{chosen});
            QCOMPARE(w.box(1), u"p%1 line 1"_s.arg(chosen));
            QCOMPARE(draft(), std::nullopt);
            break;
        // The click alone would have left the chosen option on, so the selection has to be put
        // back to page 2. The edits remain unstored, and the draft of them must hold just what the
        // boxes hold.
        case WindowServices::CloseChoice::Cancel:
            QCOMPARE(folderState(), files);
            QCOMPARE(w.optionsOn(), QList<int>{2});
            QCOMPARE(w.boxes(), edited);
            QVERIFY(draft());
            QCOMPARE(draft()->record, w.controller.collectPage());
            break;
    }
    QCOMPARE(w.services.messages, QStringList());
    // That list is for text typed while no page was selected, a different question that has no
    // place here.
    QCOMPARE(w.services.discardQuestions, QStringList());
}

void TestWindowController::storeThenReloadRoundTrips_data() {
    QTest::addColumn<QStringList>("boxes");  // Text1..Text15
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("shownAgain");

    QStringList empty = emptyBoxes();
    // Fourteen empty rows and one empty memo line: a store writes 15 lines here, not the 18 that
    // start-up gives a new file.
    QTest::newRow("all boxes empty") << empty << crlf(15) << empty;

    QStringList blanks = empty;
    blanks[0] = QStringLiteral("  leading");
    blanks[9] = QStringLiteral("trailing  ");
    blanks[11] = QStringLiteral(" ");
    blanks[10] = QStringLiteral("  memo  ");
    QTest::newRow("blanks kept") << blanks
                                 << lines({"  leading", "", "", "", "", "", "", "", "",
                                           "trailing  ", " ", "", "", "", "  memo  "})
                                 << blanks;

    // Entry 11 is Text12 and entry 15 the memo Text11; of the memo's empty lines only those
    // at its end are lost.
    QStringList mixed = empty;
    mixed[2] = QStringLiteral("日本語");
    mixed[11] = QStringLiteral("row 11");
    mixed[14] = QStringLiteral("row 14 ｶﾅ");
    // Written out, this memo is A, an empty line, B and two empty lines, so the file has 14 + 5 =
    // 19 lines. Reading drops the two at the end and gives back A, an empty line and B.
    mixed[10] = QStringLiteral("A\r\n\r\nB\r\n\r\n");
    QStringList mixedAgain = mixed;
    mixedAgain[10] = QStringLiteral("A\r\n\r\nB");
    QTest::newRow("code page 932 and memo lines")
        << mixed
        << lines({"", "", "\x93\xfa\x96\x7b\x8c\xea", "", "", "", "", "", "", "", "row 11", "", "",
                  "row 14 \xb6\xc5", "A", "", "B", "", ""})
        << mixedAgain;
}

void TestWindowController::storeThenReloadRoundTrips() {
    QFETCH(QStringList, boxes);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, shownAgain);
    writeBytes(QStringLiteral("pvx3.txt"), taggedPage(3));
    Window& w = startWindow();
    w.click(QStringLiteral("Option3"));
    // Taken after page 3 is shown and before any box is changed, so later differences come from
    // the store alone.
    const auto before = folderState();
    for (int n = 1; n <= kPageFieldCount; ++n) w.setBox(n, boxes[n - 1]);

    w.click(QStringLiteral("Command16"));
    QCOMPARE(readBytes(QStringLiteral("pvx3.txt")), file);
    auto after = folderState();
    // Page 3 was compared byte for byte above. Taking it out of both snapshots leaves the other
    // four pages, which the store must not touch.
    after.remove(QStringLiteral("pvx3.txt"));
    auto others = before;
    others.remove(QStringLiteral("pvx3.txt"));
    QCOMPARE(after, others);
    QCOMPARE(w.boxes(), boxes);  // storing leaves the boxes alone

    // Going to page 1 and back makes the controller read page 3 from the file again; until then
    // the boxes merely hold what the test put there.
    w.click(QStringLiteral("Option1"));
    w.click(QStringLiteral("Option3"));
    QCOMPARE(w.boxes(), shownAgain);
    QCOMPARE(w.services.messages, QStringList());
}

// A page's long texts show from their start, however the boxes were scrolled before.
void TestWindowController::shownPageShowsEachTextsStart() {
    Window& w = startWindow();
    // A switch over edits lets them go when asked.
    w.services.answer = WindowServices::CloseChoice::Discard;
    // The texts below are sized by the width of the boxes, so the window has to be laid out and on
    // screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    auto* line = qobject_cast<QLineEdit*>(w.control(QStringLiteral("Text3")));
    auto* memo = qobject_cast<QPlainTextEdit*>(w.control(QStringLiteral("Text11")));
    // Twice as wide as the box, and a memo longer and wider than it.
    QString text = QStringLiteral("株式会社ヴァントレ～リクス 東京都千代田区 ");
    while (line->fontMetrics().horizontalAdvance(text) < 2 * line->width()) text += text;
    QString memoText;
    for (int i = 1; i <= 20; ++i) memoText += QStringLiteral("%1 %2\r\n").arg(i).arg(text);
    // Page 2 gets them through the program's own store, in code page 932.
    w.click(QStringLiteral("Option2"));
    w.setBox(3, text);
    // chopped(2) takes off the last CR LF, so the memo ends with text and comes back from the file
    // unchanged.
    w.setBox(11, memoText.chopped(2));
    w.click(QStringLiteral("Command16"));
    QCOMPARE(w.services.messages, QStringList());
    w.click(QStringLiteral("Option1"));

    // The user was last at the texts' ends.
    w.setBox(3, text);
    w.setBox(11, memoText);
    // Moving both cursors to the end scrolls the boxes away from the start.
    line->end(false);
    memo->moveCursor(QTextCursor::End);
    // These two make sure that the boxes really are scrolled. If they were not, the zeros expected
    // further down would prove nothing.
    QVERIFY(line->cursorPosition() > 0);
    QVERIFY(memo->horizontalScrollBar()->value() > 0 || memo->verticalScrollBar()->value() > 0);
    w.click(QStringLiteral("Option2"));
    QCOMPARE(w.box(3), text);

    QCOMPARE(line->cursorPosition(), 0);
    QCOMPARE(memo->horizontalScrollBar()->value(), 0);
    QCOMPARE(memo->verticalScrollBar()->value(), 0);
    // What the box shows is how its first characters alone look.
    line->clearFocus();
    // Focus is dropped first, because a text cursor in one picture and not in the other would make
    // them differ.
    const QImage shown = line->grab().toImage();
    QString start = text;
    while (line->fontMetrics().horizontalAdvance(start) > line->width() / 2) start.chop(1);
    // The text was cut until it fills at most half the box, so it fits without scrolling and shows
    // how the beginning has to look.
    line->setText(start);
    const QImage alone = line->grab().toImage();
    // In the right half the long text runs on where the short one has ended, so the left halves
    // are what can be compared.
    const QRect left(0, 0, shown.width() / 2, shown.height());
    QCOMPARE(shown.copy(left), alone.copy(left));
}

void TestWindowController::typedTextIsStored() {
    Window& w = startWindow();
    w.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    // Text12 stands in row 11, which explains the file below: ten empty lines, the typed text with
    // both its blanks, and four more line ends, 15 in all.
    QWidget* box = w.control(QStringLiteral("Text12"));
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClicks(box, QStringLiteral(" typed "));
    w.click(QStringLiteral("Command16"));
    QCOMPARE(readBytes(QStringLiteral("pvx1.txt")), crlf(10) + " typed \r\n" + crlf(4));
}

void TestWindowController::copyButtonCopiesItsOwnBox_data() {
    QTest::addColumn<int>("field");
    // Command1 to Command15 are the Copy buttons, each with the number of its box. Command16,
    // which stores, is not among them.
    for (int field = 1; field <= kPageFieldCount; ++field)
        QTest::addRow("Command%d", field) << field;
}

void TestWindowController::copyButtonCopiesItsOwnBox() {
    QFETCH(int, field);
    Window& w = startWindow();
    // Every box gets a text of its own with a blank at both ends, so a button that copies a
    // neighbour's box, or trims, is found out. Box 11 is then given two lines instead.
    for (int n = 1; n <= kPageFieldCount; ++n) w.setBox(n, QStringLiteral(" box %1 ").arg(n));
    w.setBox(11, QStringLiteral(" memo\r\nof box 11 "));
    const auto files = folderState();
    const QStringList boxes = w.boxes();

    w.click(QStringLiteral("Command%1").arg(field));
    // The memo's CR LF reaches the clipboard as the platform's line break, which Qt hands
    // back to the program as LF.
    const QString expected =
        field == 11 ? QStringLiteral(" memo\nof box 11 ") : QStringLiteral(" box %1 ").arg(field);
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    QCOMPARE(w.boxes(), boxes);
    QCOMPARE(folderState(), files);
    QCOMPARE(w.optionsOn(), QList<int>{1});
}

void TestWindowController::copyClearsTheClipboardFirst() {
    Window& w = startWindow();
    w.setBox(4, QStringLiteral("four"));
    // Collects the clipboard's text at every change. A copy that put the new text straight over
    // the old one would leave one entry instead of two.
    QStringList seen;
    QClipboard* clipboard = QGuiApplication::clipboard();
    QObject::connect(clipboard, &QClipboard::dataChanged, &w.window,
                     [&] { seen << clipboard->text(); });
    w.click(QStringLiteral("Command4"));
    QCOMPARE(seen, (QStringList{QString(), QStringLiteral("four")}));
    // Copying an empty box must leave the clipboard empty; it must not leave "four" from the copy
    // before.
    w.click(QStringLiteral("Command5"));  // an empty box
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
}

void TestWindowController::copyWaitsForAHeldClipboard_data() {
    QTest::addColumn<int>("held");
    QTest::addColumn<bool>("copied");
    const int tries = WindowController::kCopyTries;
    QTest::newRow("free at once") << 0 << true;
    QTest::newRow("free on the second try") << 1 << true;
    // With one try fewer held than there are tries, the last one still succeeds. One more and none
    // does, and the user gets a message.
    QTest::newRow("free on the last try") << tries - 1 << true;
    QTest::newRow("held throughout") << tries << false;
}

void TestWindowController::copyWaitsForAHeldClipboard() {
    QFETCH(int, held);
    QFETCH(bool, copied);
    Window& w = startWindow();
    // The window must be exposed, as the test waits for its note to become visible.
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.setBox(3, QStringLiteral("three"));
    w.services.heldTries = held;
    // Started before the click, so that the time measured covers every wait between tries.
    QElapsedTimer clock;
    clock.start();
    w.click(QStringLiteral("Command3"));
    // The click returns after the first try; the others come while the window goes on, and
    // copy the text of the click, not what the user typed since.
    QCOMPARE(w.services.clipboardTries.size(), 1);
    w.setBox(3, QStringLiteral("typed meanwhile"));
    QTRY_VERIFY(copyEnded(w));
    const qint64 took = clock.elapsed();

    // The tries held plus the one that got through, so 2 when one was held. When none got through,
    // it is the full number the controller allows.
    const int tries = copied ? held + 1 : WindowController::kCopyTries;
    QCOMPARE(w.services.clipboardTries, QStringList(tries, QStringLiteral("three")));
    // Spread over a moment, not run back to back (a timer may fire a little early).
    QVERIFY2(took >= (tries - 1) * WindowController::kCopyRetryMs * 9 / 10,
             qPrintable(QStringLiteral("%1 tries in %2 ms").arg(tries).arg(took)));
    if (copied) {
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("three"));
        QCOMPARE(w.window.note()->text(), QStringLiteral("Copied row 3"));
        QCOMPARE(w.services.messages, QStringList());
    } else {
        QVERIFY(!w.window.note()->isVisible());
        QCOMPARE(w.services.messages,
                 QStringList(u"The text of row 3 was not put on the clipboard: another program "
                             "may be holding the clipboard. Click Copy again."_s));
    }
    // Nothing follows: the retry timer is the only way to another try or message.
    QVERIFY(!w.controller.copyPending());
}

void TestWindowController::newCopyReplacesOneStillTrying_data() {
    QTest::addColumn<int>("held");
    QTest::addColumn<bool>("copied");
    QTest::newRow("the new one copied at once") << 0 << true;
    QTest::newRow("the new one copied on its second try") << 1 << true;
    QTest::newRow("the new one held throughout") << WindowController::kCopyTries << false;
}

void TestWindowController::newCopyReplacesOneStillTrying() {
    QFETCH(int, held);
    QFETCH(bool, copied);
    Window& w = startWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.setBox(3, QStringLiteral("three"));
    w.setBox(11, QStringLiteral("memo"));
    // Far more than the controller tries, so row 3's text cannot reach the clipboard before the
    // second Copy comes.
    w.services.heldTries = 1000;
    w.click(QStringLiteral("Command3"));
    // Waits until the first copy has made its second try, which comes from the retry timer. The
    // memo's Copy then meets one that is under way, not one merely begun.
    QTRY_COMPARE(w.services.clipboardTries.size(), 2);
    // From here on the count is for the memo's copy: 0 lets its first try through, and kCopyTries
    // holds it to the end.
    w.services.heldTries = held;
    w.click(QStringLiteral("Command11"));
    QTRY_VERIFY(copyEnded(w));

    const int memoTries = copied ? held + 1 : WindowController::kCopyTries;
    // Exactly two tries with "three" and after them nothing but "memo": a timer still serving the
    // old copy would slip another "three" in. With held at 1 the whole list is three, three, memo,
    // memo.
    const QStringList tries =
        QStringList(2, QStringLiteral("three")) + QStringList(memoTries, QStringLiteral("memo"));
    QCOMPARE(w.services.clipboardTries, tries);
    if (copied) {
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("memo"));
        QCOMPARE(w.window.note()->text(), QStringLiteral("Copied the memo"));
        QCOMPARE(w.services.messages, QStringList());
    } else {
        QCOMPARE(w.services.messages,
                 QStringList(u"The memo was not put on the clipboard: another program may be "
                             "holding the clipboard. Click Copy again."_s));
    }
    // Row 3's Copy is not heard of again: nothing is left to try.
    QVERIFY(!w.controller.copyPending());
}

void TestWindowController::noteAfterCopyAndStore() {
    Window& w = startWindow();
    // A switch over edits lets them go when asked.
    w.services.answer = WindowServices::CloseChoice::Discard;
    // The checks of the focus widget and the keys typed further down need an active window.
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    ActionNote* const note = w.window.note();
    QAbstractButton* const copy = w.button(QStringLiteral("Command3"));
    QVERIFY(!note->isVisible());

    w.click(QStringLiteral("Command3"));
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("Copied row 3"));
    // Right of the button, on its row or over it and the next in two lines (where the font
    // makes one line too wide), inside the window.
    QVERIFY2(note->geometry().left() > copy->geometry().right(),
             qPrintable(QStringLiteral("%1 %2").arg(note->geometry().left()).arg(note->width())));
    QVERIFY(qAbs(note->geometry().center().y() - copy->geometry().center().y()) <= 24);
    QVERIFY(w.window.rect().contains(note->geometry()));
    // The visible region equals the whole note only if no other widget covers it and no parent
    // cuts it off.
    QVERIFY(note->visibleRegion().boundingRect() == note->rect());
    // The click put the focus on the button, as always; the note took none.
    QCOMPARE(QApplication::focusWidget(), copy);
    // Screen readers hear a notification of the same words appear (AT-SPI: showing).
    QAccessibleInterface* const heard = QAccessible::queryAccessibleInterface(note);
    QCOMPARE(heard->role(), QAccessible::Notification);
    QCOMPARE(heard->text(QAccessible::Name), QStringLiteral("Copied row 3"));
    QVERIFY(!heard->state().invisible);
    QVERIFY(!heard->state().focusable);
    // Gone by itself.
    QTRY_VERIFY_WITH_TIMEOUT(!note->isVisible(), 3 * ActionNote::kShownMs);
    QVERIFY(heard->state().invisible);

    // Ctrl+S while typing in a box: the note comes beside 記憶, and the next key both takes it
    // away and goes into the box.
    QWidget* const box = w.control(QStringLiteral("Text2"));
    // The Copy button has the focus from the click before, so the box must get it back before keys
    // are typed.
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClicks(box, QStringLiteral("ab"));
    QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
    // An empty row 1, the text in row 2 and 13 more line ends: the page of 15 lines that page 1
    // now is.
    QCOMPARE(readBytes(QStringLiteral("pvx1.txt")), "\r\nab\r\n" + QByteArray("\r\n").repeated(13));
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("Stored page 1"));
    QVERIFY(w.window.rect().contains(note->geometry()));
    QVERIFY(box->hasFocus());
    QTest::keyClicks(box, QStringLiteral("c"));
    QVERIFY(!note->isVisible());
    QCOMPARE(w.box(2), QStringLiteral("abc"));

    // A note goes with a click anywhere, and the click does what it would without it.
    w.click(QStringLiteral("Command11"));
    QCOMPARE(note->text(), QStringLiteral("Copied the memo"));
    // The c typed after Ctrl+S is unstored, so this click meets the question about edits. The
    // answer set at the top lets them go, and the page changes.
    w.click(QStringLiteral("Option2"));
    QCOMPARE(w.optionsOn(), QList<int>{2});
    // In its place, the word that page 2 is shown now.
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("Page 2 shown"));
    QCOMPARE(w.services.messages, QStringList());
}

// One way for a copy to fail and two for a store. In each the note of an earlier success must
// vanish and a message take its place.
enum class Failure { CopyTakenAway, StoreIntoFolder, StoreIntoReadOnlyFile };
Q_DECLARE_METATYPE(Failure)

void TestWindowController::noNoteAfterAFailure_data() {
    QTest::addColumn<Failure>("failure");
    QTest::newRow("clipboard taken at once by another program") << Failure::CopyTakenAway;
    QTest::newRow("store into a folder") << Failure::StoreIntoFolder;
    QTest::newRow("store into a read-only file") << Failure::StoreIntoReadOnlyFile;
}

void TestWindowController::noNoteAfterAFailure() {
    QFETCH(Failure, failure);
    Window& w = startWindow();
    w.setBox(1, QStringLiteral("one"));
    ActionNote* const note = w.window.note();
    // The note of an earlier success is up still.
    w.click(QStringLiteral("Command2"));
    QVERIFY(note->isVisible());

    QClipboard* const clipboard = QGuiApplication::clipboard();
    const QString theirs = QStringLiteral("another program's");
    QString expected;
    switch (failure) {
        case Failure::CopyTakenAway:
            // Puts its own text back after every change, so whatever the controller places there
            // is gone at once. setText() sends dataChanged again; the comparison ends that round,
            // as without it the slot would call itself without end.
            QObject::connect(clipboard, &QClipboard::dataChanged, &w.window, [clipboard, theirs] {
                if (clipboard->text() != theirs) clipboard->setText(theirs);
            });
            w.click(QStringLiteral("Command1"));
            // Reported once its tries are over.
            QTRY_COMPARE(w.services.messages.size(), 1);
            expected = QStringLiteral("The text of row 1 was not put on the clipboard");
            break;
        case Failure::StoreIntoFolder:
            // The folder takes the file's name after page 1 was read, so the page is still shown
            // and selected when the store fails.
            QVERIFY(QFile::remove(QStringLiteral("pvx1.txt")));
            QVERIFY(QDir().mkdir(QStringLiteral("pvx1.txt")));
            QVERIFY(!w.controller.saveCurrentPage());
            expected = QStringLiteral("pvx1.txt is a folder");
            break;
        case Failure::StoreIntoReadOnlyFile:
            // The owner keeps the right to read, so the file differs from a normal page in nothing
            // but that it cannot be written.
            QVERIFY(QFile::setPermissions(QStringLiteral("pvx1.txt"), QFile::ReadOwner));
            QVERIFY(!w.controller.saveCurrentPage());
            // Write access is given back before the checks after the switch, any of which may end
            // the test early.
            QVERIFY(QFile::setPermissions(QStringLiteral("pvx1.txt"),
                                          QFile::ReadOwner | QFile::WriteOwner));
            expected = QStringLiteral("cannot be stored: the file is read-only");
            break;
    }
    // Exactly one message, however many tries or steps the failed action took.
    QCOMPARE(w.services.messages.size(), 1);
    QVERIFY2(w.services.messages.first().contains(expected),
             qPrintable(w.services.messages.first()));
    QVERIFY(!note->isVisible());
}

void TestWindowController::readOnlyPageIsShownButNotStored() {
    writeBytes(QStringLiteral("pvx2.txt"), taggedPage(2));
    // Set before start-up, which has to leave such a file alone and say nothing about it.
    QVERIFY(QFile::setPermissions(QStringLiteral("pvx2.txt"), QFile::ReadOwner | QFile::ReadUser));
    Window& w = startWindow();
    QCOMPARE(w.services.messages, QStringList());
    w.click(QStringLiteral("Option2"));
    QCOMPARE(w.box(1), QStringLiteral("p2 line 1"));
    // Copy works from the boxes, so the file being read-only does not hinder it.
    w.click(QStringLiteral("Command1"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("p2 line 1"));

    w.setBox(1, QStringLiteral("edited"));
    // The first of two attempts to store: this one by the button, the next through the close
    // question. Each must give its own message, hence the two expected below.
    w.click(QStringLiteral("Command16"));
    // Store in the close question too: the window stays open with the edit.
    w.services.answer = WindowServices::CloseChoice::Store;
    QVERIFY(!w.controller.mayClose());
    QCOMPARE(w.services.questions.size(), 1);
    // Noted before write access is given back, so that the check below can tell whether the store
    // had lifted the protection itself.
    const QFile::Permissions after = QFile::permissions(QStringLiteral("pvx2.txt"));
    QVERIFY(
        QFile::setPermissions(QStringLiteral("pvx2.txt"), QFile::ReadOwner | QFile::WriteOwner));

    QCOMPARE(w.services.messages.size(), 2);
    for (const QString& message : w.services.messages) {
        QVERIFY2(message.startsWith(QStringLiteral("Page 2 (pvx2.txt) in the folder ")) &&
                     message.contains(QStringLiteral(" cannot be stored: the file is read-only; "
                                                     "to allow changes, ")) &&
                     message.endsWith(QStringLiteral("The file was not changed.")),
                 qPrintable(message));
    }
    QCOMPARE(readBytes(QStringLiteral("pvx2.txt")), taggedPage(2));
    QVERIFY(!(after & QFile::WriteOwner));
    // After two failed attempts the edit is still in the box, where the user can copy it out.
    QCOMPARE(w.box(1), QStringLiteral("edited"));
    QVERIFY(!w.window.note()->isVisible());
}

void TestWindowController::doubleClickEmptiesOneBox_data() {
    QTest::addColumn<int>("field");
    // A box in its own row, the memo, and the first and last of the boxes whose row is one less
    // than their number.
    QTest::newRow("Text1") << 1;
    QTest::newRow("memo Text11") << 11;
    QTest::newRow("Text12, row 11") << 12;
    QTest::newRow("Text15, row 14") << 15;
}

void TestWindowController::doubleClickEmptiesOneBox() {
    QFETCH(int, field);
    writeBytes(QStringLiteral("pvx1.txt"), taggedPage(1));
    // The page is tagged, so every box has text, and a double-click that emptied a second box
    // would show.
    Window& w = startWindow();
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QStringList expected = w.boxes();
    // Lists count from 0 and boxes from 1, so Text12 is entry 11.
    expected[field - 1].clear();
    const auto files = folderState();

    w.doubleClick(field);
    QCOMPARE(w.boxes(), expected);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("clipboard before"));
    QCOMPARE(folderState(), files);

    // The expected texts are unchanged, so a second double-click must not bring the old text back
    // either.
    w.doubleClick(field);  // already empty: nothing more happens
    QCOMPARE(w.boxes(), expected);
}

void TestWindowController::doubleClickedBoxIsStoredEmptyOrComesBack() {
    writeBytes(QStringLiteral("pvx1.txt"), taggedPage(1));
    Window& w = startWindow();
    // A switch over edits lets them go when asked.
    w.services.answer = WindowServices::CloseChoice::Discard;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));

    // First half: the memo is emptied and page 1 chosen again. Emptying counts as an edit, so this
    // asks, and the answer given above lets the file's text return.
    w.doubleClick(11);
    w.click(QStringLiteral("Option1"));
    QCOMPARE(w.box(11), QStringLiteral("p1 memo a\r\np1 memo b"));

    w.doubleClick(13);
    w.click(QStringLiteral("Command16"));
    QByteArray expected = taggedPage(1);
    // The line end stays behind. Removing the whole line would move every later row up by one.
    expected.replace("p1 line 12\r\n", "\r\n");
    QCOMPARE(readBytes(QStringLiteral("pvx1.txt")), expected);
}

void TestWindowController::doubleClickCanBeUndone_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<UndoBy>("how");
    // Three boxes by two ways make six rows: a line box, one whose row differs from its number,
    // and the memo, which is a different kind of widget.
    for (const auto& [name, how] :
         {std::pair{"Ctrl+Z", UndoBy::Keys}, std::pair{"context menu", UndoBy::ContextMenu}}) {
        QTest::addRow("Text1, %s", name) << 1 << how;
        QTest::addRow("Text12, %s", name) << 12 << how;
        QTest::addRow("memo, %s", name) << 11 << how;
    }
}

void TestWindowController::doubleClickCanBeUndone() {
    QFETCH(int, field);
    QFETCH(UndoBy, how);
    writeBytes(QStringLiteral("pvx1.txt"), taggedPage(1));
    writeBytes(QStringLiteral("pvx2.txt"), taggedPage(2));
    Window& w = startWindow();
    // A switch over edits lets them go when asked.
    w.services.answer = WindowServices::CloseChoice::Discard;
    // Ctrl+Z needs the focus in the box, and a box gets it only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    QWidget* box = w.control(QStringLiteral("Text%1").arg(field));
    const QStringList page1 = w.boxes();

    // What start-up loaded is not an edit: Undo has nothing to take back.
    const bool offeredAfterStart = undoIn(box, how);
    QCOMPARE(w.boxes(), page1);
    if (how == UndoBy::ContextMenu) QVERIFY(!offeredAfterStart);

    w.doubleClick(field);
    QCOMPARE(w.box(field), QString());
    // One single Undo has to bring the whole text back, not a part of it.
    QVERIFY(undoIn(box, how));
    QCOMPARE(w.boxes(), page1);
    QVERIFY(w.controller.mayClose());  // back as loaded: nothing to ask
    QCOMPARE(w.services.questions, QStringList());

    // A page load ends the history: the text emptied on page 1 does not come into page 2.
    w.doubleClick(field);
    w.click(QStringLiteral("Option2"));
    const QStringList page2 = w.boxes();
    QCOMPARE(w.box(1), QStringLiteral("p2 line 1"));
    // If the history survived the load, this would put page 1's text into page 2's box, and a
    // store would then write it to the wrong file.
    const bool offeredAfterLoad = undoIn(box, how);
    QCOMPARE(w.boxes(), page2);
    if (how == UndoBy::ContextMenu) QVERIFY(!offeredAfterLoad);
}

void TestWindowController::failedSwitchChangesNothing_data() {
    QTest::addColumn<Breakage>("breakage");
    QTest::addColumn<QString>("reason");
    // Each reason is a piece of the message that names the cause, so a general "cannot be read"
    // would not do. The emptied file counts 0 lines because it is emptied after start-up, which
    // would otherwise have filled it.
    QTest::newRow("deleted file") << Breakage::Deleted << QStringLiteral("does not exist");
    QTest::newRow("file of 12 lines") << Breakage::ShortFile << QStringLiteral("12 lines");
    QTest::newRow("emptied file") << Breakage::Empty << QStringLiteral("0 lines");
    QTest::newRow("folder") << Breakage::Folder
                            << QStringLiteral("pvx3.txt is a folder, not a file");
    QTest::newRow("memo line over the line limit")
        << Breakage::LongMemoLine
        << QStringLiteral(
               "holds 1001 characters in its line 2 (line 16 of the file), and a memo "
               "line holds at most 1000");
}

void TestWindowController::failedSwitchChangesNothing() {
    QFETCH(Breakage, breakage);
    QFETCH(QString, reason);
    writeBytes(QStringLiteral("pvx2.txt"), taggedPage(2));
    Window& w = startWindow();
    // A switch over edits lets them go when asked.
    w.services.answer = WindowServices::CloseChoice::Discard;
    w.click(QStringLiteral("Option2"));
    w.setBox(5, QStringLiteral("unsaved edit"));
    const QStringList boxes = w.boxes();
    // Broken after start-up, so that start-up itself has nothing to report and the one message
    // expected comes from the click.
    breakPage(3, breakage);
    const auto files = folderState();

    // The answer given above is to discard the edit, and still it must survive: as page 3 cannot
    // be read, there is nothing to put in its place.
    w.click(QStringLiteral("Option3"));
    QCOMPARE(w.services.messages.size(), 1);
    const QString message = w.services.messages.first();
    QVERIFY2(message.contains(QStringLiteral("Page 3 (pvx3.txt)")), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    QCOMPARE(w.boxes(), boxes);  // not reloaded either: the edit is still there
    QCOMPARE(w.optionsOn(), QList<int>{2});
    QCOMPARE(folderState(), files);

    // "記憶" now stores into the page the boxes show, never into the one that failed.
    w.click(QStringLiteral("Command16"));
    // The selection and the boxes have to agree on page 2. Had the option stayed on 3, this store
    // would have gone to page 3's name.
    QCOMPARE(folderState().value(QStringLiteral("pvx3.txt")), files.value("pvx3.txt"));
    QVERIFY(readBytes(QStringLiteral("pvx2.txt")).contains("unsaved edit"));
    QCOMPARE(w.services.messages.size(), 1);
}

void TestWindowController::failedStartUpPassGoesOn() {
    writeBytes(QStringLiteral("pvx1.txt"), taggedPage(1));
    // A folder at page 3's name stands in the middle of the pass, so pages before and after it
    // show whether the pass went on.
    QVERIFY(QDir().mkdir(QStringLiteral("pvx3.txt")));
    Window& w = startWindow();
    QCOMPARE(w.services.messages.size(), 1);
    QVERIFY2(w.services.messages.first().contains(QStringLiteral("Page 3 (pvx3.txt)")),
             qPrintable(w.services.messages.first()));
    QCOMPARE(w.box(1), QStringLiteral("p1 line 1"));
    QCOMPARE(w.optionsOn(), QList<int>{1});
    // Pages 4 and 5 come after the failure and must exist too; page 1 had content and was left as
    // it was.
    for (int page : {2, 4, 5}) QCOMPARE(readBytes(PageStore::pageFileName(page)), crlf(18));
}

// What is at page 3's name at start-up, and what is there when the page is chosen.
enum class Page3 { CreatedThenDeleted, FolderThenRemoved, FolderStill };
Q_DECLARE_METATYPE(Page3)

void TestWindowController::pageStartUpCouldNotCreate_data() {
    QTest::addColumn<Page3>("page3");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("restartCreates");
    // restartCreates says whether the hint about starting again belongs in the message. It goes
    // with a failure at start-up that is mended by now: not where the folder still stands, and not
    // where start-up had made the file.
    QTest::newRow("start-up failed, nothing there now")
        << Page3::FolderThenRemoved << u"the file does not exist"_s << true;
    QTest::newRow("start-up failed, still a folder")
        << Page3::FolderStill << u"pvx3.txt is a folder, not a file"_s << false;
    QTest::newRow("created at start-up, deleted since")
        << Page3::CreatedThenDeleted << u"the file does not exist"_s << false;
}

void TestWindowController::pageStartUpCouldNotCreate() {
    QFETCH(Page3, page3);
    QFETCH(QString, reason);
    QFETCH(bool, restartCreates);
    const QString name = u"pvx3.txt"_s;
    // In two of the three cases a folder is in the way during start-up, which gives the one
    // message counted below.
    if (page3 != Page3::CreatedThenDeleted) QVERIFY(QDir().mkdir(name));
    Window& w = startWindow();
    QCOMPARE(w.services.messages.size(), page3 == Page3::CreatedThenDeleted ? 0 : 1);
    // What the user does after start-up: removes the folder, deletes the file that was created or,
    // in the third case, nothing.
    if (page3 == Page3::FolderThenRemoved) QVERIFY(QDir().rmdir(name));
    if (page3 == Page3::CreatedThenDeleted) QVERIFY(QFile::remove(name));
    // Start-up's message is dropped, so that the list compared later holds the click's message
    // alone.
    w.services.messages.clear();

    w.click(u"Option3"_s);
    const QString hint =
        u"Start-up could not create this file, for the reason given when the program started. "
        "Once that is mended, start the program again: start-up then creates the file."_s;
    QString expected = about(3, "cannot be read: ") + reason;
    if (restartCreates) expected += u"\n\n"_s + hint;
    // Compared as a whole, so a hint that appears where it should not fails as surely as one that
    // is missing. The last sentence tells the user that the click changed nothing in the boxes.
    QCOMPARE(w.services.messages, QStringList{expected + u"\n\nThe boxes still show page 1."_s});
    QCOMPARE(w.optionsOn(), QList<int>{1});
    // True as said: start-up, run again, creates the page.
    PageStore().ensurePageFiles();
    // Both sides are true for the two cases with nothing at the name, and both false where the
    // folder still stands.
    QCOMPARE(readBytes(name) == crlf(18), page3 != Page3::FolderStill);
}

void TestWindowController::unreadablePage1AtStartUp_data() {
    QTest::addColumn<Breakage>("breakage");
    QTest::addColumn<QString>("reason");
    QTest::newRow("file of 12 lines") << Breakage::ShortFile << QStringLiteral("12 lines");
    QTest::newRow("memo line over the line limit")
        << Breakage::LongMemoLine
        << QStringLiteral(
               "holds 1001 characters in its line 2 (line 16 of the file), and a memo "
               "line holds at most 1000");
    // The start-up pass and both readings of page 1 fail here; still one message.
    QTest::newRow("folder") << Breakage::Folder
                            << QStringLiteral("pvx1.txt is a folder, not a file");
}

void TestWindowController::unreadablePage1AtStartUp() {
    QFETCH(Breakage, breakage);
    QFETCH(QString, reason);
    // Broken before start-up, which does not fill a file that holds something, so page 1 is still
    // unreadable when it is to be shown.
    breakPage(1, breakage);
    writeBytes(QStringLiteral("pvx2.txt"), taggedPage(2));
    // Kept to show, at both later checks, that neither a store nor a choice of page wrote over the
    // broken page.
    const QByteArray page1 = folderState().value(QStringLiteral("pvx1.txt"));

    Window& w = startWindow();
    QCOMPARE(w.services.messages.size(), 1);
    QVERIFY2(w.services.messages.first().contains(QStringLiteral("Page 1 (pvx1.txt)")),
             qPrintable(w.services.messages.first()));
    QVERIFY2(w.services.messages.first().contains(reason), qPrintable(w.services.messages.first()));
    QCOMPARE(w.services.messages.first().count(QStringLiteral("cannot be read")), 1);
    QCOMPARE(w.boxes(), emptyBoxes());
    // No option is on, so the empty boxes cannot be taken for page 1, and a store has no page to
    // write to.
    QCOMPARE(w.optionsOn(), QList<int>{});

    w.setBox(1, QStringLiteral("typed with no page"));
    // The second message. Without it the user might believe that the text was stored.
    w.click(QStringLiteral("Command16"));
    QCOMPARE(w.services.messages.size(), 2);
    QVERIFY(w.services.messages.last().contains(QStringLiteral("No page is selected")));
    QCOMPARE(folderState().value(QStringLiteral("pvx1.txt")), page1);

    w.services.discard = true;  // the typed text belongs to no page; asked about below
    w.click(QStringLiteral("Option2"));
    // Text that belongs to no page cannot be stored, so the question is whether to discard it, not
    // whether to store it.
    QCOMPARE(w.services.discardQuestions.size(), 1);
    QCOMPARE(w.box(1), QStringLiteral("p2 line 1"));
    QCOMPARE(w.optionsOn(), QList<int>{2});
    w.click(QStringLiteral("Option1"));  // still unreadable: page 2 stays
    // Start-up, the store without a page, and now page 1 again: three messages in all. The click
    // on Option1 is taken back to page 2.
    QCOMPARE(w.services.messages.size(), 3);
    QCOMPARE(w.optionsOn(), QList<int>{2});
    QCOMPARE(w.box(1), QStringLiteral("p2 line 1"));
    QCOMPARE(folderState().value(QStringLiteral("pvx1.txt")), page1);
}

void TestWindowController::storeWithNoPageSelectedWritesNothing() {
    Window window;  // never started: no option button is on
    // No start-up has run in this folder, so every page is noted as absent, and a store that
    // created a file would show.
    const auto files = folderState();
    QVERIFY(!window.controller.saveCurrentPage());
    QCOMPARE(window.services.messages.size(), 1);
    QVERIFY(window.services.messages.first().contains(QStringLiteral("No page is selected")));
    QCOMPARE(folderState(), files);
    QVERIFY(window.controller.mayClose());  // nothing to compare with: no question
    QCOMPARE(window.services.questions, QStringList());
}

void TestWindowController::textOfNoPageIsNotDroppedSilently_data() {
    QTest::addColumn<bool>("creatable");  // false: page 1 cannot be created at start-up
    QTest::addColumn<bool>("typed");
    QTest::addColumn<bool>("close");  // false: choose page 2
    QTest::addColumn<bool>("discard");
    // Eight rows: without typed text neither way out asks; with it both ask, and the answer
    // decides. The last two repeat that for a page 1 that cannot even be created.
    QTest::newRow("nothing typed, choose") << true << false << false << false;
    QTest::newRow("nothing typed, close") << true << false << true << false;
    QTest::newRow("choose, cancel") << true << true << false << false;
    QTest::newRow("choose, discard") << true << true << false << true;
    QTest::newRow("close, cancel") << true << true << true << false;
    QTest::newRow("close, discard") << true << true << true << true;
    QTest::newRow("not creatable, choose, cancel") << false << true << false << false;
    QTest::newRow("not creatable, close, discard") << false << true << true << true;
}

void TestWindowController::textOfNoPageIsNotDroppedSilently() {
    QFETCH(bool, creatable);
    QFETCH(bool, typed);
    QFETCH(bool, close);
    QFETCH(bool, discard);
    // Two ways to begin without a page: a file of 12 lines, which exists and cannot be read, or a
    // link whose target folder is missing, so that nothing can be created through it.
    if (creatable)
        breakPage(1, Breakage::ShortFile);
    else  // a link into a folder that does not exist
        QVERIFY(QFile::link(QStringLiteral("no such folder/page.txt"), QStringLiteral("pvx1.txt")));
    writeBytes(QStringLiteral("pvx2.txt"), taggedPage(2));
    Window& w = startWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    QCOMPARE(w.optionsOn(), QList<int>{});
    QCOMPARE(w.services.messages.size(), 1);
    if (typed) {
        // Typed by keys, as a user would; the focus may come a moment after it is asked for, hence
        // the wait.
        QWidget* box = w.control(QStringLiteral("Text3"));
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClicks(box, QStringLiteral("typed with no page"));
    }
    const QStringList boxes = w.boxes();
    // Taken after start-up and compared at the end, since neither way out may write a page.
    const auto files = folderState();
    w.services.discard = discard;

    if (close)
        w.window.close();
    else
        w.click(QStringLiteral("Option2"));

    QCOMPARE(w.services.discardQuestions.size(), typed ? 1 : 0);
    // On the way to page 2 the question names that page. When the window closes there is no page
    // to name.
    if (typed && !close) {
        const QString question = w.services.discardQuestions.first();
        QVERIFY2(question.contains(QStringLiteral("page 2 (pvx2.txt)")), qPrintable(question));
    }
    // Nothing typed means nothing to lose; otherwise the answer decides. For "choose, cancel" this
    // is false, so no option may be on and the typed text must still be there.
    const bool goesOn = !typed || discard;
    if (close) {
        QCOMPARE(w.window.isVisible(), !goesOn);
    } else if (goesOn) {
        QCOMPARE(w.optionsOn(), QList<int>{2});
        QCOMPARE(w.box(1), QStringLiteral("p2 line 1"));
    } else {
        QCOMPARE(w.optionsOn(), QList<int>{});
        QCOMPARE(w.boxes(), boxes);
        QCOMPARE(w.box(3), QStringLiteral("typed with no page"));
    }
    QCOMPARE(folderState(), files);
    QCOMPARE(w.services.questions, QStringList());  // nothing to store it in: no store offered
    // Still the single message of start-up: neither asking nor going on adds one.
    QCOMPARE(w.services.messages.size(), 1);
}

void TestWindowController::unmappableCharacterIsNotStored_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("where");
    // Box, character and the place the message has to name. Text12 is called row 11, as the window
    // shows it, and the memo goes by its own name. The emoji takes two UTF-16 units, so the
    // message must not split it.
    QTest::newRow("Hangul in Text3") << 3 << QStringLiteral("한") << u"row 3 "_s;
    QTest::newRow("emoji in Text12") << 12 << QStringLiteral("😀") << u"row 11 "_s;
    QTest::newRow("emoji in the memo") << 11 << QStringLiteral("😀") << u"the memo "_s;
}

void TestWindowController::unmappableCharacterIsNotStored() {
    QFETCH(int, field);
    QFETCH(QString, character);
    QFETCH(QString, where);
    writeBytes(QStringLiteral("pvx4.txt"), taggedPage(4));
    Window& w = startWindow();
    w.click(QStringLiteral("Option4"));
    // Characters that can be stored stand on both sides, so nothing but the one in the middle can
    // be the cause.
    w.setBox(field, QStringLiteral("ok ") + character + QStringLiteral(" ok"));
    const QStringList boxes = w.boxes();
    const auto files = folderState();

    w.click(QStringLiteral("Command16"));
    QCOMPARE(w.services.messages.size(), 1);
    const QString message = w.services.messages.first();
    QVERIFY2(message.contains(QStringLiteral("pvx4.txt")), qPrintable(message));
    QVERIFY2(message.contains(where), qPrintable(message));
    QVERIFY2(message.contains(character), qPrintable(message));
    // The whole store is refused. A page written without the character, or with another in its
    // place, would be a difference here.
    QCOMPARE(folderState(), files);
    QCOMPARE(w.boxes(), boxes);
    QCOMPARE(w.optionsOn(), QList<int>{4});

    // The edit is still unstored, so closing asks.
    QVERIFY(!w.controller.mayClose());
    QCOMPARE(w.services.questions.size(), 1);
}

void TestWindowController::failedStoreLeavesFolderAsItWas() {
    Window& w = startWindow();
    w.click(QStringLiteral("Option5"));
    w.setBox(1, QStringLiteral("cannot go anywhere"));
    // Page 5 was read while it was a file, so the store finds a folder where it expects to write.
    QVERIFY(QFile::remove(QStringLiteral("pvx5.txt")));
    QVERIFY(QDir().mkdir(QStringLiteral("pvx5.txt")));
    const auto files = folderState();

    w.click(QStringLiteral("Command16"));
    QCOMPARE(w.services.messages.size(), 1);
    QVERIFY2(w.services.messages.first().contains(QStringLiteral("Page 5 (pvx5.txt)")),
             qPrintable(w.services.messages.first()));
    QCOMPARE(folderState(), files);
    // The snapshot notes a folder without looking inside, so this adds that nothing was put into
    // it.
    QVERIFY(QDir(QStringLiteral("pvx5.txt")).isEmpty());
    QCOMPARE(w.box(1), QStringLiteral("cannot go anywhere"));
}

void TestWindowController::storeOverAChangedFileAsks_data() {
    QTest::addColumn<OutsideChange>("change");
    QTest::addColumn<bool>("overwrite");
    // Three kinds of change, each with both answers: six rows.
    for (const bool overwrite : {false, true}) {
        const char* answer = overwrite ? "overwrite" : "cancel";
        QTest::addRow("another window stored, %s", answer)
            << OutsideChange::OtherWindow << overwrite;
        QTest::addRow("rewritten from outside, %s", answer)
            << OutsideChange::Rewritten << overwrite;
        QTest::addRow("deleted, %s", answer) << OutsideChange::Deleted << overwrite;
    }
}

void TestWindowController::storeOverAChangedFileAsks() {
    QFETCH(OutsideChange, change);
    QFETCH(bool, overwrite);
    writeBytes(QStringLiteral("pvx3.txt"), taggedPage(3));
    // Two windows on one folder, as two starts of the program would be; B is the one watched.
    Window& b = startWindow();
    // Window a is a local with a store of its own, while b is the test's window_. Both must have
    // read page 3 before the change, so that each holds the file as it was.
    Window a;
    a.window.show();
    for (Window* w : {&a, &b}) {
        w->click(QStringLiteral("Option3"));
        QCOMPARE(w->box(1), QStringLiteral("p3 line 1"));
    }

    QByteArray outside = taggedPage(3);
    switch (change) {
        case OutsideChange::OtherWindow:
            a.setBox(1, QStringLiteral("from A"));
            a.click(QStringLiteral("Command16"));
            outside.replace("p3 line 1\r\n", "from A\r\n");
            break;
        case OutsideChange::Rewritten:
            // The same size as before, so only the bytes tell.
            outside.replace("p3 line 1\r\n", "p3 LINE 1\r\n");
            writeBytes(QStringLiteral("pvx3.txt"), outside);
            break;
        case OutsideChange::Deleted:
            QVERIFY(QFile::remove(QStringLiteral("pvx3.txt")));
            outside = "<absent>";
            break;
    }
    QCOMPARE(folderState().value(QStringLiteral("pvx3.txt")), outside);
    // A wrote over the file it had read itself, so it had no reason to ask.
    QCOMPARE(a.services.overwriteQuestions, QStringList());

    // In row 2, where the outside changes do not reach. The file after the store thus tells whose
    // version of row 1 was written.
    b.setBox(2, QStringLiteral("from B"));
    const QStringList boxes = b.boxes();
    b.services.overwrite = overwrite;
    b.click(QStringLiteral("Command16"));

    QCOMPARE(b.services.overwriteQuestions.size(), 1);
    const QString question = b.services.overwriteQuestions.first();
    const QString reason =
        change == OutsideChange::Deleted ? QStringLiteral("deleted") : QStringLiteral("changed");
    // The question has to give the page, the folder, what happened to the file, and the way to see
    // the newer text.
    for (const QString& part :
         {QStringLiteral("Page 3 (pvx3.txt)"), QDir::toNativeSeparators(QDir::currentPath()),
          reason, QStringLiteral("choosing page 3 again")})
        QVERIFY2(question.contains(part), qPrintable(question));
    QCOMPARE(b.services.messages, QStringList());
    QCOMPARE(b.boxes(), boxes);
    QCOMPARE(b.optionsOn(), QList<int>{3});

    // Built on the page as B read it, not on the changed one: overwriting writes B's boxes, and
    // A's row 1 is lost with it.
    QByteArray fromB = taggedPage(3);
    fromB.replace("p3 line 2\r\n", "from B\r\n");
    if (!overwrite) {
        QCOMPARE(folderState().value(QStringLiteral("pvx3.txt")), outside);
        // Still unstored: closing asks.
        QVERIFY(!b.controller.mayClose());
        QCOMPARE(b.services.questions.size(), 1);
        return;
    }
    QCOMPARE(readBytes(QStringLiteral("pvx3.txt")), fromB);
    // B now knows the file it wrote: its next store asks nothing, while A, whose page is now
    // older than the file, is asked.
    b.setBox(4, QStringLiteral("again from B"));
    // The count stays at 1, so after an overwrite B compares with what it wrote and no longer with
    // what it first read.
    b.click(QStringLiteral("Command16"));
    QCOMPARE(b.services.overwriteQuestions.size(), 1);
    fromB.replace("p3 line 4\r\n", "again from B\r\n");
    QCOMPARE(readBytes(QStringLiteral("pvx3.txt")), fromB);
    // A still holds the page from before B's stores. The file must remain B's, so this relies on
    // A's preset answer being a refusal.
    a.click(QStringLiteral("Command16"));
    QCOMPARE(a.services.overwriteQuestions.size(), 1);
    QCOMPARE(readBytes(QStringLiteral("pvx3.txt")), fromB);
}

void TestWindowController::closing_data() {
    QTest::addColumn<bool>("edit");
    QTest::addColumn<WindowServices::CloseChoice>("answer");
    QTest::addColumn<bool>("storeFails");
    QTest::addColumn<ChangedSince>("changedSince");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("stored");
    using C = WindowServices::CloseChoice;
    const ChangedSince no = ChangedSince::NotChanged;
    // The columns are: edit, answer, storeFails, changedSince, then asked, closes, stored. Without
    // an edit the answer Cancel must never come into play, so the window closes all the same.
    QTest::newRow("no edits") << false << C::Cancel << false << no << false << true << false;
    QTest::newRow("store") << true << C::Store << false << no << true << true << true;
    QTest::newRow("discard") << true << C::Discard << false << no << true << true << false;
    QTest::newRow("cancel") << true << C::Cancel << false << no << true << false << false;
    // Store was chosen but cannot be done, so the window has to stay open; closing it would lose
    // the edit.
    QTest::newRow("store fails") << true << C::Store << true << no << true << false << false;
    QTest::newRow("store, file changed, overwrite")
        << true << C::Store << false << ChangedSince::Overwrite << true << true << true;
    // The close question is answered with Store and the overwrite question after it with Cancel,
    // and that second answer keeps the window open.
    QTest::newRow("store, file changed, cancel")
        << true << C::Store << false << ChangedSince::Cancel << true << false << false;
}

void TestWindowController::closing() {
    QFETCH(bool, edit);
    QFETCH(WindowServices::CloseChoice, answer);
    QFETCH(bool, storeFails);
    QFETCH(ChangedSince, changedSince);
    QFETCH(bool, asked);
    QFETCH(bool, closes);
    QFETCH(bool, stored);
    // A page the boxes show exactly as read: untouched, it must not count as edited.
    writeBytes(QStringLiteral("pvx2.txt"),
               lines({" lead", "trail ", "\x93\xfa\x96\x7b\x8c\xea", "tab\there", "", "", "", "",
                      "", "", "", "", "", "last line", "memo", "", "after an empty line"}));
    // Blanks at the ends, a tab, Japanese text and an empty line within the memo all have to come
    // through reading unchanged. A difference would count as an edit and make the "no edits" row
    // ask.
    Window& w = startWindow();
    w.click(QStringLiteral("Option2"));
    QCOMPARE(w.box(11), QStringLiteral("memo\r\n\r\nafter an empty line"));
    w.services.answer = answer;
    if (edit) w.setBox(7, QStringLiteral("edited"));
    if (storeFails) {
        // Page 2 is shown already, so what fails is the store and not the reading.
        QVERIFY(QFile::remove(QStringLiteral("pvx2.txt")));
        QVERIFY(QDir().mkdir(QStringLiteral("pvx2.txt")));
    }
    const bool changed = changedSince != ChangedSince::NotChanged;
    if (changed) {
        // Another content than the page read, which leads to the overwrite question.
        writeBytes(QStringLiteral("pvx2.txt"), taggedPage(2));
        w.services.overwrite = changedSince == ChangedSince::Overwrite;
    }
    // Taken after the changes from outside, so in the rows that store nothing it shows that
    // closing itself wrote nothing.
    const auto files = folderState();

    QCOMPARE(w.controller.mayClose(), closes);
    QCOMPARE(w.services.questions.size(), asked ? 1 : 0);
    QCOMPARE(w.services.overwriteQuestions.size(), changed ? 1 : 0);
    if (asked) QVERIFY(w.services.questions.first().contains(QStringLiteral("pvx2.txt")));
    QCOMPARE(w.services.messages.size(), storeFails ? 1 : 0);
    if (stored)
        QVERIFY(readBytes(QStringLiteral("pvx2.txt")).contains("\r\nedited\r\n"));
    else
        QCOMPARE(folderState(), files);
}

void TestWindowController::closingTheRealWindowCanBeCancelled() {
    Window& w = startWindow();
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));

    // Stored edits are no longer unsaved: no question.
    w.setBox(2, QStringLiteral("stored"));
    w.click(QStringLiteral("Command16"));
    // Box 2 is stored and box 3 is not, so the single question that follows is due to box 3 alone.
    w.setBox(3, QStringLiteral("not stored"));
    w.services.answer = WindowServices::CloseChoice::Cancel;
    w.window.close();
    QCOMPARE(w.services.questions.size(), 1);
    QVERIFY(w.window.isVisible());

    w.setBox(3, QString());  // back to what was stored
    w.window.close();
    // Still the one from before: the boxes are compared with what was stored, so an edit that is
    // taken back no longer counts.
    QCOMPARE(w.services.questions.size(), 1);
    QTRY_VERIFY(!w.window.isVisible());
}

void TestWindowController::closeWhileTheQuestionIsUpAsksNothingMore() {
    Window& w = startWindow();
    w.setBox(2, QStringLiteral("not stored"));
    // A signal's close or the end of the session while the question is up.
    QList<bool> nested;
    // Runs while the question is being asked. Both calls have to return false, so nothing ends
    // underneath the open question, and neither may ask a second one.
    w.services.whileAsking = [&] {
        nested << w.controller.mayClose() << w.controller.sessionEnding();
    };
    w.services.answer = WindowServices::CloseChoice::Discard;
    // The first close goes on with its own answer after the nested calls were turned away.
    QVERIFY(w.window.close());
    QCOMPARE(nested, (QList<bool>{false, false}));
    QCOMPARE(w.services.questions.size(), 1);
    QVERIFY(!w.window.isVisible());
}

void TestWindowController::sessionEnd_data() {
    QTest::addColumn<bool>("edit");
    QTest::addColumn<WindowServices::CloseChoice>("answer");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("stored");
    using C = WindowServices::CloseChoice;
    QTest::newRow("no edits") << false << C::Cancel << true << false;
    QTest::newRow("store") << true << C::Store << true << true;
    QTest::newRow("discard") << true << C::Discard << true << false;
    // Cancel is the one answer that stops the session; storing and discarding both let it end.
    QTest::newRow("cancel") << true << C::Cancel << false << false;
}

void TestWindowController::sessionEnd() {
    QFETCH(bool, edit);
    QFETCH(WindowServices::CloseChoice, answer);
    QFETCH(bool, ends);
    QFETCH(bool, stored);
    Window& w = startWindow();
    if (edit) w.setBox(4, QStringLiteral("edited"));
    w.services.answer = answer;
    const auto files = folderState();

    // The return value says whether the session may end, and at most one question leads to it.
    QCOMPARE(w.controller.sessionEnding(), ends);
    QCOMPARE(w.services.questions.size(), edit ? 1 : 0);
    // The question says that the session ends, not that the user closed the window.
#ifdef Q_OS_WIN
    const QString ending = QStringLiteral("Windows is ending the session");
#else
    const QString ending = QStringLiteral("The desktop session is ending");
#endif
    if (edit)
        QVERIFY2(w.services.questions.first().startsWith(ending),
                 qPrintable(w.services.questions.first()));
    if (stored)
        QCOMPARE(readBytes(QStringLiteral("pvx1.txt")), crlf(3) + "edited\r\n" + crlf(11));
    else
        QCOMPARE(folderState(), files);

    // The session then closes the window: what the user let go of is not asked about again;
    // after a cancel the edits are still unstored, so a close asks.
    w.services.answer = WindowServices::CloseChoice::Cancel;
    // With Cancel preset, the window can close only if nothing is asked. After a discard the boxes
    // still differ from the file, so the permission given a moment ago has to hold.
    QCOMPARE(w.window.close(), ends);
    // Without an edit 0; with one 1, the session's own question; 2 after a cancel, since closing
    // then asks anew.
    QCOMPARE(w.services.questions.size(), edit ? (ends ? 1 : 2) : 0);
    if (edit && !ends)
        QVERIFY(w.services.questions.last().endsWith(QStringLiteral("Store them before closing?")));
    if (!ends) return;
    // Should the shutdown not happen after all, a later edit is asked about as ever.
    w.window.show();
    // The edit in another box ends the permission. The count then grows by one, from 1 to 2 or
    // from 0 to 1.
    w.setBox(5, QStringLiteral("later"));
    QVERIFY(!w.window.close());
    QCOMPARE(w.services.questions.size(), edit ? 2 : 1);
}

void TestWindowController::draftWhileTheSessionAsks_data() {
    QTest::addColumn<WindowServices::CloseChoice>("answer");
    QTest::addColumn<bool>("draftStays");
    using C = WindowServices::CloseChoice;
    QTest::newRow("store") << C::Store << false;
    QTest::newRow("discard") << C::Discard << false;
    QTest::newRow("cancel") << C::Cancel << true;
}

void TestWindowController::draftWhileTheSessionAsks() {
    QFETCH(WindowServices::CloseChoice, answer);
    QFETCH(bool, draftStays);
    writeBytes(u"pvx2.txt"_s, taggedPage(2));
    Window& w = startWindow();
    w.click(u"Option2"_s);
    w.setBox(4, u"edited"_s);
    // Taken before the session's question; the draft read during it has to match.
    PageRecord boxes = w.controller.collectPage();
    // Should the session end the program while the question is up, the edits are kept.
    std::optional<Draft> whileAsked;
    // Reads the draft folder while the question is still open, the one moment at which a program
    // ended from outside would leave its state behind.
    w.services.whileAsking = [&] { whileAsked = draft(); };
    w.services.answer = answer;

    QCOMPARE(w.controller.sessionEnding(), answer != WindowServices::CloseChoice::Cancel);
    QVERIFY(whileAsked);
    QCOMPARE(whileAsked->page, 2);
    QCOMPARE(whileAsked->record, boxes);
    // Compared as QDir objects, since one folder may be written in more than one way.
    QCOMPARE(QDir(Platform::pathText(whileAsked->folder)), QDir::current());
    // Storing and discarding both settle the edits, so the draft goes. After a cancel they are
    // still open, and it stays.
    QCOMPARE(draft().has_value(), draftStays);
    if (!draftStays) return;

    // Cancelled, the program goes on with the edits; closing it by the user's leave drops the
    // draft, as nothing is lost then.
    w.services.answer = WindowServices::CloseChoice::Discard;
    QVERIFY(w.window.close());
    QCOMPARE(draft(), std::nullopt);
}

void TestWindowController::sessionEndUnaskedKeepsADraft_data() {
    QTest::addColumn<bool>("show");
    QTest::newRow("shown") << true;
    QTest::newRow("discarded") << false;
}

void TestWindowController::sessionEndUnaskedKeepsADraft() {
    QFETCH(bool, show);
    writeBytes(u"pvx2.txt"_s, taggedPage(2));
    {
        // The reference is kept inside this block because startWindow() destroys the window when
        // it is called again below.
        Window& w = startWindow();
        QCOMPARE(w.controller.sessionEnding(), true);  // nothing unstored: nothing kept
        QCOMPARE(draft(), std::nullopt);
        w.click(u"Option2"_s);
        w.setBox(11, u"memo\r\n\r\nnot stored"_s);
        w.setBox(3, QString());
        const auto files = folderState();
        // One millisecond earlier than now, to leave some slack at the lower end of the comparison
        // with the draft's time.
        const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);

        // The session's end without a chance to ask: first the announcement, then the end itself.
        // The draft is the one thing that can still save the edits.
        w.controller.sessionEndingUnasked();
        w.controller.sessionEnds();
        // The session then closes the window: nothing is asked, nothing is stored.
        QVERIFY(w.window.close());
        QCOMPARE(w.services.questions, QStringList());
        QCOMPARE(folderState(), files);
        const auto kept = draft();
        QVERIFY(kept);
        QCOMPARE(kept->page, 2);
        QCOMPARE(kept->record, w.controller.collectPage());
        QVERIFY(kept->time >= before && kept->time <= QDateTime::currentDateTimeUtc());
    }
    // Read before the next start, which may remove the file.
    const PageRecord kept = draft()->record;

    // The next start in the folder offers it.
    Window& again = startWindow([show](Window& w) { w.services.showDraft = show; });
    // Asked once for the one draft, and by its page and folder, so the user knows which edits are
    // meant.
    QCOMPARE(again.services.draftQuestions.size(), 1);
    const QString question = again.services.draftQuestions.first();
    QVERIFY2(question.contains(u"Page 2 (pvx2.txt) in the folder %1"_s.arg(
                 QDir::toNativeSeparators(QDir::currentPath()))),
             qPrintable(question));
    QCOMPARE(readBytes(u"pvx2.txt"_s), taggedPage(2));
    if (!show) {
        // Refusing the draft deletes it, so the following start does not ask again, and start-up
        // carries on with page 1.
        QCOMPARE(draft(), std::nullopt);
        QCOMPARE(again.optionsOn(), QList<int>{1});
        QVERIFY(again.window.close());
        QCOMPARE(again.services.questions, QStringList());
        return;
    }
    // The draft's page is selected in place of page 1, and its record fills every box. Row 1 was
    // never edited and still comes out right, because the draft holds the whole page; the emptied
    // row 3 stays empty.
    QCOMPARE(again.optionsOn(), QList<int>{2});
    QCOMPARE(again.controller.collectPage(), kept);
    QCOMPARE(again.box(1), u"p2 line 1"_s);
    QCOMPARE(again.box(3), QString());
    // They are edits not stored: the close question asks, and Store writes them.
    again.services.answer = WindowServices::CloseChoice::Cancel;
    // Until they are stored, the recovered texts are at risk again, so cancelling leaves a draft
    // in the folder.
    QVERIFY(!again.window.close());
    QCOMPARE(again.services.questions.size(), 1);
    QVERIFY(draft());
    again.services.answer = WindowServices::CloseChoice::Store;
    QVERIFY(again.window.close());
    // The memo comes last in the file, and its inner empty line is kept.
    QVERIFY(readBytes(u"pvx2.txt"_s).endsWith("memo\r\n\r\nnot stored\r\n"));
    QCOMPARE(draft(), std::nullopt);
}

enum class DraftCase { SameAsPage, Damaged, PageUnreadable, AnotherFolder };
Q_DECLARE_METATYPE(DraftCase)

void TestWindowController::draftNotOfferedOrNotShown_data() {
    QTest::addColumn<DraftCase>("kind");
    QTest::newRow("same as the page") << DraftCase::SameAsPage;
    QTest::newRow("damaged") << DraftCase::Damaged;
    QTest::newRow("page unreadable") << DraftCase::PageUnreadable;
    QTest::newRow("another folder") << DraftCase::AnotherFolder;
}

void TestWindowController::draftNotOfferedOrNotShown() {
    QFETCH(DraftCase, kind);
    writeBytes(u"pvx3.txt"_s, taggedPage(3));
    Draft stored{Platform::workingFolder(), 3, QDateTime::currentDateTimeUtc(), {}, {}};
    // Builds by hand the record that reading taggedPage(3) would give: entries 1 to 14 are the
    // rows and 15 is the memo. It has to be the same down to the line break, or the first case
    // would count as changed.
    for (int row = 1; row <= 14; ++row) stored.record.entry(row) = u"p3 line %1"_s.arg(row);
    stored.record.entry(15) = u"p3 memo a\r\np3 memo b"_s;
    Draft draft = stored;
    // One row differs from the page, which makes the draft worth offering in the cases that keep
    // it.
    draft.record.entry(2) = u"not stored"_s;
    switch (kind) {
        case DraftCase::SameAsPage:
            draft = stored;
            break;
        case DraftCase::Damaged:
            break;
        case DraftCase::PageUnreadable:
            QVERIFY(QFile::remove(u"pvx3.txt"_s));
            QVERIFY(QDir().mkdir(u"pvx3.txt"_s));
            break;
        case DraftCase::AnotherFolder:
            draft.folder = Platform::nativePath(QDir::currentPath() + u"/elsewhere"_s);
            break;
    }
    const QString path = leaveBehind(draft);
    // Cut off in the middle, so it is no complete JSON. It has to be written after leaveBehind(),
    // which produces a whole file.
    if (kind == DraftCase::Damaged) writeBytes(path, "{\"page\": 3");

    Window& w = startWindow([](Window& w) { w.services.showDraft = true; });
    // A draft for a page that cannot be read is still offered, and fails only when it is to be
    // shown. The other three are settled without a question.
    const bool asked = kind == DraftCase::PageUnreadable;
    QCOMPARE(w.services.draftQuestions.size(), asked ? 1 : 0);
    // Start-up goes on as ever: page 1 shown, the pages untouched.
    QCOMPARE(w.optionsOn(), QList<int>{1});
    QCOMPARE(w.box(1), QString());
    QCOMPARE(readBytes(u"pvx1.txt"_s), crlf(18));
    const QString messages = w.services.messages.join(u"|"_s);
    switch (kind) {
        case DraftCase::SameAsPage:
            // The page already has these texts, so the file is removed without a word.
            QCOMPARE(messages, QString());
            QVERIFY(!QFile::exists(path));
            break;
        case DraftCase::Damaged:
            QVERIFY2(messages.contains(u"is damaged"_s), qPrintable(messages));
            // Renamed and not deleted: the bytes are still there to be looked at, and the next
            // start no longer meets them under the old name.
            QCOMPARE(readBytes(path + u".damaged"_s), QByteArray("{\"page\": 3"));
            break;
        case DraftCase::PageUnreadable:
            // Kept for a start that can show it.
            QVERIFY2(messages.contains(u"Page 3 (pvx3.txt)"_s), qPrintable(messages));
            QCOMPARE(DraftStore::readFile(path).value(), draft);
            // Closing the window must not take the draft away either, since its edits were never
            // shown or refused.
            QVERIFY(w.window.close());
            QCOMPARE(DraftStore::readFile(path).value(), draft);
            break;
        case DraftCase::AnotherFolder:
            // The folder recorded in the draft decides, so a file for somewhere else is neither
            // offered nor touched nor mentioned.
            QCOMPARE(messages, QString());
            QCOMPARE(DraftStore::readFile(path).value(), draft);
            break;
    }
}

void TestWindowController::draftFromAnotherDayNamesTheDate() {
    Draft kept{Platform::workingFolder(), 1, {}, {}, {}};
    kept.record.entry(1) = u"not stored"_s;
    const QDate yesterday = QDate::currentDate().addDays(-1);
    // Yesterday at 03:12, a time whose hour needs its leading zero.
    kept.time = QDateTime(yesterday, QTime(3, 12));
    leaveBehind(kept);
    Window& w = startWindow();
    QCOMPARE(w.services.draftQuestions.size(), 1);
    // For another day the short date of the locale stands before the time; below, for today, the
    // time stands alone.
    const QString when = QLocale().toString(yesterday, QLocale::ShortFormat) + u" 03:12"_s;
    QVERIFY2(w.services.draftQuestions.first().contains(u"at %1. Show them?"_s.arg(when)),
             qPrintable(w.services.draftQuestions.first()));

    kept.time = QDateTime(QDate::currentDate(), QTime(0, 5));
    // The first draft was not accepted and is gone, so this start finds the one new file and asks
    // once.
    leaveBehind(kept);
    Window& today = startWindow();
    QCOMPARE(today.services.draftQuestions.size(), 1);
    QVERIFY2(today.services.draftQuestions.first().contains(u"at 00:05. Show them?"_s),
             qPrintable(today.services.draftQuestions.first()));
}

void TestWindowController::endBlockReasonFollowsUnstoredEdits() {
    writeBytes(u"pvx2.txt"_s, taggedPage(2));
    Window& w = startWindow();
    // Each change of the reason adds an entry: a sentence when edits appear, an empty string when
    // there are none left. The counts below follow from that.
    QStringList& reasons = w.services.endBlockReasons;
    QCOMPARE(reasons, QStringList());
    const QString page1 = u"Page 1 has changes that are not stored"_s;

    // Typed, and typed on: told once; typed back to what is stored: taken back.
    QWidget* box = w.control(u"Text2"_s);
    box->setFocus();
    QTest::keyClicks(box, u"ab"_s);
    QCOMPARE(reasons, QStringList{page1});
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Backspace);
    // After the first Backspace the box still holds "a", so the reason stands; after the second it
    // is as stored, and the reason is withdrawn.
    QCOMPARE(reasons, (QStringList{page1, QString()}));

    // A double-click that empties a box, then 記憶.
    w.click(u"Option2"_s);
    // Showing a page without edits adds no entry.
    QCOMPARE(reasons.size(), 2);
    w.doubleClick(12);
    QCOMPARE(reasons.last(), u"Page 2 has changes that are not stored"_s);
    w.click(u"Command16"_s);
    // The fourth entry: the edit on page 2 was the third, and storing takes it back.
    QCOMPARE(reasons.last(), QString());

    // Another page shown over edits, not stored when asked, drops them.
    w.setBox(11, u"memo"_s);
    QCOMPARE(reasons.size(), 5);
    w.services.answer = WindowServices::CloseChoice::Discard;
    w.click(u"Option3"_s);
    QCOMPARE(reasons.size(), 6);
    // The fifth entry came with the memo's edit and this sixth one withdraws it, because page 3 is
    // shown without edits.
    QCOMPARE(reasons.last(), QString());
}

void TestWindowController::longMemoTypedBackIsComparedAMomentLater() {
    // Longer than the limit up to which a memo is compared at once, so the comparison is put off
    // here.
    const QString memo = longMemo(WindowController::kMemoCompareNow + 10'500);
    writeBytes(u"pvx1.txt"_s, crlf(14) + memo.toLatin1() + "\r\n");
    Window& w = startWindow();
    QCOMPARE(w.box(11), memo);
    QStringList& reasons = w.services.endBlockReasons;
    auto* box = qobject_cast<QPlainTextEdit*>(w.control(u"Text11"_s));
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    // One character more than stored: the length alone shows the change, so the reason is there
    // straight away.
    QTest::keyClicks(box, u"x"_s);
    QCOMPARE(reasons, QStringList{u"Page 1 has changes that are not stored"_s});
    // Back to the length stored: changed until compared, a moment later.
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(reasons.size(), 1);
    // Waits for the delayed comparison, which finds the text equal and withdraws the reason.
    QTRY_COMPARE(reasons.size(), 2);
    QCOMPARE(reasons.last(), QString());
    // The same length with another letter stays a change.
    QTest::keyClick(box, Qt::Key_Backspace);
    // The last letter gives way to a y, so the length is as stored and only a comparison of the
    // text can tell the difference.
    QTest::keyClicks(box, u"y"_s);
    // Waits until nothing is left to be done later. Both the reason and the draft can then be
    // checked as final.
    QTRY_VERIFY(!w.controller.keepPending());
    QCOMPARE(reasons.last(), u"Page 1 has changes that are not stored"_s);
    QVERIFY(draft());
    QVERIFY(draft()->record.entry(15).endsWith(u'y'));
}

void TestWindowController::startUpReadsPage1OnceThenOffers() {
    Window& first = startWindow();
    // The page files made, page 1 read: once each.
    QCOMPARE(first.services.busyCursor.size(), 2);
    QCOMPARE(first.optionsOn(), QList<int>{1});

    Draft kept{Platform::workingFolder(), 1, QDateTime::currentDateTimeUtc(), {}, {}};
    kept.record.entry(1) = u"not stored"_s;
    leaveBehind(kept);
    // This draft is for page 1, the page that start-up shows anyway, so its text must replace what
    // was read.
    Window& w = startWindow([](Window& w) { w.services.showDraft = true; });
    // Asked over the window, once it is shown.
    QCOMPARE(w.services.windowShownWhenOffered, QList<bool>{true});
    QCOMPARE(w.box(1), u"not stored"_s);
}

void TestWindowController::recoveryKeptWhileTyping() {
    Window& w = startWindow();
    QVERIFY(!w.controller.keepPending());
    QWidget* box = w.control(u"Text2"_s);
    box->setFocus();
    // Both checks below depend on following at once. After these keys a draft is due, but none is
    // written yet.
    QTest::keyClicks(box, u"ab"_s);
    // Not with the keys: a moment after them.
    QVERIFY(w.controller.keepPending());
    QCOMPARE(draft(), std::nullopt);
    QTRY_VERIFY(draft());
    QCOMPARE(draft()->page, 1);
    QCOMPARE(draft()->record, w.controller.collectPage());
    // The page file as it was shown.
    QVERIFY(draft()->stamp && draft()->stamp->exists);
    // Start-up gave page 1 its 18 line ends of two bytes each, 36 bytes.
    QCOMPARE(draft()->stamp->size, 18 * 2);
    QVERIFY(!w.controller.keepPending());

    QTest::keyClicks(box, u"cd"_s);
    // More typing replaces the text kept before; draft() would end the run if a second file had
    // appeared.
    QTRY_COMPARE(draft()->record.entry(2), u"abcd"_s);
    // Stored, the file goes.
    w.click(u"Command16"_s);
    // Storing removes the draft at once and also calls off a write that is still due, which would
    // otherwise bring the file back.
    QCOMPARE(draft(), std::nullopt);
    QVERIFY(!w.controller.keepPending());

    // Typed back to what is stored, it goes too.
    QTest::keyClicks(box, u"e"_s);
    QTRY_VERIFY(draft());
    // Here the text is again what was stored a moment ago, "abcd", not what the page held at the
    // start.
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(draft(), std::nullopt);
    QVERIFY(!w.controller.keepPending());
}

void TestWindowController::twoWindowsOnOneFolder() {
    const Platform::NativePath here = Platform::workingFolder();
    {
        // Both live in this block and are never closed, so at its end they are simply gone, as
        // programs that ended without asking would be.
        Window a{drafts()};
        Window b{drafts()};
        a.window.show();
        b.window.show();
        a.setBox(1, u"from a"_s);
        b.setBox(2, u"from b"_s);
        // Writes the draft at once, so the test need not wait for the delay after typing.
        a.controller.keepNow();
        b.controller.keepNow();
        QCOMPARE(drafts().filesFor(here).size(), 2);
        // A store in one window leaves the other's file.
        a.click(u"Command16"_s);
        // draft() ends the run if there are two files, so this shows both that a's has gone and
        // that b's is untouched.
        QCOMPARE(draft()->record.entry(2), u"from b"_s);
        // Nor does one start offer a file of a window still running.
        Window c{drafts()};
        c.window.show();
        QCOMPARE(c.services.draftQuestions, QStringList());
        // Both end with edits not stored.
        a.setBox(3, u"later in a"_s);
        a.controller.keepNow();
    }
    QCOMPARE(drafts().filesFor(here).size(), 2);
    // Both are offered in turn.
    Window& next = startWindow();
    // The owners have ended, so both files are now offered. The preset answer refuses them, which
    // is why none is left.
    QCOMPARE(next.services.draftQuestions.size(), 2);
    QCOMPARE(drafts().filesFor(here), QStringList());
}

void TestWindowController::recoveryOverAChangedPageFile() {
    writeBytes(u"pvx2.txt"_s, taggedPage(2));
    {
        Window& w = startWindow();
        w.click(u"Option2"_s);
        w.setBox(1, u"mine"_s);
        // Written while page 2 was as tagged, so the draft remembers the file in that state.
        w.controller.keepNow();
    }
    // An editor changes the page file before the next start.
    QByteArray theirs = taggedPage(2);
    theirs.replace("p2 line 3", "the editor's");
    // Written while the first window still exists; it ends when startWindow() is called below, and
    // its draft stays behind.
    writeBytes(u"pvx2.txt"_s, theirs);

    Window& w = startWindow([](Window& w) { w.services.showDraft = true; });
    QCOMPARE(w.services.draftQuestions.size(), 1);
    QVERIFY2(w.services.draftQuestions.first().contains(
                 u"The page file has changed since they were kept"_s),
             qPrintable(w.services.draftQuestions.first()));
    QCOMPARE(w.optionsOn(), QList<int>{2});
    QCOMPARE(w.box(1), u"mine"_s);
    // The draft's own copy of row 3, not the editor's text: the recovered page is shown as it was
    // kept, which is why storing it would undo the editor's work.
    QCOMPARE(w.box(3), u"p2 line 3"_s);
    // 記憶 asks before the editor's text is overwritten.
    w.services.overwrite = false;
    // The recovered page remembers the file as it was when the draft was kept, so this store finds
    // it changed. With the answer no, the editor's text stays.
    w.click(u"Command16"_s);
    QCOMPARE(w.services.overwriteQuestions.size(), 1);
    QCOMPARE(readBytes(u"pvx2.txt"_s), theirs);

    // Unchanged since, nothing of it is said.
    writeBytes(u"pvx3.txt"_s, taggedPage(3));
    // The recovered texts were not stored, so leaving page 2 asks. Letting them go also leaves a
    // single draft for the next start, the one of page 3.
    w.services.answer = WindowServices::CloseChoice::Discard;
    w.click(u"Option3"_s);
    w.setBox(1, u"mine on 3"_s);
    w.controller.keepNow();
    Window& again = startWindow();
    QCOMPARE(again.services.draftQuestions.size(), 1);
    QVERIFY(!again.services.draftQuestions.first().contains(u"changed since"_s));
}

void TestWindowController::unusableRecoveryFolderIsSaidOnce() {
    const QString file = drafts_->path() + u"/in the folder's place"_s;
    writeBytes(file, "a file");
    // Uses a store of its own and not drafts(), because its path has to lead to a file.
    Window w{DraftStore(file)};
    w.window.show();
    const QString said =
        u"Unstored changes cannot be kept for the next start: %1 is a file, "
        "where a folder is needed."_s.arg(QDir::toNativeSeparators(file));
    QCOMPARE(w.services.messages.size(), 1);
    QVERIFY2(w.services.messages.first().startsWith(said), qPrintable(w.services.messages.first()));
    // The program works on, without a word more.
    w.setBox(1, u"typed"_s);
    // The attempt comes due and is over although nothing could be written; it must not stay
    // pending.
    QTRY_VERIFY(!w.controller.keepPending());
    // A second attempt, made directly. It fails like the first and must be just as silent.
    w.controller.keepNow();
    w.click(u"Command16"_s);
    QCOMPARE(w.services.messages.size(), 1);
    QVERIFY(readBytes(u"pvx1.txt"_s).startsWith("typed\r\n"));
    // The file in the way was neither replaced nor changed.
    QCOMPARE(readBytes(file), QByteArray("a file"));
}

void TestWindowController::realMessageBoxIsShownAndProgramGoesOn() {
    RealWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // Start-up has selected page 1. With every option off, the store has no page to go to and has
    // to show its message.
    w.services.turnAllPagesOff();
    const auto files = folderState();

    // The box runs its own event loop, so it is looked for and closed from inside that loop.
    const auto seen = answerNextBox(QMessageBox::Ok);
    QVERIFY(!w.controller.saveCurrentPage());
    QCOMPARE(seen->title, QStringLiteral("Vantrelix"));
    QVERIFY2(seen->text.contains(QStringLiteral("No page is selected")), qPrintable(seen->text));
    QCOMPARE(folderState(), files);
    QVERIFY(w.window.isVisible());
}

void TestWindowController::realCloseQuestion() {
    RealWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.services.setRowText(6, QStringLiteral("unsaved"));

    // The question runs in its own event loop, answered from inside it.
    const auto cancelled = answerNextBox(QMessageBox::Cancel);
    // Returns after the answer, so the window's state can be checked on the next lines.
    w.window.close();
    QVERIFY2(cancelled->text.contains(QStringLiteral("pvx1.txt")), qPrintable(cancelled->text));
    QVERIFY(w.window.isVisible());
    // Still the 18 line ends from start-up: nothing was stored.
    QCOMPARE(readBytes(QStringLiteral("pvx1.txt")), crlf(18));

    // The edit is still there after the cancel, so the second close asks again; Save stores it and
    // lets the window go.
    const auto stored = answerNextBox(QMessageBox::Save);
    w.window.close();
    QVERIFY(!stored->text.isEmpty());
    QTRY_VERIFY(!w.window.isVisible());
    // Row 6: five empty lines, the text and nine line ends, 15 in all.
    QCOMPARE(readBytes(QStringLiteral("pvx1.txt")), crlf(5) + "unsaved\r\n" + crlf(9));
}

void TestWindowController::closeQuestionInAGoneFolder() {
#ifdef Q_OS_LINUX
    // The process keeps the deleted folder as its working folder, as after `rm -r` in a shell.
    QVERIFY(QDir().mkdir(u"work"_s));
    QVERIFY(QDir::setCurrent(u"work"_s));
    // Noted now, since the path can no longer be relied on once the folder is deleted.
    const QString folder = QDir::currentPath();
    RealWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // Typed before the folder goes, so there are edits that can no longer be stored.
    w.services.setRowText(6, u"unsaved"_s);
    QVERIFY(QDir(folder).removeRecursively());

    // The full text, as the usual offer to store would mislead here: it names the folder, says
    // that closing loses the edits and points to the Copy buttons as the way to save them.
    const QString question =
        u"The boxes hold changes that are not stored in page 1 (pvx1.txt), and they cannot be "
        "stored: the folder %1 no longer exists (it was deleted or moved while the program ran). "
        "Closing the window throws them away.\n\nDiscard the changes? To keep them, cancel and "
        "copy what you need elsewhere with the Copy buttons."_s.arg(folder);
    const auto cancelled = answerNextBox(QMessageBox::Cancel);
    w.window.close();
    QCOMPARE(cancelled->text, question);
    // No Store, which could only fail; the order of the buttons is the style's.
    QCOMPARE(cancelled->standardButtons.size(), 2);
    QVERIFY(cancelled->standardButtons.contains(QMessageBox::Discard));
    QVERIFY(cancelled->standardButtons.contains(QMessageBox::Cancel));
    // Enter must not throw the edits away, so Cancel has to be the default.
    QCOMPARE(cancelled->defaultButton, cancelled->textOf(QMessageBox::Cancel));
    QVERIFY(w.window.isVisible());

    const auto discarded = answerNextBox(QMessageBox::Discard);
    w.window.close();
    QCOMPARE(discarded->text, question);
    QTRY_VERIFY(!w.window.isVisible());
    // The program did not make the folder anew while closing.
    QVERIFY(!QFileInfo::exists(folder));
#else
    QSKIP("Windows keeps the working folder from being deleted");
#endif
}

void TestWindowController::realOverwriteQuestion() {
    RealWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // Started second and stored first, so the page that w read is older than the file from then
    // on.
    Window other;
    other.window.show();
    other.setBox(1, QStringLiteral("from the other window"));
    QVERIFY(other.controller.saveCurrentPage());
    const QByteArray theirs = readBytes(QStringLiteral("pvx1.txt"));
    // In another row than the other window's text, so the file at the end shows that whole pages
    // are written and not single rows.
    w.services.setRowText(2, QStringLiteral("from this window"));

    // The question runs in its own event loop: Escape, then a click on Overwrite.
    const auto escaped = answerNextBox(Qt::Key_Escape);
    QVERIFY(!w.controller.saveCurrentPage());
    QVERIFY2(escaped->text.contains(QStringLiteral("Page 1 (pvx1.txt)")),
             qPrintable(escaped->text));
    // Escape counts as a refusal: the other window's file stands, and the edit waits in its box.
    QCOMPARE(readBytes(QStringLiteral("pvx1.txt")), theirs);
    QCOMPARE(w.services.rowText(2), QStringLiteral("from this window"));

    const auto overwritten = answerNextBox(u"Overwrite"_s);
    QVERIFY(w.controller.saveCurrentPage());
    QVERIFY(!overwritten->text.isEmpty());
    // Row 1 is empty again, as this window never had the other's text. Two lines and 13 line ends
    // make 15.
    QCOMPARE(readBytes(QStringLiteral("pvx1.txt")), "\r\nfrom this window\r\n" + crlf(13));
}

void TestWindowController::waitCursorDuringLoadAndStore() {
    writeBytes(QStringLiteral("pvx2.txt"), taggedPage(2));
    Window& w = startWindow();
    QVERIFY(!w.services.busyCursor.isEmpty());  // start-up's pass and reads
    // No run without the cursor, whatever their number.
    QVERIFY(!w.services.busyCursor.contains(false));
    QVERIFY(!QApplication::overrideCursor());

    // A load: page 2 is put in place just before the work and taken away right after, so the
    // boxes can only show it if the read ran inside, under the cursor.
    w.services.busyCursor.clear();
    w.services.beforeWork = [] { writeBytes(QStringLiteral("pvx2.txt"), taggedPage(4)); };
    w.services.afterWork = [] { writeBytes(QStringLiteral("pvx2.txt"), taggedPage(2)); };
    w.click(QStringLiteral("Option2"));
    QCOMPARE(w.box(1), QStringLiteral("p4 line 1"));
    // A page change is one busy run, and the cursor was up in it.
    QCOMPARE(w.services.busyCursor, QList<bool>{true});
    QVERIFY(!QApplication::overrideCursor());

    // A store: the file is the old one right before the work and the new one right after.
    QByteArray before;
    QByteArray after;
    // A second run in the same store would set both variables again, so they end up with the state
    // around the last run.
    w.services.beforeWork = [&] { before = readBytes(QStringLiteral("pvx2.txt")); };
    w.services.afterWork = [&] { after = readBytes(QStringLiteral("pvx2.txt")); };
    w.services.overwrite = true;  // the page read was swapped away since
    w.services.busyCursor.clear();
    w.setBox(1, QStringLiteral("stored"));
    w.click(QStringLiteral("Command16"));
    QCOMPARE(w.services.overwriteQuestions.size(), 1);
    // The first run finds that the file is not the one read and writes nothing; after the question
    // the second writes. The question itself lies between them, without the wait cursor.
    QCOMPARE(w.services.busyCursor, (QList<bool>{true, true}));  // refused, then overwritten
    QCOMPARE(before, taggedPage(2));
    // Row 1 is the edit. Row 2 comes from the text that was on disk during the read, as the boxes
    // still hold it.
    QVERIFY(after.startsWith("stored\r\np4 line 2\r\n"));
    QVERIFY(!QApplication::overrideCursor());

    // A failed store: its message comes after the cursor is gone.
    QVERIFY(QFile::remove(QStringLiteral("pvx2.txt")));
    QVERIFY(QDir().mkdir(QStringLiteral("pvx2.txt")));
    // The hooks are no longer wanted: afterWork would otherwise try to read a file where there is
    // now a folder.
    w.services.beforeWork = {};
    w.services.afterWork = {};
    w.services.overwrite = false;
    w.click(QStringLiteral("Command16"));
    QCOMPARE(w.services.messages.size(), 1);
    // A message shown under the wait cursor would look as if the program were still busy.
    QVERIFY(!w.services.askedWhileBusy);
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(TestWindowController)
#include "tst_windowcontroller.moc"
