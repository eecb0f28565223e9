// A store gives back what was read. Any page the reader takes for code page 932, stored with no
// edit, is written back byte for byte; any text read from UTF-8 and stored reads back, as code
// page 932, as the same text (the seven JIS characters in code page 932's form); and what a store
// writes afresh always reads back as code page 932 and is written the same again.
#include "Cp932Forms.h"
#include "PageFormat.h"

#include <QByteArrayView>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what, const QString& detail = {}) {
    std::fprintf(stderr, "page round trip broken: %s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    PageFormat::Encoding encoding = PageFormat::Encoding::Cp932;
    const auto read = PageFormat::readPage(bytes, &encoding);
    if (!read) return 0;
    const PageRecord& record = read.value();
    const bool utf8 = encoding == PageFormat::Encoding::Utf8;
    if (PageFormat::readsAsUtf8(bytes) != utf8) fail("readsAsUtf8 says otherwise than the reader");

    if (!utf8) {
        const auto unedited = PageFormat::writePage(record, bytes);
        if (!unedited) fail("the writer refuses an unedited page:", unedited.error().reason);
        if (unedited.value() != bytes) fail("an unedited page is written back changed");
    }

    // As after an edit elsewhere on the page, or the first store of a UTF-8 page.
    const auto fresh = PageFormat::writePage(record, utf8 ? bytes : QByteArrayView());
    if (!fresh) {
        if (utf8) return 0;  // UTF-8 may hold what code page 932 cannot
        fail("the writer refuses a record read from code page 932:", fresh.error().reason);
    }
    const auto reread = PageFormat::readPage(fresh.value(), &encoding);
    if (!reread) fail("a stored page cannot be read:", reread.error().reason);
    if (encoding != PageFormat::Encoding::Cp932) fail("a stored page reads back as UTF-8");
    if (reread.value() != (utf8 ? inCp932Form(record) : record))
        fail("the text changed on storing and reading back");
    const auto again = PageFormat::writePage(reread.value(), fresh.value());
    const auto anew = PageFormat::writePage(reread.value());
    if (!again || again.value() != fresh.value() || !anew || anew.value() != fresh.value())
        fail("a stored page is not stored the same again");
    return 0;
}
