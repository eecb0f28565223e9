// A key typed into the memo of the real window, with the unstored-edit check and the recovery
// file it sets going, against the same key in a plain QPlainTextEdit holding the same text; for a
// page of 10 KB and one whose memo holds 1.5 MB. Each key is followed by a pass of the event loop
// in both, so that the window's timers (the recovery file's write, the memo's late compare) run,
// and are paid for, as they would while the user types. After the timed keys, a few seconds of
// typing at a steady pace count how often the recovery file is written.
#include "BenchPairs.h"
#include "DraftStore.h"
#include "LayoutTable.h"
#include "PageStore.h"
#include "PageWindow.h"
#include "QuietServices.h"
#include "SamplePage.h"
#include "WindowController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Letters, and a new line before the line limit would refuse them.
constexpr int kLineKeys = 60;

void typeKey(QWidget* box, int& count) {
    const bool newLine = ++count % kLineKeys == 0;
    const int key = newLine ? Qt::Key_Return : Qt::Key_X;
    const QString text = newLine ? QStringLiteral("\r") : QStringLiteral("x");
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(box, &press);
    QApplication::sendEvent(box, &release);
    QApplication::processEvents();
}

// The window on a page of its own folder, with recovery files in a folder of their own, and the
// plain widget holding the same memo.
struct Typing {
    explicit Typing(qsizetype pageBytes, qsizetype memoBytes) {
        if (!dir.isValid() || !QDir::setCurrent(dir.path()))
            throw std::runtime_error("no temporary folder");
        PageRecord record = SamplePage::ofSize(pageBytes);
        if (memoBytes > 0)
            record.entry(kMemoEntry) = SamplePage::ofSize(memoBytes).entry(kMemoEntry);
        if (!PageStore().savePage(1, record).ok())
            throw std::runtime_error("cannot write the sample page");
        window = std::make_unique<PageWindow>();
        services = std::make_unique<QuietServices>(*window);
        controller = std::make_unique<WindowController>(
            *services, PageStore(), DraftStore(dir.path() + QStringLiteral("/drafts")));
        controller->wireEvents();
        window->show();
        memo = window->findChild<QPlainTextEdit*>();
        plain.setLineWrapMode(QPlainTextEdit::NoWrap);
        plain.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        plain.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        plain.resize(memo->size());
        plain.setPlainText(services->rowText(kMemoEntry));
        plain.show();
        if (!services->messages.isEmpty())
            throw std::runtime_error(services->messages.join(u'\n').toStdString());
    }

    // The recovery files' folder's one file, by its inode: each write replaces it.
    quint64 recoveryInode() const {
        const QStringList files =
            DraftStore(dir.path() + QStringLiteral("/drafts")).filesFor(Platform::workingFolder());
        if (files.size() != 1) return 0;
        const auto seen = Platform::lookUp(Platform::nativePath(files.first()));
        return seen ? seen.value().inode : 0;
    }

    QTemporaryDir dir;
    std::unique_ptr<PageWindow> window;
    std::unique_ptr<QuietServices> services;
    std::unique_ptr<WindowController> controller;
    QPlainTextEdit* memo = nullptr;
    QPlainTextEdit plain;
    int windowKeys = 0;
    int plainKeys = 0;
};

// Keys at a steady pace for seconds: how many times the file was written, per second.
double writesPerSecond(Typing& t, double seconds) {
    QElapsedTimer clock;
    clock.start();
    int writes = 0;
    quint64 last = t.recoveryInode();
    while (clock.elapsed() < seconds * 1000) {
        typeKey(t.memo, t.windowKeys);
        if (const quint64 now = t.recoveryInode(); now != last && now != 0) {
            ++writes;
            last = now;
        }
        QThread::msleep(30);  // a fast typist: 33 keys a second
    }
    return writes / (clock.elapsed() / 1000.0);
}

void addKey(const std::string& name, qsizetype pageBytes, qsizetype memoBytes) {
    BenchPairs::add(
        "key in the memo/" + name,
        "the same key in a plain QPlainTextEdit holding the same memo, event loop pass and all",
        1.2, [=](benchmark::State& state) -> BenchPairs::Case {
            // Owned by the case, so that its widgets go while the application is still there.
            std::shared_ptr<Typing> typing;
            try {
                typing = std::make_shared<Typing>(pageBytes, memoBytes);
            } catch (const std::exception& e) {
                state.SkipWithError(e.what());
                return {};
            }
            return {[typing] { typeKey(typing->memo, typing->windowKeys); },
                    [typing] { typeKey(&typing->plain, typing->plainKeys); },
                    [typing]() -> std::string {
                        Typing& t = *typing;
                        if (!t.services->messages.isEmpty())
                            return t.services->messages.join(u'\n').toStdString();
                        const double rate = writesPerSecond(t, 3.0);
                        std::fprintf(stderr,
                                     "recovery file written %.2f times a second while typing\n",
                                     rate);
                        if (!t.recoveryInode()) return "no recovery file was kept";
                        // Once a second, and a little more for the clock's edges.
                        if (rate > 1.1) return "the recovery file is written too often";
                        return {};
                    }};
        });
}

const bool registered = [] {
    addKey("10 KB page", 10'000, 0);
    addKey("1.5 MB memo", 1'600'000, 1'500'000);
    return true;
}();

}  // namespace
