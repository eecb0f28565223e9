/*
 * Turns page records into the bytes of page files and back, and compares the results with expected
 * values; no file is touched. Functions ending in _data supply rows, and the function of the same
 * name takes one row at a time through PageFormat::writePage(), readPage() or both. A record has
 * fourteen one-line boxes and a memo as entry 15; its bytes have one line per box and then the
 * memo's lines. Some tests hand the bytes first read to writePage() along with the record, because
 * they decide whether an unedited page comes back as it was.
 */
#include "PageFiles.h"
#include "PageFormat.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Entries are numbered from 1, and those not listed stay empty, so a row names only what it is
// about. A number listed twice would keep the later text.
PageRecord recordWith(std::initializer_list<std::pair<int, QString>> values) {
    PageRecord record;
    for (const auto& [entry, text] : values) record.entry(entry) = text;
    return record;
}

// Line 1 (with its line end), empty lines 2 to 14, then line 15 onwards.
QByteArray pageBytes(const QByteArray& line1, const QByteArray& fromLine15) {
    // line1 brings its own line end. With "abc\r\n" and "\r\n" the result has 15 lines: abc, 13
    // empty ones and an empty memo line. Without its line end, line1 would use up the first of the
    // 13 and the page would be one line short.
    return line1 + crlf(13) + fromLine15;
}

}  // namespace

// Qt Test runs these slots in the order declared, and a slot with a _data partner once per row.
// The tests share no members, so none depends on another having run.
class TestPageFormat : public QObject {
    Q_OBJECT
private slots:
    void blankPage();
    void writeBytes_data();
    void writeBytes();
    void readBytes_data();
    void readBytes();
    void roundTrip_data();
    void roundTrip();
    void encoding_data();
    void encoding();
    void unreadable_data();
    void unreadable();
    void writeBackUnedited_data();
    void writeBackUnedited();
    void editedPageWrittenAnew();
    void utf8TextStored_data();
    void utf8TextStored();
    void unwritableCharacter_data();
    void unwritableCharacter();
    void lineBreakInLineBox_data();
    void lineBreakInLineBox();
};

void TestPageFormat::blankPage() {
    QCOMPARE(PageFormat::blankPage(), crlf(kBlankPageLineCount));
    QCOMPARE(PageFormat::blankPage().size(), 36);

    const auto record = PageFormat::readPage(PageFormat::blankPage());
    QVERIFY(record.ok());
    QCOMPARE(record.value(), PageRecord{});
}

void TestPageFormat::writeBytes_data() {
    QTest::addColumn<PageRecord>("record");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("all empty: fifteen line ends") << PageRecord{} << crlf(15);
    // The first line takes 5 bytes, the 13 empty ones 26, and the memo 6 with its inner CR LF: 37
    // in all.
    QTest::newRow("abc and a two-line memo: 37 bytes")
        << recordWith({{1, u"abc"_s}, {15, u"x\r\ny"_s}})
        << QByteArray("abc\r\n") + crlf(13) + "x\r\ny\r\n";
    QTest::newRow("memo empty lines written as they are")
        << recordWith({{15, u"A\r\n\r\n\r\nB"_s}}) << crlf(14) + "A\r\n\r\n\r\nB\r\n";
    // Nine empty lines stand for entries 2 to 10, and the two line ends after eleven's own are
    // entries 12 and 13. The last line end is the empty memo's. Blanks and the tab must not be
    // trimmed.
    QTest::newRow("entries in file order, blanks kept")
        << recordWith({{1, u" one "_s}, {11, u"eleven"_s}, {14, u"fourteen\t"_s}})
        << QByteArray(" one \r\n") + crlf(9) + "eleven\r\n\r\n\r\nfourteen\t\r\n\r\n";

    // Code page 932, not plain Shift-JIS: backslash and tilde stay ASCII, NEC and IBM
    // extensions and half-width katakana have their own codes, and 0x5C may be a trail byte.
    QTest::newRow("backslash and tilde")
        << recordWith({{1, u"C:\\dir~"_s}}) << pageBytes("C:\\dir~\r\n", "\r\n");
    QTest::newRow("NEC row 13 circled one")
        << recordWith({{1, u"\u2460"_s}}) << pageBytes("\x87\x40\r\n", "\r\n");
    QTest::newRow("IBM extension kanji")
        << recordWith({{1, u"\u7E8A"_s}}) << pageBytes("\xFA\x5C\r\n", "\r\n");
    QTest::newRow("IBM small roman numeral one")
        << recordWith({{1, u"\u2170"_s}}) << pageBytes("\xFA\x40\r\n", "\r\n");
    QTest::newRow("half-width katakana")
        << recordWith({{1, u"\uFF71\uFF72"_s}}) << pageBytes("\xB1\xB2\r\n", "\r\n");
    // The first kanji is 0x95 0x5C. Code that looked at single bytes would take the 0x5C for a
    // backslash, so the pair has to pass through whole.
    QTest::newRow("trail byte 0x5C")
        << recordWith({{1, u"\u8868\u793A"_s}}) << pageBytes("\x95\x5C\x8E\xA6\r\n", "\r\n");
    QTest::newRow("control codes as on Windows")
        << recordWith({{1, u"\x1A\x1C\x7F"_s}}) << pageBytes("\x1A\x1C\x7F\r\n", "\r\n");

    // The JIS X 0208 characters that Linux gives other code points are stored at their codes.
    QTest::newRow("wave dash") << recordWith({{1, u"\u301C"_s}})
                               << pageBytes("\x81\x60\r\n", "\r\n");
    QTest::newRow("double vertical line")
        << recordWith({{1, u"\u2016"_s}}) << pageBytes("\x81\x61\r\n", "\r\n");
    QTest::newRow("minus sign") << recordWith({{1, u"\u2212"_s}})
                                << pageBytes("\x81\x7C\r\n", "\r\n");
    // Three characters of two bytes each. Reading these codes gives the full-width forms U+FFE0,
    // U+FFE1 and U+FFE2, so the row can test the write alone and not a round trip.
    QTest::newRow("cent, pound, not") << recordWith({{1, u"\u00A2\u00A3\u00AC"_s}})
                                      << pageBytes("\x81\x91\x81\x92\x81\xCA\r\n", "\r\n");
}

void TestPageFormat::writeBytes() {
    QFETCH(PageRecord, record);
    QFETCH(QByteArray, bytes);
    const auto written = PageFormat::writePage(record);
    // The message may be built even when the check passes, so error() is asked only of a result
    // that failed.
    QVERIFY2(written.ok(), qPrintable(written.ok() ? QString() : written.error().reason));
    QCOMPARE(written.value(), bytes);
}

void TestPageFormat::readBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PageRecord>("record");

    QTest::newRow("37-byte example") << QByteArray("abc\r\n") + crlf(13) + "x\r\ny\r\n"
                                     << recordWith({{1, u"abc"_s}, {15, u"x\r\ny"_s}});
    // Text after the last line end counts as a line: a, 13 empty lines and the unended memo make
    // the 15 that a page needs.
    QTest::newRow("fifteen lines, the last without line end")
        << QByteArray("a\r\n") + crlf(13) + "memo" << recordWith({{1, u"a"_s}, {15, u"memo"_s}});
    QTest::newRow("empty memo lines between kept, trailing dropped")
        << crlf(14) + "A\r\n\r\nB\r\n\r\n\r\n"
        << recordWith({{15, u"A\r\n\r\nB"_s}});
    QTest::newRow("memo starting with empty lines") << crlf(14) + "\r\n\r\nX\r\n"
                                                    << recordWith({{15, u"\r\n\r\nX"_s}});
    QTest::newRow("later lines of a hand-edited file go into the memo")
        << crlf(14) + "m1\r\nm2\r\n  m3  " << recordWith({{15, u"m1\r\nm2\r\n  m3  "_s}});
    // A lone LF ends a line in the file, but the record joins memo lines with CR LF, so its breaks
    // do not tell which kind the file had.
    QTest::newRow("LF-only file") << QByteArray("one\n") + QByteArray("\n").repeated(13) +
                                         "m1\n\nm2\n\n"
                                  << recordWith({{1, u"one"_s}, {15, u"m1\r\n\r\nm2"_s}});
    QTest::newRow("CR-only file") << QByteArray("one\r") + QByteArray("\r").repeated(13) +
                                         "m1\rm2\r"
                                  << recordWith({{1, u"one"_s}, {15, u"m1\r\nm2"_s}});
    // The first three lines end with LF, CR and CR LF, and 11 more line ends complete the 14
    // boxes. Were that CR LF counted as two line ends, the memo would start with an empty line
    // before m1.
    QTest::newRow("mixed line ends")
        << QByteArray("a\nb\rc\r\n") + crlf(11) + "m1\nm2\r\n"
        << recordWith({{1, u"a"_s}, {2, u"b"_s}, {3, u"c"_s}, {15, u"m1\r\nm2"_s}});
    // 0xED40 reads as the kanji that a write puts at 0xFA5C. Two codes give one character, so the
    // record alone cannot tell which of them the file held.
    QTest::newRow("code page 932 characters")
        << pageBytes("\\~\x87\x40\xED\x40\xFA\x40\xB1\x95\x5C\x1A\x7F\r\n", "\r\n")
        << recordWith({{1, u"\\~\u2460\u7E8A\u2170\uFF71\u8868\x1A\x7F"_s}});
}

void TestPageFormat::readBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(PageRecord, record);
    const auto read = PageFormat::readPage(bytes);
    QVERIFY2(read.ok(), qPrintable(read.ok() ? QString() : read.error().reason));
    QCOMPARE(read.value(), record);
}

// The memo has a column of its own because it need not come back as it went in; the boxes are
// checked against the record itself.
void TestPageFormat::roundTrip_data() {
    QTest::addColumn<PageRecord>("record");
    QTest::addColumn<QString>("memoReadBack");

    QTest::newRow("empty") << PageRecord{} << QString();
    QTest::newRow("memo A, two empty lines, B")
        << recordWith({{15, u"A\r\n\r\n\r\nB"_s}}) << u"A\r\n\r\n\r\nB"_s;
    // The memo's two breaks and the line end written after it give X and two empty lines. Reading
    // drops both, so breaks at the end of a memo do not survive a store.
    QTest::newRow("memo with trailing line breaks") << recordWith({{15, u"X\r\n\r\n"_s}}) << u"X"_s;
    QTest::newRow("memo with leading line breaks")
        << recordWith({{15, u"\r\n\r\nX"_s}}) << u"\r\n\r\nX"_s;
    QTest::newRow("every entry, blanks and Japanese") << [] {
        PageRecord r;
        for (int k = 1; k <= kPageFieldCount; ++k)
            r.entry(k) = QStringLiteral("  %1 表示〜ｱ\\~  ").arg(k);
        return r;
    }() << QStringLiteral("  15 表示\uFF5Eｱ\\~  ");
}

void TestPageFormat::roundTrip() {
    QFETCH(PageRecord, record);
    QFETCH(QString, memoReadBack);
    const auto written = PageFormat::writePage(record);
    QVERIFY(written.ok());
    const auto read = PageFormat::readPage(written.value());
    QVERIFY(read.ok());
    // The copy is needed because replace() changes the string it is called on. The loop stops
    // before the memo, whose expected text comes from the row.
    for (int k = 1; k < kMemoEntry; ++k) {
        // U+301C is stored as 0x8160, which reads back as its code page 932 form U+FF5E.
        QCOMPARE(read.value().entry(k), QString(record.entry(k)).replace(u'\u301C', u'\uFF5E'));
    }
    QCOMPARE(read.value().entry(kMemoEntry), memoReadBack);
}

// The rows together pin the choice of encoding. A byte-order mark means UTF-8. Without one, bytes
// that are valid code page 932 are read as that, even where UTF-8 would fit too, and only the rest
// are tried as UTF-8. The choice holds for the whole file; the entry column names the one entry
// with text.
void TestPageFormat::encoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("text");

    const QByteArray bom("\xEF\xBB\xBF");
    const QString japanese = u"株式会社ヴァントレ～リクス「表示」"_s;
    QTest::newRow("UTF-8 Japanese after a byte-order mark")
        << bom + japanese.toUtf8() + crlf(15) << 1 << japanese;
    // Without the mark these would read as code page 932 ("ﾃｩ"); with it they are UTF-8.
    QTest::newRow("UTF-8 two-byte sequences after a byte-order mark")
        << bom + u"café"_s.toUtf8() + crlf(15) << 1 << u"café"_s;
    // Only the first three bytes are taken off as the mark. The next three read as U+FEFF and stay
    // in the text.
    QTest::newRow("a second byte-order mark is a character")
        << bom + bom + "abc" + crlf(15) << 1 << u"\uFEFFabc"_s;
    QTest::newRow("byte-order mark before ASCII") << bom + "abc" + crlf(15) << 1 << u"abc"_s;
    // The full-width tilde decides this row: its bytes 0xEF 0xBD 0x9E are not code page 932, so
    // the page is read as UTF-8 although it has no mark.
    QTest::newRow("UTF-8 Japanese, LF line ends")
        << japanese.toUtf8() + QByteArray("\n").repeated(15) << 1 << japanese;
    QTest::newRow("UTF-8 emoji, four bytes")
        << u"ok \U0001F600"_s.toUtf8() + crlf(15) << 1 << u"ok \U0001F600"_s;
    QTest::newRow("UTF-8 Japanese in the memo only") << crlf(14) + u"メモ～"_s.toUtf8() + "\r\n"
                                                     << 15 << u"メモ～"_s;
    // The multiplication sign is 0xC3 0x97. Code page 932 would take 0xC3 as a half-width katakana
    // and 0x97 as the first byte of a pair, but the 4 after it, 0x34, cannot be a second byte.
    // That leaves UTF-8.
    QTest::newRow("UTF-8 two-byte sequences that are not code page 932")
        << u"3×4 ±1"_s.toUtf8() + crlf(15) << 1 << u"3×4 ±1"_s;

    QTest::newRow("code page 932 Japanese") << QByteArray(
                                                   "\x95\x5C\x8E\xA6\x82\xCC\x83\x65"
                                                   "\x83\x58\x83\x67\x81\x42") +
                                                   crlf(15)
                                            << 1 << u"表示のテスト。"_s;
    // The shortest code page 932 that is well-formed UTF-8: two half-width katakana (U+02B2),
    // a half-width katakana before a full-width character (U+00C3 'A'). Two-byte sequences only,
    // so code page 932 wins.
    QTest::newRow("two half-width katakana that are UTF-8 too")
        << QByteArray("\xCA\xB2") + crlf(15) << 1 << u"ﾊｲ"_s;
    QTest::newRow("half-width katakana, then a katakana")
        << QByteArray("\xC3\x83\x41") + crlf(15) << 1 << u"ﾃア"_s;
    QTest::newRow("UTF-8 two-byte sequences that are code page 932 too")
        << u"café"_s.toUtf8() + crlf(15) << 1 << u"cafﾃｩ"_s;
    // Code page 932 that is well-formed UTF-8 too, with three-byte sequences: a level-2 kanji
    // before a half-width katakana, or before a character whose trail byte is ASCII. The format
    // is code page 932, so it wins.
    QTest::newRow("level-2 kanji and a half-width katakana")
        << QByteArray("\xE0\xA0\xA1") + crlf(15) << 1 << u"燿｡"_s;
    QTest::newRow("菫色, 髮型 and an address")
        << QByteArray("\xE4\xBF\x90\x46\x81\x41\xE9\x9B\x8C\x5E Aoyama 2-1") + crlf(15) << 1
        << u"菫色、髮型 Aoyama 2-1"_s;
    // As UTF-8, 0xEA 0xA3 0x8E would be one character and 0x71 the letter q; as code page 932 the
    // four bytes are two kanji.
    QTest::newRow("凜子 and a telephone number")
        << QByteArray("\xEA\xA3\x8E\x71 090-1234-5678") + crlf(15) << 1 << u"凜子 090-1234-5678"_s;
    // So UTF-8 Japanese that happens to be valid code page 932 reads as code page 932; a store
    // with no edit gives the bytes back (writeBackUnedited).
    QTest::newRow("UTF-8 that is code page 932 too")
        << u"メモ"_s.toUtf8() + crlf(15) << 1 << u"繝｡繝｢"_s;
}

void TestPageFormat::encoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, entry);
    QFETCH(QString, text);
    const auto read = PageFormat::readPage(bytes);
    QVERIFY2(read.ok(), qPrintable(read.ok() ? QString() : read.error().reason));
    PageRecord expected;
    expected.entry(entry) = text;
    QCOMPARE(read.value(), expected);
}

void TestPageFormat::unreadable_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    QTest::newRow("empty file") << QByteArray()
                                << u"the file has 0 lines; a page needs at least 15"_s;
    QTest::newRow("one line") << QByteArray("x")
                              << u"the file has 1 line; a page needs at least 15"_s;
    QTest::newRow("14 lines with final line end")
        << crlf(14) << u"the file has 14 lines; a page needs at least 15"_s;
    // Thirteen line ends and unended text are 14 lines, the same count as 14 line ends: a final
    // line end closes a line and opens no new one.
    QTest::newRow("14 lines without final line end")
        << crlf(13) + "last" << u"the file has 14 lines; a page needs at least 15"_s;
    QTest::newRow("14 LF lines") << QByteArray("\n").repeated(14)
                                 << u"the file has 14 lines; a page needs at least 15"_s;

    // Bytes that are neither are refused, never substituted, naming where each reading fails.
    QTest::newRow("single byte 0x80 on line 3")
        << QByteArray("a\r\nb\r\nc\x80\r\n") + crlf(12)
        << u"the file is neither code page 932 nor UTF-8: line 3 holds bytes that are not code "
           "page 932 (0x80); line 3 holds bytes that are not UTF-8 (0x80)"_s;
    QTest::newRow("0xA0 in a LF-only file")
        << QByteArray("\n\n\n\n\xA0\n") + QByteArray("\n").repeated(10)
        << u"the file is neither code page 932 nor UTF-8: line 5 holds bytes that are not code "
           "page 932 (0xA0); line 5 holds bytes that are not UTF-8 (0xA0)"_s;
    QTest::newRow("unassigned double-byte code in the memo")
        << crlf(15) + "ok\r\n\x85\x40\r\n"
        << u"the file is neither code page 932 nor UTF-8: line 17 holds bytes that are not code "
           "page 932 (0x85 0x40); line 17 holds bytes that are not UTF-8 (0x85)"_s;
    QTest::newRow("lead byte at the end of the file")
        << crlf(15) + "\x82"
        << u"the file is neither code page 932 nor UTF-8: line 16 holds bytes that are not code "
           "page 932 (0x82); line 16 holds bytes that are not UTF-8 (0x82)"_s;
    QTest::newRow("lead byte before a line end")
        << QByteArray("\x82\r\n") + crlf(14)
        << u"the file is neither code page 932 nor UTF-8: line 1 holds bytes that are not code "
           "page 932 (0x82); line 1 holds bytes that are not UTF-8 (0x82)"_s;
    // A page of UTF-8 with one line pasted in from a code page 932 file.
    QTest::newRow("UTF-8 with a code page 932 line")
        << u"テスト"_s.toUtf8() + "\r\n\x83\x41\r\n" + crlf(13)
        << u"the file is neither code page 932 nor UTF-8: line 1 holds bytes that are not code "
           "page 932 (0x86 0xE3); line 2 holds bytes that are not UTF-8 (0x83)"_s;
    // The last character, 0xE6 0x9C 0xAC, has lost its third byte. After a mark code page 932 is
    // not tried, so the message speaks of one reading only.
    QTest::newRow("UTF-8 cut inside a character after a byte-order mark")
        << QByteArray("\xEF\xBB\xBF") + crlf(14) + u"日本"_s.toUtf8().chopped(1)
        << u"the file starts with the UTF-8 byte-order mark, but line 15 holds bytes that are "
           "not UTF-8 (0xE6 0x9C)"_s;
}

void TestPageFormat::unreadable() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const auto read = PageFormat::readPage(bytes);
    QVERIFY(!read.ok());
    QCOMPARE(read.error().reason, reason);
}

void TestPageFormat::unwritableCharacter_data() {
    QTest::addColumn<PageRecord>("record");
    QTest::addColumn<QString>("reason");

    // The emoji is two UTF-16 units in the record, but the message has to show one character and
    // one code point, not two halves.
    QTest::newRow("emoji in row 3") << recordWith({{3, u"ok \U0001F600"_s}})
                                    << u"row 3 holds \"\U0001F600\" (U+1F600), which code page 932 "
                                       "cannot hold"_s;
    QTest::newRow("euro sign in the memo's line 2")
        << recordWith({{15, u"line\r\n5 \u20AC"_s}})
        << u"the memo holds \"\u20AC\" (U+20AC) in its line 2, which code page 932 cannot "
           "hold"_s;
    // A lone CR or LF is no line break in the memo box; only CR LF counts a line.
    QTest::newRow("emoji in the memo's line 4, after a lone LF")
        << recordWith({{15, u"a\r\n\r\nb\nc\r\n\U0001F600"_s}})
        << u"the memo holds \"\U0001F600\" (U+1F600) in its line 4, which code page 932 "
           "cannot hold"_s;
    QTest::newRow("hanzi in entry 11, row 11")
        << recordWith({{11, u"\u4EEC"_s}})
        << u"row 11 holds \"\u4EEC\" (U+4EEC), which code page 932 cannot hold"_s;
    // Where code page 932 holds a form that reads as the same, the message offers it.
    QTest::newRow("yen sign in row 1") << recordWith({{1, u"\u00A5500"_s}})
                                       << u"row 1 holds \"\u00A5\" (U+00A5), which code page 932 "
                                          "cannot hold; \"\uFFE5\" (U+FFE5) can be stored in its "
                                          "place"_s;
    QTest::newRow("a name's kanji in the memo's line 2")
        << recordWith({{15, u"\u2014\r\n\u68EE\u9DD7\u5916"_s}})
        << u"the memo holds \"\u9DD7\" (U+9DD7) in its line 2, which code page 932 cannot "
           "hold; \"\u9D0E\" (U+9D0E) can be stored in its place"_s;
    QTest::newRow("lone surrogate") << recordWith({{2, QString(QChar(0xD800))}})
                                    << u"row 2 holds U+D800, which code page 932 cannot hold"_s;
}

void TestPageFormat::unwritableCharacter() {
    QFETCH(PageRecord, record);
    QFETCH(QString, reason);
    const auto written = PageFormat::writePage(record);
    QVERIFY(!written.ok());
    QCOMPARE(written.error().reason, reason);
}

// Any page read as code page 932, stored with no edit, gives back exactly its bytes: those
// that a fresh write would give otherwise included.
void TestPageFormat::writeBackUnedited_data() {
    QTest::addColumn<QByteArray>("bytes");

    // A fresh write of this empty record would give 15 lines, 30 bytes; the page has to stay at
    // its 36.
    QTest::newRow("the blank template: 18 lines") << PageFormat::blankPage();
    QTest::newRow("菫色 and 髮型, which are well-formed UTF-8 too")
        << QByteArray("\xE4\xBF\x90\x46\r\n\xE9\x9B\x8C\x5E") + crlf(14);
    QTest::newRow("NEC-selected IBM extension 0xED40, written 0xFA5C afresh")
        << QByteArray("\xED\x40") + crlf(15);
    // Code page 932 has these two characters at 0x81E0 and 0x8754 as well. The record keeps
    // characters and not codes, so only the original bytes can tell which codes to give back.
    QTest::newRow("NEC row 13 ≒ 0x8790 and IBM's roman numeral 0xFA4A in the memo")
        << crlf(14) + "\x87\x90\r\n\xFA\x4A\r\n";
    QTest::newRow("empty lines after the memo") << crlf(14) + "memo\r\n" + crlf(6);
    QTest::newRow("LF line ends") << QByteArray("\x82\xA0\n").repeated(15);
    QTest::newRow("no line end after the memo") << crlf(14) + "\x83\x81\x83\x82";
    QTest::newRow("UTF-8 that is code page 932 too") << u"メモ"_s.toUtf8() + crlf(15);
    QTest::newRow("rotated control codes") << QByteArray("\x1A\x1C\x7F") + crlf(15);
}

void TestPageFormat::writeBackUnedited() {
    QFETCH(QByteArray, bytes);
    // It starts at the opposite value, so the comparison below passes only if readPage() has set
    // it.
    PageFormat::Encoding encoding = PageFormat::Encoding::Utf8;
    const auto read = PageFormat::readPage(bytes, &encoding);
    QVERIFY(read.ok());
    QCOMPARE(encoding, PageFormat::Encoding::Cp932);
    QVERIFY(!PageFormat::readsAsUtf8(bytes));
    const auto written = PageFormat::writePage(read.value(), bytes);
    QVERIFY(written.ok());
    QCOMPARE(written.value().toHex(' '), bytes.toHex(' '));
}

// An edit, or a page that was UTF-8, is written in the format: CR LF, each character at the
// code a store gives it.
void TestPageFormat::editedPageWrittenAnew() {
    const QByteArray before = QByteArray("\xED\x40\n") + QByteArray("\n").repeated(16);
    auto record = PageFormat::readPage(before);
    QVERIFY(record.ok());
    record.value().entry(2) = u"x"_s;
    const auto written = PageFormat::writePage(record.value(), before);
    QVERIFY(written.ok());
    QCOMPARE(written.value(), QByteArray("\xFA\x5C\r\nx\r\n") + crlf(13));

    // Nothing is edited here. The original was UTF-8, so its bytes are not given back: the mark
    // goes and the text is written as code page 932.
    const QByteArray utf8 = QByteArray("\xEF\xBB\xBF") + "abc" + crlf(15);
    const auto fromUtf8 = PageFormat::readPage(utf8);
    QVERIFY(fromUtf8.ok());
    const auto converted = PageFormat::writePage(fromUtf8.value(), utf8);
    QVERIFY(converted.ok());
    QCOMPARE(converted.value(), QByteArray("abc") + crlf(15));
}

// Any text read from a UTF-8 page and stored reads back as the same text, in code page 932;
// only the seven JIS characters come back in code page 932's form.
void TestPageFormat::utf8TextStored_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("readBack");  // entry 1 as it reads back

    const QByteArray bom("\xEF\xBB\xBF");
    QTest::newRow("after a byte-order mark") << bom + u"メモ"_s.toUtf8() + crlf(15) << u"メモ"_s;
    QTest::newRow("not code page 932, with level-2 kanji")
        << u"～凜子、菫色"_s.toUtf8() + crlf(15) << u"～凜子、菫色"_s;
    // U+301C and U+FF5E are both stored as 0x8160, which reads as U+FF5E, so the first dash
    // changes and the second does not.
    QTest::newRow("the wave dash of Linux input methods")
        << u"10時〜12時 ～"_s.toUtf8() + crlf(15) << u"10時～12時 ～"_s;
    QTest::newRow("two-byte sequences only") << u"3×4 ±1"_s.toUtf8() + crlf(15) << u"3×4 ±1"_s;
}

void TestPageFormat::utf8TextStored() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readBack);
    // The variable holds the wrong answer before both readings: Cp932 before the UTF-8 page, then
    // Utf8, left by that reading, before the stored page.
    PageFormat::Encoding encoding = PageFormat::Encoding::Cp932;
    const auto read = PageFormat::readPage(bytes, &encoding);
    QVERIFY(read.ok());
    QCOMPARE(encoding, PageFormat::Encoding::Utf8);
    const auto written = PageFormat::writePage(read.value(), bytes);
    QVERIFY(written.ok());
    const auto again = PageFormat::readPage(written.value(), &encoding);
    QVERIFY(again.ok());
    QCOMPARE(encoding, PageFormat::Encoding::Cp932);
    QCOMPARE(again.value(), recordWith({{1, readBack}}));
}

// A break inside a box would push the later entries down a line in the file, so the write is
// refused. A lone LF or CR counts as much as CR LF, because reading ends a line at either.
void TestPageFormat::lineBreakInLineBox_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("value");

    QTest::newRow("LF in entry 1") << 1 << u"a\nb"_s;
    QTest::newRow("CR LF in entry 5") << 5 << u"a\r\nb"_s;
    QTest::newRow("CR at the end of entry 14") << 14 << u"a\r"_s;
}

void TestPageFormat::lineBreakInLineBox() {
    QFETCH(int, entry);
    QFETCH(QString, value);
    PageRecord record;
    record.entry(entry) = value;
    const auto written = PageFormat::writePage(record);
    QVERIFY(!written.ok());
    QCOMPARE(written.error().reason,
             QStringLiteral("row %1 is a one-line box but holds a line break").arg(entry));
}

QTEST_GUILESS_MAIN(TestPageFormat)
#include "tst_pageformat.moc"
