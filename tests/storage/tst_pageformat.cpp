#include "PageFiles.h"
#include "PageFormat.h"

#include <QTest>

namespace {

PageRecord recordWith(std::initializer_list<std::pair<int, QString>> values) {
    PageRecord record;
    for (const auto& [entry, text] : values) record.entry(entry) = text;
    return record;
}

// Line 1 (with its line end), empty lines 2 to 14, then line 15 onwards.
QByteArray pageBytes(const QByteArray& line1, const QByteArray& fromLine15) {
    return line1 + crlf(13) + fromLine15;
}

}  // namespace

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
    void unreadable_data();
    void unreadable();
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
    QTest::newRow("abc and a two-line memo: 37 bytes")
        << recordWith({{1, u"abc"_qs}, {15, u"x\r\ny"_qs}})
        << QByteArray("abc\r\n") + crlf(13) + "x\r\ny\r\n";
    QTest::newRow("memo empty lines written as they are")
        << recordWith({{15, u"A\r\n\r\n\r\nB"_qs}}) << crlf(14) + "A\r\n\r\n\r\nB\r\n";
    QTest::newRow("entries in file order, blanks kept")
        << recordWith({{1, u" one "_qs}, {11, u"eleven"_qs}, {14, u"fourteen\t"_qs}})
        << QByteArray(" one \r\n") + crlf(9) + "eleven\r\n\r\n\r\nfourteen\t\r\n\r\n";

    // Code page 932, not plain Shift-JIS: backslash and tilde stay ASCII, NEC and IBM
    // extensions and half-width katakana have their own codes, and 0x5C may be a trail byte.
    QTest::newRow("backslash and tilde")
        << recordWith({{1, u"C:\\dir~"_qs}}) << pageBytes("C:\\dir~\r\n", "\r\n");
    QTest::newRow("NEC row 13 circled one")
        << recordWith({{1, u"\u2460"_qs}}) << pageBytes("\x87\x40\r\n", "\r\n");
    QTest::newRow("IBM extension kanji")
        << recordWith({{1, u"\u7E8A"_qs}}) << pageBytes("\xFA\x5C\r\n", "\r\n");
    QTest::newRow("IBM small roman numeral one")
        << recordWith({{1, u"\u2170"_qs}}) << pageBytes("\xFA\x40\r\n", "\r\n");
    QTest::newRow("half-width katakana")
        << recordWith({{1, u"\uFF71\uFF72"_qs}}) << pageBytes("\xB1\xB2\r\n", "\r\n");
    QTest::newRow("trail byte 0x5C")
        << recordWith({{1, u"\u8868\u793A"_qs}}) << pageBytes("\x95\x5C\x8E\xA6\r\n", "\r\n");
    QTest::newRow("control codes as on Windows")
        << recordWith({{1, u"\x1A\x1C\x7F"_qs}}) << pageBytes("\x1A\x1C\x7F\r\n", "\r\n");

    // The JIS X 0208 characters that Linux gives other code points are stored at their codes.
    QTest::newRow("wave dash") << recordWith({{1, u"\u301C"_qs}})
                               << pageBytes("\x81\x60\r\n", "\r\n");
    QTest::newRow("double vertical line")
        << recordWith({{1, u"\u2016"_qs}}) << pageBytes("\x81\x61\r\n", "\r\n");
    QTest::newRow("minus sign") << recordWith({{1, u"\u2212"_qs}})
                                << pageBytes("\x81\x7C\r\n", "\r\n");
    QTest::newRow("cent, pound, not") << recordWith({{1, u"\u00A2\u00A3\u00AC"_qs}})
                                      << pageBytes("\x81\x91\x81\x92\x81\xCA\r\n", "\r\n");
}

void TestPageFormat::writeBytes() {
    QFETCH(PageRecord, record);
    QFETCH(QByteArray, bytes);
    const auto written = PageFormat::writePage(record);
    QVERIFY2(written.ok(), qPrintable(written.ok() ? QString() : written.error().reason));
    QCOMPARE(written.value(), bytes);
}

void TestPageFormat::readBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PageRecord>("record");

    QTest::newRow("37-byte example") << QByteArray("abc\r\n") + crlf(13) + "x\r\ny\r\n"
                                     << recordWith({{1, u"abc"_qs}, {15, u"x\r\ny"_qs}});
    QTest::newRow("fifteen lines, the last without line end")
        << QByteArray("a\r\n") + crlf(13) + "memo" << recordWith({{1, u"a"_qs}, {15, u"memo"_qs}});
    QTest::newRow("empty memo lines between kept, trailing dropped")
        << crlf(14) + "A\r\n\r\nB\r\n\r\n\r\n"
        << recordWith({{15, u"A\r\n\r\nB"_qs}});
    QTest::newRow("memo starting with empty lines") << crlf(14) + "\r\n\r\nX\r\n"
                                                    << recordWith({{15, u"\r\n\r\nX"_qs}});
    QTest::newRow("later lines of a hand-edited file go into the memo")
        << crlf(14) + "m1\r\nm2\r\n  m3  " << recordWith({{15, u"m1\r\nm2\r\n  m3  "_qs}});
    QTest::newRow("LF-only file") << QByteArray("one\n") + QByteArray("\n").repeated(13) +
                                         "m1\n\nm2\n\n"
                                  << recordWith({{1, u"one"_qs}, {15, u"m1\r\n\r\nm2"_qs}});
    QTest::newRow("CR-only file") << QByteArray("one\r") + QByteArray("\r").repeated(13) +
                                         "m1\rm2\r"
                                  << recordWith({{1, u"one"_qs}, {15, u"m1\r\nm2"_qs}});
    QTest::newRow("mixed line ends")
        << QByteArray("a\nb\rc\r\n") + crlf(11) + "m1\nm2\r\n"
        << recordWith({{1, u"a"_qs}, {2, u"b"_qs}, {3, u"c"_qs}, {15, u"m1\r\nm2"_qs}});
    QTest::newRow("code page 932 characters")
        << pageBytes("\\~\x87\x40\xED\x40\xFA\x40\xB1\x95\x5C\x1A\x7F\r\n", "\r\n")
        << recordWith({{1, u"\\~\u2460\u7E8A\u2170\uFF71\u8868\x1A\x7F"_qs}});
}

void TestPageFormat::readBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(PageRecord, record);
    const auto read = PageFormat::readPage(bytes);
    QVERIFY2(read.ok(), qPrintable(read.ok() ? QString() : read.error().reason));
    QCOMPARE(read.value(), record);
}

void TestPageFormat::roundTrip_data() {
    QTest::addColumn<PageRecord>("record");
    QTest::addColumn<QString>("memoReadBack");

    QTest::newRow("empty") << PageRecord{} << QString();
    QTest::newRow("memo A, two empty lines, B")
        << recordWith({{15, u"A\r\n\r\n\r\nB"_qs}}) << u"A\r\n\r\n\r\nB"_qs;
    QTest::newRow("memo with trailing line breaks")
        << recordWith({{15, u"X\r\n\r\n"_qs}}) << u"X"_qs;
    QTest::newRow("memo with leading line breaks")
        << recordWith({{15, u"\r\n\r\nX"_qs}}) << u"\r\n\r\nX"_qs;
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
    for (int k = 1; k < kMemoEntry; ++k) {
        // U+301C is stored as 0x8160, which reads back as its code page 932 form U+FF5E.
        QCOMPARE(read.value().entry(k), QString(record.entry(k)).replace(u'\u301C', u'\uFF5E'));
    }
    QCOMPARE(read.value().entry(kMemoEntry), memoReadBack);
}

void TestPageFormat::unreadable_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    QTest::newRow("empty file") << QByteArray()
                                << u"the file has 0 lines; a page needs at least 15"_qs;
    QTest::newRow("one line") << QByteArray("x")
                              << u"the file has 1 line; a page needs at least 15"_qs;
    QTest::newRow("14 lines with final line end")
        << crlf(14) << u"the file has 14 lines; a page needs at least 15"_qs;
    QTest::newRow("14 lines without final line end")
        << crlf(13) + "last" << u"the file has 14 lines; a page needs at least 15"_qs;
    QTest::newRow("14 LF lines") << QByteArray("\n").repeated(14)
                                 << u"the file has 14 lines; a page needs at least 15"_qs;

    // Bytes that are not code page 932 are refused, never substituted.
    QTest::newRow("single byte 0x80 on line 3")
        << QByteArray("a\r\nb\r\nc\x80\r\n") + crlf(12)
        << u"line 3 holds bytes that are not code page 932 (0x80)"_qs;
    QTest::newRow("0xA0 in a LF-only file")
        << QByteArray("\n\n\n\n\xA0\n") + QByteArray("\n").repeated(10)
        << u"line 5 holds bytes that are not code page 932 (0xA0)"_qs;
    QTest::newRow("unassigned double-byte code in the memo")
        << crlf(15) + "ok\r\n\x85\x40\r\n"
        << u"line 17 holds bytes that are not code page 932 (0x85 0x40)"_qs;
    QTest::newRow("lead byte at the end of the file")
        << crlf(15) + "\x82" << u"line 16 holds bytes that are not code page 932 (0x82)"_qs;
    QTest::newRow("lead byte before a line end")
        << QByteArray("\x82\r\n") + crlf(14)
        << u"line 1 holds bytes that are not code page 932 (0x82)"_qs;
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

    QTest::newRow("emoji in row 3") << recordWith({{3, u"ok \U0001F600"_qs}})
                                    << u"row 3 holds \"\U0001F600\" (U+1F600), which code page 932 "
                                       "cannot hold"_qs;
    QTest::newRow("euro sign in the memo's line 2")
        << recordWith({{15, u"line\r\n5 \u20AC"_qs}})
        << u"row 15 (the memo) holds \"\u20AC\" (U+20AC) in its line 2, which code page 932 "
           "cannot hold"_qs;
    // A lone CR or LF is no line break in the memo box; only CR LF counts a line.
    QTest::newRow("emoji in the memo's line 4, after a lone LF")
        << recordWith({{15, u"a\r\n\r\nb\nc\r\n\U0001F600"_qs}})
        << u"row 15 (the memo) holds \"\U0001F600\" (U+1F600) in its line 4, which code page "
           "932 cannot hold"_qs;
    QTest::newRow("hanzi in entry 11, row 11")
        << recordWith({{11, u"\u4EEC"_qs}})
        << u"row 11 holds \"\u4EEC\" (U+4EEC), which code page 932 cannot hold"_qs;
    // Where code page 932 holds a form that reads as the same, the message offers it.
    QTest::newRow("yen sign in row 1") << recordWith({{1, u"\u00A5500"_qs}})
                                       << u"row 1 holds \"\u00A5\" (U+00A5), which code page 932 "
                                          "cannot hold; \"\uFFE5\" (U+FFE5) can be stored in its "
                                          "place"_qs;
    QTest::newRow("a name's kanji in the memo's line 2")
        << recordWith({{15, u"\u2014\r\n\u68EE\u9DD7\u5916"_qs}})
        << u"row 15 (the memo) holds \"\u9DD7\" (U+9DD7) in its line 2, which code page 932 "
           "cannot hold; \"\u9D0E\" (U+9D0E) can be stored in its place"_qs;
    QTest::newRow("lone surrogate") << recordWith({{2, QString(QChar(0xD800))}})
                                    << u"row 2 holds U+D800, which code page 932 cannot hold"_qs;
}

void TestPageFormat::unwritableCharacter() {
    QFETCH(PageRecord, record);
    QFETCH(QString, reason);
    const auto written = PageFormat::writePage(record);
    QVERIFY(!written.ok());
    QCOMPARE(written.error().reason, reason);
}

void TestPageFormat::lineBreakInLineBox_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("value");

    QTest::newRow("LF in entry 1") << 1 << u"a\nb"_qs;
    QTest::newRow("CR LF in entry 5") << 5 << u"a\r\nb"_qs;
    QTest::newRow("CR at the end of entry 14") << 14 << u"a\r"_qs;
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
