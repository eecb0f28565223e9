// Any bytes give a record or the reader's error, the same as a plain line-by-line reading of the
// format's rules gives, and a record survives writing and reading back.
//
// The writer must accept every record the reader gives from code page 932: entries 1 to 14 come
// from single lines, and every character that code page 932 decodes to has a mapping back (the NEC
// and IBM duplicates go back to one of their byte pairs, which decodes to the same character). A
// record read from UTF-8 may hold what code page 932 cannot. Any other refusal is a fault, as is
// any difference after the round trip. Bytes written afresh may differ from the input
// (duplicates, lone CR or LF, empty lines at the end); the record may not. page_roundtrip_fuzzer
// holds the bytes of an unedited page.
#include "Cp932Forms.h"
#include "PageFormat.h"

#include <QByteArrayView>
#include <QList>

#include <unicode/ucnv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

[[noreturn]] void fail(const char* what, const QString& detail = {}) {
    std::fprintf(stderr, "page reader property broken: %s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

UConverter* open(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* opened = ucnv_open(name, &status);
    ucnv_setToUCallBack(opened, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) fail("no converter", QString::fromLatin1(name));
    return opened;
}

UConverter* cp932() {
    static UConverter* c = open("windows-31j");
    return c;
}

UConverter* utf8() {
    static UConverter* c = open("UTF-8");
    return c;
}

std::optional<QString> decode(UConverter* converter, QByteArrayView bytes) {
    ucnv_resetToUnicode(converter);
    QString text(bytes.size(), Qt::Uninitialized);
    auto* target = reinterpret_cast<UChar*>(text.data());
    UChar* const begin = target;
    const char* source = bytes.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter, &target, begin + text.size(), &source, source + bytes.size(), nullptr,
                   true, &status);
    if (U_FAILURE(status)) return std::nullopt;
    text.truncate(target - begin);
    return text;
}

std::optional<QString> decodeCp932(QByteArrayView bytes) {
    auto text = decode(cp932(), bytes);
    if (!text) return text;
    // Code page 932 maps the control codes to themselves; ICU's table rotates three of them.
    for (QChar& c : *text) {
        if (c == u'\x1C')
            c = u'\x1A';
        else if (c == u'\x7F')
            c = u'\x1C';
        else if (c == u'\x1A')
            c = u'\x7F';
    }
    return text;
}

// UTF-8 after a byte-order mark; otherwise code page 932 when it decodes, else UTF-8 when that
// decodes.
struct Reading {
    QByteArrayView bytes;
    bool utf8 = false;
};

Reading referenceEncoding(QByteArrayView bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return {bytes.sliced(3), true};
    if (decodeCp932(bytes) || !decode(utf8(), bytes)) return {bytes, false};
    return {bytes, true};
}

// The reader's rules the plain way: CR LF, a lone CR and a lone LF each end a line; each line is
// decoded on its own; line k is entry k; the memo runs on to the last non-empty line.
std::optional<PageRecord> referenceRead(const Reading& reading) {
    const QByteArrayView bytes = reading.bytes;
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        if (bytes[i] != '\r' && bytes[i] != '\n') {
            ++i;
            continue;
        }
        lines << bytes.sliced(start, i - start);
        i += bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
        start = i;
    }
    if (start < bytes.size()) lines << bytes.sliced(start);
    if (lines.size() < kPageFieldCount) return std::nullopt;

    QList<QString> texts;
    for (const QByteArrayView line : lines) {
        auto text = reading.utf8 ? decode(utf8(), line) : decodeCp932(line);
        if (!text) return std::nullopt;
        texts << *text;
    }
    PageRecord record;
    for (int k = 1; k <= kPageFieldCount; ++k) record.entry(k) = texts[k - 1];
    qsizetype last = texts.size() - 1;
    while (last >= kPageFieldCount && texts[last].isEmpty()) --last;
    for (qsizetype j = kPageFieldCount; j <= last; ++j) {
        record.entry(kMemoEntry) += u"\r\n";
        record.entry(kMemoEntry) += texts[j];
    }
    return record;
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
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto read = PageFormat::readPage(bytes);
    const Reading reading = referenceEncoding(bytes);
    const auto expected = referenceRead(reading);
    if (!read) {
        if (read.error().reason.isEmpty()) fail("an error without a reason");
        if (expected) fail("the reader refuses a readable page:", read.error().reason);
        return 0;
    }
    if (!expected) fail("the reader accepts a page that breaks the format");
    const PageRecord& record = read.value();
    if (record != *expected) fail("the reader gives another record than the format says");
    checkShape(record);

    const auto written = PageFormat::writePage(record);
    if (!written) {
        if (reading.utf8) return 0;
        fail("the writer refuses a record the reader gave:", written.error().reason);
    }
    const auto reread = PageFormat::readPage(written.value());
    if (!reread) fail("the written page cannot be read:", reread.error().reason);
    if (reread.value() != (reading.utf8 ? inCp932Form(record) : record))
        fail("the record changed on writing and reading back");
    const auto rewritten = PageFormat::writePage(reread.value());
    if (!rewritten || rewritten.value() != written.value())
        fail("writing the same record twice gave different bytes");
    return 0;
}
