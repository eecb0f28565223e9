// Any bytes give a record or the reader's error, and a record survives writing and reading back.
//
// The writer must accept every record the reader gives: entries 1 to 14 come from single lines,
// and every character that code page 932 decodes to has a mapping back (the NEC and IBM
// duplicates go back to one of their byte pairs, which decodes to the same character). So a
// refusal here is a fault, as is any difference after the round trip. Bytes may differ from
// the input (duplicates, lone CR or LF, empty lines at the end); the record may not.
#include "PageFormat.h"

#include <QByteArrayView>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what, const QString& detail = {}) {
    std::fprintf(stderr, "page reader property broken: %s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

// What the reader promises about any record it gives.
void checkShape(const PageRecord& record) {
    for (int k = 1; k < kMemoEntry; ++k) {
        if (record.entry(k).contains(u'\r') || record.entry(k).contains(u'\n'))
            fail("a line box entry holds a line break");
    }
    const QString& memo = record.entry(kMemoEntry);
    for (qsizetype i = 0; i < memo.size(); ++i) {
        const bool pairStart = memo[i] == u'\r' && i + 1 < memo.size() && memo[i + 1] == u'\n';
        const bool pairEnd = memo[i] == u'\n' && i > 0 && memo[i - 1] == u'\r';
        if ((memo[i] == u'\r' && !pairStart) || (memo[i] == u'\n' && !pairEnd))
            fail("the memo holds a lone CR or LF");
    }
    if (memo.endsWith(u"\r\n")) fail("the memo ends with a line break");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto read = PageFormat::readPage(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!read) {
        if (read.error().reason.isEmpty()) fail("an error without a reason");
        return 0;
    }
    const PageRecord& record = read.value();
    checkShape(record);

    const auto written = PageFormat::writePage(record);
    if (!written) fail("the writer refuses a record the reader gave:", written.error().reason);
    const auto reread = PageFormat::readPage(written.value());
    if (!reread) fail("the written page cannot be read:", reread.error().reason);
    if (reread.value() != record) fail("the record changed on writing and reading back");
    const auto rewritten = PageFormat::writePage(reread.value());
    if (!rewritten || rewritten.value() != written.value())
        fail("writing the same record twice gave different bytes");
    return 0;
}
