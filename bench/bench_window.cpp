// showPage and collectPage on the real window against the plain Qt widget calls they are built
// on, with a 1 MiB page. Both sets of widgets are shown (offscreen); painting is left out of both.
#include "BenchPairs.h"
#include "LayoutTable.h"
#include "PageStore.h"
#include "PageWindow.h"
#include "QuietServices.h"
#include "SamplePage.h"
#include "WindowController.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <array>
#include <stdexcept>

namespace {

constexpr int kPage = 3;
constexpr qsizetype kPageBytes = 1 << 20;

// The floors' widgets: a QPlainTextEdit and fourteen QLineEdits of the window's sizes, with
// nothing of the program's on them. The memo keeps the window's no-wrap mode and scroll bars,
// which decide how much of its text gets laid out.
class PlainBoxes {
public:
    PlainBoxes() {
        for (const ControlLayout& control : kLayoutTable) {
            if (!control.isBox()) continue;
            QWidget* widget = nullptr;
            if (control.kind == ControlKind::MemoBox) {
                memo_ = new QPlainTextEdit(&window_);
                memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
                memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                widget = memo_;
            } else {
                widget = lines_[control.row - 1] = new QLineEdit(&window_);
            }
            widget->setGeometry(control.geometry());
        }
        window_.resize(kFormWidthTwips / ControlLayout::kTwipsPerPixel,
                       kFormHeightTwips / ControlLayout::kTwipsPerPixel);
        window_.show();
    }

    // Rows follow the file's order, so entry k goes to the box in row k.
    void set(const PageRecord& record) {
        memo_->setPlainText(record.entry(kMemoEntry));
        for (int entry = 1; entry < kMemoEntry; ++entry)
            lines_[entry - 1]->setText(record.entry(entry));
    }
    // The memo's lines with CR LF, as the page holds them: the widening is work that any reading
    // of the memo for a page must do.
    PageRecord get() const {
        PageRecord record;
        record.entry(kMemoEntry) = memo_->toPlainText().replace(u'\n', QLatin1String("\r\n"));
        for (int entry = 1; entry < kMemoEntry; ++entry)
            record.entry(entry) = lines_[entry - 1]->text();
        return record;
    }

private:
    QWidget window_;
    QPlainTextEdit* memo_ = nullptr;
    std::array<QLineEdit*, kPageFieldCount - 1> lines_{};
};

// One page file, one window and one set of plain widgets for the whole run. Made on first use
// and deleted with the application, which widgets must not outlive.
struct Fixture {
    static Fixture& get() {
        static Fixture* fixture = [] {
            qAddPostRoutine([] { delete fixture; });
            return new Fixture;
        }();
        return *fixture;
    }

    Fixture() {
        if (!store.savePage(kPage, SamplePage::ofSize(kPageBytes)).ok())
            throw std::runtime_error("cannot write the sample page");
        auto record = store.loadPage(kPage);
        if (!record) throw std::runtime_error("cannot read the sample page");
        loaded = std::move(record).value();
        window.show();
    }

    static QString folder(const QTemporaryDir& dir) {
        if (!dir.isValid()) throw std::runtime_error("no temporary folder");
        return dir.path();
    }

    QTemporaryDir dir;
    // The window's store and the floor's read the same folder, by its full path.
    PageStore store{Platform::nativePath(folder(dir))};
    // The page as loadPage gives it (the sample's empty memo lines are dropped on reading).
    PageRecord loaded;
    PageWindow window;
    // A message box would block the run; a failure is reported by the benchmark instead.
    QuietServices services{window};
    WindowController controller{services, store};
    PlainBoxes plain;
};

std::string mismatch(const char* who, const PageRecord& got, const PageRecord& want) {
    return got == want ? std::string() : std::string(who) + " does not hold the loaded page";
}

void addShowPage() {
    BenchPairs::add(
        "showPage/1 MiB",
        "loadPage of the same page, as showPage reads it + QPlainTextEdit::setPlainText of its "
        "memo + 14 QLineEdit::setText (plain widgets of the same sizes)",
        1.2, [](benchmark::State&) -> BenchPairs::Case {
            Fixture& f = Fixture::get();
            return {[&f] {
                        if (!f.controller.showPage(kPage))
                            throw std::runtime_error("showPage failed");
                    },
                    [&f] {
                        auto record = f.store.loadPage(kPage);
                        if (!record) throw std::runtime_error("loadPage failed");
                        f.plain.set(record.value());
                    },
                    [&f]() -> std::string {
                        if (!f.services.messages.isEmpty())
                            return f.services.messages.join(u'\n').toStdString();
                        std::string problem =
                            mismatch("the window", f.controller.collectPage(), f.loaded);
                        if (problem.empty())
                            problem = mismatch("the plain widgets", f.plain.get(), f.loaded);
                        return problem;
                    }};
        });
}

// showPage without its loadPage, which the pair above shares with its floor: the boxes are
// filled the way showPage fills them, from a page read once.
void addShowPageBoxes() {
    BenchPairs::add("showPage boxes only/1 MiB",
                    "QPlainTextEdit::setPlainText of the memo + 14 QLineEdit::setText, no read",
                    1.2, [](benchmark::State&) -> BenchPairs::Case {
                        Fixture& f = Fixture::get();
                        return {[&f] {
                                    for (int row = 1; row <= kPageFieldCount; ++row)
                                        f.services.setRowText(row, f.loaded.entry(row));
                                },
                                [&f] { f.plain.set(f.loaded); },
                                [&f]() -> std::string {
                                    return mismatch("the window", f.controller.collectPage(),
                                                    f.loaded);
                                }};
                    });
}

void addCollectPage() {
    BenchPairs::add("collectPage/1 MiB",
                    "QPlainTextEdit::toPlainText with LF widened to CR LF + 14 QLineEdit::text "
                    "(the plain widgets, holding the same page)",
                    1.2, [](benchmark::State& state) -> BenchPairs::Case {
                        Fixture& f = Fixture::get();
                        if (!f.controller.showPage(kPage)) state.SkipWithError("showPage failed");
                        f.plain.set(f.loaded);
                        if (f.controller.collectPage() != f.loaded)
                            state.SkipWithError("collectPage does not give the loaded page");
                        if (f.plain.get() != f.loaded)
                            state.SkipWithError("the plain widgets do not give the loaded page");
                        return {[&f] {
                                    PageRecord record = f.controller.collectPage();
                                    benchmark::DoNotOptimize(record);
                                },
                                [&f] {
                                    PageRecord record = f.plain.get();
                                    benchmark::DoNotOptimize(record);
                                },
                                {}};
                    });
}

const bool registered = [] {
    addShowPage();
    addShowPageBoxes();
    addCollectPage();
    return true;
}();

}  // namespace
