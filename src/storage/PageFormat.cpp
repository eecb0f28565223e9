#include "PageFormat.h"

#include "Cp932Codec.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QStringList>
#include <QStringView>

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <variant>

namespace PageFormat {

namespace {

constexpr QStringView kLineBreak = u"\r\n";

// The format's messages, in the translation context "PageFormat".
struct Text {
    Q_DECLARE_TR_FUNCTIONS(PageFormat)
};

// The format knows no page or file; the page store adds them.
PageError failure(const QString& reason) {
    PageError error;
    error.reason = reason;
    return error;
}

// Opening a converter costs about as much as reading a small page; one per thread is reused.
Cp932Codec& codec() {
    thread_local Cp932Codec shared;
    return shared;
}

QString describeCodePoint(char32_t cp) {
    const QString hex = QString::number(cp, 16).toUpper().rightJustified(4, u'0');
    //: A character with no glyph, by its code point.
    if (cp < 0x20 || (cp >= 0xD800 && cp <= 0xDFFF)) return Text::tr("U+%1").arg(hex);
    //: A character and its code point, as a message names it.
    return Text::tr("\"%1\" (U+%2)").arg(QString::fromUcs4(&cp, 1), hex);
}

// Names the row, the memo's line and the character, and what to type in its place where code
// page 932 holds a form that reads as the same.
QString unwritable(int entry, QStringView value, const Cp932Codec::EncodeError& error) {
    const QString character = describeCodePoint(error.codePoint);
    const QString instead = error.instead ? describeCodePoint(error.instead) : QString();
    if (entry != kMemoEntry) {
        if (instead.isEmpty())
            return Text::tr("row %1 holds %2, which code page 932 cannot hold")
                .arg(entry)
                .arg(character);
        return Text::tr(
                   "row %1 holds %2, which code page 932 cannot hold; %3 can be stored "
                   "in its place")
            .arg(entry)
            .arg(character, instead);
    }
    const qsizetype line = value.first(error.offset).count(kLineBreak) + 1;
    if (instead.isEmpty())
        return Text::tr("the memo holds %1 in its line %2, which code page 932 cannot hold")
            .arg(character)
            .arg(line);
    return Text::tr(
               "the memo holds %1 in its line %2, which code page 932 cannot hold; %3 can be "
               "stored in its place")
        .arg(character)
        .arg(line)
        .arg(instead);
}

// 1-based line of the byte at offset; CR LF, a lone CR and a lone LF each end a line.
int lineOfByte(QByteArrayView bytes, qsizetype offset) {
    int line = 1;
    for (qsizetype i = 0; i < offset && i < bytes.size(); ++i) {
        if (bytes[i] == '\n' ||
            (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
            ++line;
    }
    return line;
}

QString hexBytes(const QByteArray& bytes) {
    QStringList parts;
    for (const char b : bytes)
        parts << QStringLiteral("0x%1").arg(
            QString::number(static_cast<unsigned char>(b), 16).toUpper().rightJustified(2, u'0'));
    return parts.join(u' ');
}

// Where UTF-8 reading of bytes stops.
struct Utf8Scan {
    qsizetype invalidAt = -1;  // the first ill-formed sequence, or -1
    qsizetype invalidLength = 0;

    bool wellFormed() const { return invalidAt < 0; }
};

Utf8Scan scanUtf8(QByteArrayView bytes) {
    Utf8Scan scan;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const qsizetype start = i;
        UChar32 c;
        U8_NEXT(data, i, size, c);
        if (c < 0) {
            scan.invalidAt = start;
            scan.invalidLength = i - start;
            return scan;
        }
    }
    return scan;
}

// Where the line starting at pos ends, and where the next one starts.
struct LineSpan {
    qsizetype end;
    qsizetype next;
    bool crlf;

    // Ended by a CR or an LF alone, as in a file edited elsewhere.
    bool loneBreak() const { return next > end && !crlf; }
};

LineSpan lineAt(QStringView text, qsizetype pos) {
    const qsizetype size = text.size();
    const char16_t* data = text.utf16();
    qsizetype i = pos;
    while (i < size && data[i] != u'\r' && data[i] != u'\n') ++i;
    if (i == size) return {i, i, false};
    if (data[i] == u'\r' && i + 1 < size && data[i + 1] == u'\n') return {i, i + 2, true};
    return {i, i + 1, false};
}

constexpr QByteArrayView kUtf8Bom = "\xEF\xBB\xBF";

// Well-formed UTF-8 as text; a U+FEFF at the start stays, as the character it then is.
QString fromUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(bytes);
}

QString notCp932(QByteArrayView bytes, const Cp932Codec::DecodeError& error) {
    return Text::tr("line %1 holds bytes that are not code page 932 (%2)")
        .arg(lineOfByte(bytes, error.byteOffset))
        .arg(hexBytes(error.bytes));
}

QString notUtf8(QByteArrayView bytes, const Utf8Scan& scan) {
    return Text::tr("line %1 holds bytes that are not UTF-8 (%2)")
        .arg(lineOfByte(bytes, scan.invalidAt))
        .arg(hexBytes(bytes.sliced(scan.invalidAt, scan.invalidLength).toByteArray()));
}

// A page's text and the encoding it was read in.
struct Decoded {
    QString text;
    Encoding encoding;
};

// The text of a page file: UTF-8 after a byte-order mark; else code page 932 wherever the bytes
// are code page 932, since that is the format; else UTF-8. Valid code page 932 is never taken for
// UTF-8 by its look: 菫 (0xE4 0xBF) before F is well-formed UTF-8 too. docs/page-files.md gives
// the measurements. CR and LF are never trail bytes in either, so decoding the whole file first
// and splitting the text afterwards finds the same lines as splitting the bytes would.
PageResult<Decoded> decodePage(QByteArrayView bytes) {
    if (bytes.startsWith(kUtf8Bom)) {
        const QByteArrayView body = bytes.sliced(kUtf8Bom.size());
        const Utf8Scan scan = scanUtf8(body);
        if (!scan.wellFormed())
            return failure(Text::tr("the file starts with the UTF-8 byte-order mark, but %1")
                               .arg(notUtf8(body, scan)));
        return Decoded{fromUtf8(body), Encoding::Utf8};
    }
    Cp932Codec& codec = PageFormat::codec();
    if (!codec.openError().isEmpty()) return failure(codec.openError());
    auto decoded = codec.decode(bytes);
    if (auto* text = std::get_if<QString>(&decoded))
        return Decoded{std::move(*text), Encoding::Cp932};
    const Utf8Scan utf8 = scanUtf8(bytes);
    if (utf8.wellFormed()) return Decoded{fromUtf8(bytes), Encoding::Utf8};
    return failure(Text::tr("the file is neither code page 932 nor UTF-8: %1; %2")
                       .arg(notCp932(bytes, std::get<Cp932Codec::DecodeError>(decoded)),
                            notUtf8(bytes, utf8)));
}

// The first kPageFieldCount lines of a page's text, of which the last is the memo's first.
struct FieldLines {
    int count = 0;  // at most kPageFieldCount
    qsizetype memoStart = 0;
    LineSpan memoLine{0, 0, true};
};

// Puts each of the first kPageFieldCount lines of text into its entry of record.
FieldLines splitFields(QStringView text, PageRecord& record) {
    FieldLines lines;
    for (qsizetype pos = 0; lines.count < kPageFieldCount && pos < text.size(); ++lines.count) {
        lines.memoLine = lineAt(text, pos);
        record.entry(lines.count + 1) = text.sliced(pos, lines.memoLine.end - pos).toString();
        lines.memoStart = pos;
        pos = lines.memoLine.next;
    }
    return lines;
}

// The memo's lines after its first: where the last non-empty one ends (-1 when all are
// empty), where the first line of the memo ended by a lone CR or LF ends (the text's size
// when none is), and the first of its lines longer than kMaxLineLength.
struct MemoExtent {
    qsizetype end = -1;
    qsizetype firstLoneBreak = 0;
    std::optional<LongLine> longLine;
};

// Lines are measured in the pass that finds the memo's end: with a second pass of its own,
// loadPage of 1 MiB measured 1.54 times its floor (goal 1.50), in this one 1.23 (bench_storage).
MemoExtent memoExtent(QStringView text, const FieldLines& lines) {
    MemoExtent extent;
    extent.firstLoneBreak = lines.memoLine.loneBreak() ? lines.memoLine.end : text.size();
    if (lines.memoLine.end - lines.memoStart > kMaxLineLength)
        extent.longLine = LongLine{kMemoEntry, 1, lines.memoLine.end - lines.memoStart};
    int line = 2;
    for (qsizetype pos = lines.memoLine.next; pos < text.size(); ++line) {
        const LineSpan span = lineAt(text, pos);
        if (span.end > pos) extent.end = span.end;
        if (span.loneBreak() && extent.firstLoneBreak == text.size())
            extent.firstLoneBreak = span.end;
        if (span.end - pos > kMaxLineLength && !extent.longLine)
            extent.longLine = LongLine{kMemoEntry, line, span.end - pos};
        pos = span.next;
    }
    return extent;
}

// The memo runs from line 15 to the last non-empty line: empty lines between memo lines are
// kept, those at the end of the file are dropped. memo holds line 15 already.
void readMemo(QString&& text, const FieldLines& lines, const MemoExtent& extent, QString& memo) {
    if (extent.end < 0) return;
    if (extent.firstLoneBreak >= extent.end) {
        // The memo is a stretch of the decoded text: cut it out in place rather than copy it.
        text.truncate(extent.end);
        text.remove(0, lines.memoStart);
        memo = std::move(text);
        return;
    }
    // A file edited elsewhere: its lone CR and LF become CR LF.
    const QStringView view(text);
    const qsizetype rest = lines.memoLine.next;
    memo.reserve(extent.end - lines.memoStart + (extent.end - rest) / 2);
    for (qsizetype pos = rest; pos < extent.end;) {
        const LineSpan span = lineAt(view, pos);
        memo += kLineBreak;
        memo += view.sliced(pos, span.end - pos);
        pos = span.next;
    }
}

// The first line box longer than the limit.
std::optional<LongLine> findLongRow(const PageRecord& record) {
    for (int k = 1; k < kMemoEntry; ++k)
        if (record.entry(k).size() > kMaxLineLength) return LongLine{k, 0, record.entry(k).size()};
    return std::nullopt;
}

// A line over the limit, read: the user shortens it elsewhere, since the window never shows it.
QString unreadable(const LongLine& line) {
    if (line.memoLine == 0)
        return Text::tr(
                   "row %1 holds %2 characters (line %1 of the file), and a line box holds at "
                   "most %3; shorten the line in a text editor, then choose the page again")
            .arg(line.entry)
            .arg(line.length)
            .arg(kMaxLineLength);
    return Text::tr(
               "the memo holds %1 characters in its line %2 (line %3 of the file), and a memo "
               "line holds at most %4; break the line in two or more in a text editor, then "
               "choose the page again")
        .arg(line.length)
        .arg(line.memoLine)
        .arg(kMemoEntry - 1 + line.memoLine)
        .arg(kMaxLineLength);
}

}  // namespace

std::optional<LongLine> findLongLine(const PageRecord& record) {
    if (auto row = findLongRow(record)) return row;
    const QStringView memo = record.entry(kMemoEntry);
    int line = 1;
    for (qsizetype pos = 0; pos <= memo.size(); ++line) {
        const LineSpan span = lineAt(memo, pos);
        if (span.end - pos > kMaxLineLength) return LongLine{kMemoEntry, line, span.end - pos};
        if (span.next == span.end) break;
        pos = span.next;
    }
    return std::nullopt;
}

QString unstorable(const LongLine& line) {
    if (line.memoLine == 0)
        return Text::tr(
                   "row %1 holds %2 characters, and a line box holds at most %3; shorten "
                   "it, then store again")
            .arg(line.entry)
            .arg(line.length)
            .arg(kMaxLineLength);
    return Text::tr(
               "the memo holds %1 characters in its line %2, and a memo line holds at most %3; "
               "break the line in two or more, then store again")
        .arg(line.length)
        .arg(line.memoLine)
        .arg(kMaxLineLength);
}

PageResult<QByteArray> writePage(const PageRecord& record, QByteArrayView previous) {
    if (!previous.isEmpty()) {
        // The second code of a character (0xED40 for 0xFA5C), a lone LF and the empty lines at
        // the end would all be written anew.
        Encoding encoding = Encoding::Utf8;
        const auto before = readPage(previous, &encoding);
        if (before && encoding == Encoding::Cp932 && before.value() == record)
            return previous.toByteArray();
    }
    qsizetype capacity = 0;
    for (const QString& value : record.entries) capacity += 2 * value.size() + kLineBreak.size();

    Cp932Codec& codec = PageFormat::codec();
    if (!codec.openError().isEmpty()) return failure(codec.openError());

    QByteArray bytes;
    bytes.reserve(capacity);
    for (int k = 1; k <= kPageFieldCount; ++k) {
        const QString& value = record.entry(k);
        // Rows on screen follow the file order, so entry k stands in row k.
        if (k != kMemoEntry && (value.contains(u'\r') || value.contains(u'\n'))) {
            return failure(Text::tr("row %1 is a one-line box but holds a line break").arg(k));
        }
        const auto encoded = codec.encodeAppend(value, bytes);
        if (const auto* error = std::get_if<Cp932Codec::EncodeError>(&encoded))
            return failure(unwritable(k, value, *error));
        bytes.append("\r\n", 2);
    }
    return bytes;
}

PageResult<PageRecord> readPage(QByteArrayView bytes, Encoding* encoding) {
    auto decoded = decodePage(bytes);
    if (!decoded) return decoded.error();
    if (encoding) *encoding = decoded.value().encoding;
    QString& text = decoded.value().text;
    PageRecord record;
    const FieldLines lines = splitFields(text, record);
    if (lines.count < kPageFieldCount) {
        return failure((lines.count == 1
                            ? Text::tr("the file has %1 line; a page needs at least %2")
                            : Text::tr("the file has %1 lines; a page needs at least %2"))
                           .arg(lines.count)
                           .arg(kPageFieldCount));
    }
    if (const auto row = findLongRow(record)) return failure(unreadable(*row));
    const MemoExtent extent = memoExtent(text, lines);
    if (extent.longLine) return failure(unreadable(*extent.longLine));
    readMemo(std::move(text), lines, extent, record.entry(kMemoEntry));
    return record;
}

bool readsAsUtf8(QByteArrayView bytes) {
    if (bytes.startsWith(kUtf8Bom)) return true;
    Cp932Codec& codec = PageFormat::codec();
    if (codec.openError().isEmpty() && std::holds_alternative<QString>(codec.decode(bytes)))
        return false;
    return scanUtf8(bytes).wellFormed();
}

QByteArray blankPage() {
    QByteArray bytes;
    bytes.reserve(2 * kBlankPageLineCount);
    for (int i = 0; i < kBlankPageLineCount; ++i) bytes.append("\r\n", 2);
    return bytes;
}

}  // namespace PageFormat
