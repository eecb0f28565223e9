// loadPage, savePage and ensurePageFiles against the plain Qt and ICU calls they are built on.
#include "BenchPairs.h"
#include "PageFormat.h"
#include "PageStore.h"
#include "SamplePage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <unicode/ucnv.h>

#include <memory>
#include <stdexcept>

namespace {

struct Size {
    const char* label;
    qsizetype bytes;
    int page;  // each size has a page file of its own
};
constexpr Size kSizes[] = {
    {"1 KiB", 1 << 10, 1}, {"64 KiB", 64 << 10, 2}, {"1 MiB", 1 << 20, 3}, {"16 MiB", 16 << 20, 4}};

// The 16 MiB page lies beyond the page size limit; the store is measured without it, to show
// that time grows with the size and no faster.
PageStore store() {
    return PageStore(qint64(1) << 40);
}

// The floors' converter, opened once: the cost of opening it is not the floor's.
UConverter* floorConverter() {
    static UConverter* converter = [] {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* c = ucnv_open("windows-31j", &status);
        ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        ucnv_setFallback(c, true);
        if (U_FAILURE(status)) throw std::runtime_error("no windows-31j converter");
        return c;
    }();
    return converter;
}

QString decodeInOneCall(const QByteArray& bytes) {
    UConverter* c = floorConverter();
    ucnv_resetToUnicode(c);
    QString text(bytes.size(), Qt::Uninitialized);
    auto* target = reinterpret_cast<UChar*>(text.data());
    UChar* const begin = target;
    const char* source = bytes.constData();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(c, &target, begin + text.size(), &source, source + bytes.size(), nullptr, true,
                   &status);
    if (U_FAILURE(status)) throw std::runtime_error("floor decode failed");
    text.truncate(target - begin);
    return text;
}

QByteArray encodeInOneCall(const QString& text) {
    UConverter* c = floorConverter();
    ucnv_resetFromUnicode(c);
    QByteArray bytes(2 * text.size(), Qt::Uninitialized);
    char* target = bytes.data();
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    UErrorCode status = U_ZERO_ERROR;
    ucnv_fromUnicode(c, &target, target + bytes.size(), &source, source + text.size(), nullptr,
                     true, &status);
    if (U_FAILURE(status)) throw std::runtime_error("floor encode failed");
    bytes.truncate(target - bytes.constData());
    return bytes;
}

// A folder of its own for each kind of benchmark, made once; a PageStore made without a folder
// works in the current one, so a benchmark makes its folder current before it starts.
class Folders {
public:
    static Folders& get() {
        static Folders folders;
        return folders;
    }
    QString load() const { return root_.filePath(QStringLiteral("load")); }
    QString save() const { return root_.filePath(QStringLiteral("save")); }
    QString ensure() const { return root_.filePath(QStringLiteral("ensure")); }
    const PageRecord& record(int page) const { return records_.at(page - 1); }

private:
    Folders() {
        if (!root_.isValid()) throw std::runtime_error("no temporary folder");
        for (const QString& dir : {load(), save(), ensure()}) QDir().mkpath(dir);
        QDir::setCurrent(load());
        for (const Size& size : kSizes) {
            records_.push_back(SamplePage::ofSize(size.bytes));
            if (!store().savePage(size.page, records_.back()).ok())
                throw std::runtime_error("cannot write the sample pages");
        }
        QDir::setCurrent(ensure());
        if (!store().ensurePageFiles().isEmpty())
            throw std::runtime_error("cannot create the page files");
    }
    QTemporaryDir root_;
    std::vector<PageRecord> records_;
};

void addLoad(const Size& size) {
    BenchPairs::add(std::string("loadPage/") + size.label,
                    "QFile::readAll of the same file + one ucnv_toUnicode (windows-31j)", 1.5,
                    [size](benchmark::State& state) -> BenchPairs::Case {
                        Folders& folders = Folders::get();
                        QDir::setCurrent(folders.load());
                        const QString name = PageStore::pageFileName(size.page);
                        if (QFileInfo(name).size() != size.bytes)
                            state.SkipWithError("wrong sample size");
                        auto loaded = store().loadPage(size.page);
                        if (!loaded || loaded.value() != folders.record(size.page))
                            state.SkipWithError("loadPage does not give the stored page");
                        return {[page = size.page] {
                                    auto record = store().loadPage(page);
                                    benchmark::DoNotOptimize(record);
                                },
                                [name] {
                                    QFile file(name);
                                    if (!file.open(QIODevice::ReadOnly))
                                        throw std::runtime_error("open");
                                    QString text = decodeInOneCall(file.readAll());
                                    benchmark::DoNotOptimize(text);
                                },
                                {}};
                    });
}

void addSave(const Size& size) {
    BenchPairs::add(
        std::string("savePage/") + size.label,
        "one ucnv_fromUnicode (windows-31j) of the file's text + QSaveFile write and commit", 1.5,
        [size](benchmark::State& state) -> BenchPairs::Case {
            Folders& folders = Folders::get();
            QDir::setCurrent(folders.save());
            const PageRecord& record = folders.record(size.page);
            const QString text = SamplePage::fileText(record);
            if (encodeInOneCall(text) != PageFormat::writePage(record).value())
                state.SkipWithError("the floor does not write the same bytes");
            return {[page = size.page, &record] {
                        if (!store().savePage(page, record).ok())
                            throw std::runtime_error("savePage failed");
                    },
                    [text] {
                        QSaveFile file(QStringLiteral("floor.txt"));
                        if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("open");
                        file.write(encodeInOneCall(text));
                        if (!file.commit()) throw std::runtime_error("commit");
                    },
                    {}};
        });
}

void addEnsure() {
    BenchPairs::add("ensurePageFiles/5 existing", "QFileInfo::size of each of the five files", 0,
                    [](benchmark::State&) -> BenchPairs::Case {
                        QDir::setCurrent(Folders::get().ensure());
                        // Any write would replace a file and give it a new modification time.
                        const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1'000'000'000);
                        for (int page = 1; page <= PageStore::kPageCount; ++page) {
                            QFile file(PageStore::pageFileName(page));
                            if (!file.open(QIODevice::ReadWrite) ||
                                !file.setFileTime(stamp, QFileDevice::FileModificationTime))
                                throw std::runtime_error("cannot stamp the page files");
                        }
                        return {[] {
                                    auto failures = store().ensurePageFiles();
                                    benchmark::DoNotOptimize(failures);
                                },
                                [] {
                                    for (int page = 1; page <= PageStore::kPageCount; ++page) {
                                        auto size = QFileInfo(PageStore::pageFileName(page)).size();
                                        benchmark::DoNotOptimize(size);
                                    }
                                },
                                [stamp]() -> std::string {
                                    for (int page = 1; page <= PageStore::kPageCount; ++page) {
                                        const QFileInfo info(PageStore::pageFileName(page));
                                        if (info.lastModified() != stamp || info.size() != 36)
                                            return "ensurePageFiles wrote to an existing page file";
                                    }
                                    return {};
                                }};
                    });
}

const bool registered = [] {
    for (const Size& size : kSizes) addLoad(size);
    for (const Size& size : kSizes) addSave(size);
    addEnsure();
    BenchPairs::addLinearity("loadPage 16 MiB / 1 MiB", "loadPage/1 MiB", "loadPage/16 MiB", 14,
                             18);
    BenchPairs::addLinearity("savePage 16 MiB / 1 MiB", "savePage/1 MiB", "savePage/16 MiB", 14,
                             18);
    return true;
}();

}  // namespace
