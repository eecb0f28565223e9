// How long the real window takes to load, show and store one big page, to choose the page size
// limit: `page_limit SHAPE MEGABYTES`, run once per case under /usr/bin/time -v for the peak
// memory (bench/measure-page-limit.sh runs the table). SHAPE is "lines" (a memo of one million
// short lines per 14 MB), "memo" (a memo of long mixed lines) or "line" (all in one line box).
#include "PageFormat.h"
#include "PageStore.h"
#include "PageWindow.h"
#include "QuietServices.h"
#include "SamplePage.h"
#include "WindowController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kPage = 3;

// Seconds each step took, as the user waits for it.
struct Times {
    double show = 0;
    double close = 0;
    double store = 0;
    double leave = 0;  // choosing another page, which empties the boxes of the big one
    double start = 0;
};

// What went wrong, told after the timing.
void printMessages(const QuietServices& services) {
    for (const QString& text : services.messages)
        std::fprintf(stderr, "message: %s\n", qPrintable(text.left(300)));
}

PageRecord pageOf(const char* shape, qsizetype bytes) {
    PageRecord record;
    if (std::strcmp(shape, "memo") == 0) return SamplePage::ofSize(bytes);
    if (std::strcmp(shape, "line") == 0) {
        // Mixed ASCII and kanji as a pasted log line would be: 13 characters, 17 bytes.
        const QString piece = QStringLiteral("snippet テキスト ");
        record.entry(1) = piece.repeated(bytes / 17);
        return record;
    }
    // "lines": 12 characters and CR LF, so 14 bytes a line.
    QString memo;
    memo.reserve(bytes);
    for (qsizetype i = 0; memo.size() + 14 <= bytes; ++i) {
        if (i > 0) memo += u"\r\n";
        memo += QStringLiteral("line %1").arg(i, 7, 10, QChar(u'0'));
    }
    record.entry(kMemoEntry) = memo;
    return record;
}

// Lets the window lay out and paint what it was given.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

double seconds(QElapsedTimer& timer) {
    const double s = double(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: page_limit lines|memo|line MEGABYTES\n");
        return 2;
    }
    const char* shape = argv[1];
    const qsizetype bytes = qsizetype(std::atof(argv[2]) * 1e6);

    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path())) return 1;
    {
        const auto file = PageFormat::writePage(pageOf(shape, bytes));
        QFile out(PageStore::pageFileName(kPage));
        if (!file || !out.open(QIODevice::WriteOnly) ||
            out.write(file.value()) != file.value().size())
            return 1;
    }
    const qint64 fileSize = QFile(PageStore::pageFileName(kPage)).size();
    // No limit while measuring where it should be.
    const PageStore store(qint64(1) << 40);

    QElapsedTimer timer;
    timer.start();
    const auto record = store.loadPage(kPage);
    const double load = seconds(timer);

    Times times;
    bool ok = record.ok();
    {
        PageWindow window;
        QuietServices services(window);
        WindowController controller(services, store);
        controller.wireEvents();
        window.show();  // start-up shows the blank page 1
        settle();
        timer.restart();
        // Chosen by the user: the page is read and set into the boxes, laid out and painted.
        services.turnPageOn(kPage);
        settle();
        times.show = seconds(timer);
        ok = ok && controller.collectPage() == record.value();
        timer.restart();
        // What closing the window does first: compares the boxes with the page shown.
        ok = ok && controller.mayClose();
        times.close = seconds(timer);
        ok = ok && controller.saveCurrentPage();
        times.store = seconds(timer);
        services.turnPageOn(2);
        settle();
        times.leave = seconds(timer);
        printMessages(services);
    }
    timer.restart();
    // Start-up with the big page as page 1, which start-up reads twice.
    ok = ok && QFile::remove(PageStore::pageFileName(1)) &&
         QFile::rename(PageStore::pageFileName(kPage), PageStore::pageFileName(1));
    {
        PageWindow window;
        QuietServices services(window);
        WindowController controller(services, store);
        controller.wireEvents();
        timer.restart();
        window.show();
        settle();
        times.start = seconds(timer);
        ok = ok && controller.currentPage() == 1;
        printMessages(services);
    }

    std::printf(
        "%-5s %6.1f MB | load %5.2f | show %5.2f | close check %5.2f | store %5.2f | leave %5.2f "
        "| start-up %5.2f |%s\n",
        shape, double(fileSize) / 1e6, load, times.show, times.close, times.store, times.leave,
        times.start, ok ? "" : " FAILED");
    return ok ? 0 : 1;
}
