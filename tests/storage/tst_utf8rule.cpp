// The rule that tells a UTF-8 page from a code page 932 one, measured on both sides. Code page 932
// must never read as UTF-8: the kana and kanji lines of the sources' fixtures, every JIS level-2
// kanji beside ASCII, kana and kanji, Japanese names and places, generated prose, and the files
// of VANTRELIX_CP932_SAMPLES. UTF-8 that reads as code page 932 is counted, and must come back
// byte for byte from a store with no edit: the files of the sources and of VANTRELIX_UTF8_SAMPLES
// (scripts/measure-utf8-rule.sh makes both folders from what Debian installs).
#include "Cp932Codec.h"
#include "PageFormat.h"

#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTest>

#include <random>

using namespace Qt::StringLiterals;

namespace {

struct Character {
    QByteArray bytes;
    QString text;
};

// Every character code page 932 decodes, as its own bytes: printable ASCII, half-width katakana
// and the double-byte codes.
QList<Character> cp932Characters() {
    Cp932Codec codec;
    QList<Character> characters;
    auto add = [&](const QByteArray& bytes) {
        auto text = codec.decode(bytes);
        if (const auto* decoded = std::get_if<QString>(&text)) characters.append({bytes, *decoded});
    };
    for (int c = 0x20; c < 0x7F; ++c) add(QByteArray(1, char(c)));
    for (int c = 0xA1; c < 0xE0; ++c) add(QByteArray(1, char(c)));
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead < 0xE0) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail)
            if (trail != 0x7F) add(QByteArray(1, char(lead)) + char(trail));
    }
    return characters;
}

// The text in code page 932, leaving out what it cannot hold.
QByteArray toCp932(QStringView text) {
    Cp932Codec codec;
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QByteArray one;
        if (std::holds_alternative<std::monostate>(codec.encodeAppend(text.sliced(i, length), one)))
            bytes += one;
        i += length - 1;
    }
    return bytes;
}

bool isJapanese(QStringView line) {
    static const QRegularExpression kanaOrKanji(
        u"[\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}"
        "\\x{FF66}-\\x{FF9F}]"_s);
    return kanaOrKanji.match(line).hasMatch();
}

// A file's text: UTF-8 where it is, else code page 932.
struct FileText {
    QString text;
    bool cp932 = false;
};

FileText textOf(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError()) return {text, false};
    auto cp932 = Cp932Codec().decode(bytes);
    if (const auto* decoded = std::get_if<QString>(&cp932)) return {*decoded, true};
    return {};
}

QByteArray crlf15() {
    return QByteArray("\r\n").repeated(kPageFieldCount);
}

// What was measured and how much of it reads as UTF-8. Text that reads as code page 932 must
// come back from an unedited store as it was (a line is made a page with empty lines after it);
// changed collects what does not.
struct Tally {
    int samples = 0;
    qint64 bytes = 0;
    int asUtf8 = 0;
    QList<QByteArray> readAsUtf8;  // the first few
    QList<QByteArray> changed;

    // Without store, only how the page reads: for the tens of millions of short ones, whose
    // store the fuzz target and tst_pageformat hold.
    void measure(const QByteArray& page, bool store = true) {
        ++samples;
        bytes += page.size();
        if (PageFormat::readsAsUtf8(page)) {
            if (++asUtf8 <= 20) readAsUtf8 << page;
            return;
        }
        if (!store) return;
        const QByteArray whole = page.count('\n') >= kPageFieldCount ? page : page + crlf15();
        // A page with a line over the limit is never shown, so never stored.
        const auto read = PageFormat::readPage(whole);
        if (!read) return;
        const auto written = PageFormat::writePage(read.value(), whole);
        if (!written || written.value() != whole) changed << page;
    }
    // One row of the table in docs/page-files.md.
    QString report(const char* what) const {
        return QStringLiteral("| %1 | %2 | %3 | %4 |")
            .arg(QLatin1StringView(what))
            .arg(samples)
            .arg(bytes)
            .arg(asUtf8);
    }
};

void measureLines(const QString& text, Tally& lines) {
    for (const QString& line : text.split(QRegularExpression(u"\r\n|\r|\n"_s)))
        if (isJapanese(line)) lines.measure(toCp932(line) + "\r\n");
}

void measureUtf8Lines(const QString& text, Tally& lines) {
    for (const QString& line : text.split(QRegularExpression(u"\r\n|\r|\n"_s)))
        if (isJapanese(line)) lines.measure(line.toUtf8() + "\r\n");
}

// Code page 932 must never read as UTF-8.
void checkCp932(const Tally& tally) {
    QCOMPARE(tally.readAsUtf8, QList<QByteArray>());
    QCOMPARE(tally.changed, QList<QByteArray>());
}

// Sentences from the kana and kanji tables: kanji words (one in ten from JIS level 2) with
// hiragana endings and particles, katakana words, now and then half-width katakana and digits,
// 、 and 。 between.
QList<QByteArray> generatedPages(int count) {
    QList<Character> hiragana, katakana, kanji1, kanji2, halfWidth;
    for (const Character& c : cp932Characters()) {
        const char16_t u = c.text[0].unicode();
        const int code = c.bytes.size() == 2 ? (uchar(c.bytes[0]) << 8 | uchar(c.bytes[1])) : 0;
        if (u >= 0x3041 && u <= 0x3093)
            hiragana << c;
        else if (u >= 0x30A1 && u <= 0x30F6)
            katakana << c;
        else if (u >= 0xFF66 && u <= 0xFF9F)
            halfWidth << c;
        else if (code >= 0x889F && code <= 0x9872)
            kanji1 << c;
        else if (code >= 0x989F && code <= 0xEAA4)
            kanji2 << c;
    }
    std::mt19937 random(932);
    auto pick = [&](const QList<Character>& from) {
        return from[std::uniform_int_distribution<qsizetype>(0, from.size() - 1)(random)].bytes;
    };
    auto chance = [&](int percent) { return int(random() % 100) < percent; };
    auto run = [&](const QList<Character>& from, int most) {
        QByteArray bytes;
        for (int n = 1 + int(random() % most); n > 0; --n) bytes += pick(from);
        return bytes;
    };
    QList<QByteArray> pages;
    for (int p = 0; p < count; ++p) {
        QByteArray page;
        for (int line = 0; line < 20; ++line) {
            for (int word = 0; word < 8; ++word) {
                if (chance(15))
                    page += run(katakana, 5);
                else if (chance(5))
                    page += run(halfWidth, 6);
                else if (chance(5))
                    page += QByteArray::number(int(random() % 10000));
                else
                    page += run(kanji1, 2) + (chance(10) ? pick(kanji2) : QByteArray());
                page += run(hiragana, 3);
                if (chance(20)) page += chance(50) ? "\x81\x41" : "\x81\x42";
            }
            page += "\r\n";
        }
        pages << page;
    }
    return pages;
}

// Every character of the kinds a level-2 kanji meets in Japanese text.
struct Neighbours {
    QList<Character> levelTwo;
    QList<Character> all;  // ASCII, half-width katakana, hiragana, katakana, level-1 and level-2
    QList<Character> few;  // some of each, with lead and trail bytes across their ranges
};

Neighbours neighbours() {
    constexpr int kSpread[6] = {24, 16, 21, 22, 742, 848};
    Neighbours n;
    int kinds[6] = {};
    for (const Character& c : cp932Characters()) {
        const char16_t u = c.text[0].unicode();
        const int code = c.bytes.size() == 2 ? (uchar(c.bytes[0]) << 8 | uchar(c.bytes[1])) : 0;
        int kind = -1;
        if (c.bytes.size() == 1)
            kind = u < 0x80 ? 0 : 1;
        else if (u >= 0x3041 && u <= 0x3093)
            kind = 2;
        else if (u >= 0x30A1 && u <= 0x30F6)
            kind = 3;
        else if (code >= 0x889F && code <= 0x9872)
            kind = 4;
        else if (code >= 0x989F && code <= 0xEAA4)
            kind = 5;
        if (kind < 0) continue;
        if (kind == 5) n.levelTwo << c;
        n.all << c;
        // Four of each kind, spread over its range.
        if (kinds[kind]++ % kSpread[kind] == 0) n.few << c;
    }
    return n;
}

}  // namespace

class TestUtf8Rule : public QObject {
    Q_OBJECT
private slots:
    void fixtureLines();
    void levelTwoKanji();
    void namesAndPlaces();
    void generatedProse();
    void samples();
    void utf8Samples();
};

void TestUtf8Rule::fixtureLines() {
    Tally lines, files, utf8Lines, utf8Files;
    for (const char* folder : {"tests", "fuzz/corpus", "translations", "docs"}) {
        QDirIterator it(QStringLiteral(VANTRELIX_SOURCE_DIR "/") + QLatin1StringView(folder),
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            const FileText text = textOf(bytes);
            if (!isJapanese(text.text)) continue;
            measureLines(text.text, lines);
            // The seeds kept in code page 932 as they are, whole; the rest are editors' UTF-8.
            if (text.cp932) {
                files.measure(bytes);
            } else {
                measureUtf8Lines(text.text, utf8Lines);
                utf8Files.measure(bytes);
            }
        }
    }
    qInfo().noquote() << lines.report("code page 932: kana and kanji lines of the sources");
    qInfo().noquote() << files.report("code page 932: fixture files, whole");
    qInfo().noquote() << utf8Lines.report("UTF-8: kana and kanji lines of the sources");
    qInfo().noquote() << utf8Files.report("UTF-8: files of the sources with kana or kanji, whole");
    QVERIFY(lines.samples > 100);
    QVERIFY(files.samples > 0);
    checkCp932(lines);
    checkCp932(files);
    // What reads as code page 932 anyway is written back as it was.
    QCOMPARE(utf8Lines.changed, QList<QByteArray>());
    QCOMPARE(utf8Files.changed, QList<QByteArray>());
}

// Every level-2 kanji (whose lead byte 0xE0..0xEA begins a three-byte UTF-8 sequence) before and
// after every character it meets, and between two of a smaller set.
void TestUtf8Rule::levelTwoKanji() {
    const Neighbours n = neighbours();
    Tally pairs, triples;
    for (const Character& k : n.levelTwo) {
        for (const Character& other : n.all) {
            pairs.measure(k.bytes + other.bytes + "\r\n", false);
            pairs.measure(other.bytes + k.bytes + "\r\n", false);
        }
        for (const Character& a : n.few) {
            for (const Character& b : n.few) {
                triples.measure(k.bytes + a.bytes + b.bytes + "\r\n", false);
                triples.measure(a.bytes + k.bytes + b.bytes + "\r\n", false);
            }
        }
    }
    qInfo().noquote() << QStringLiteral("%1 level-2 kanji, %2 neighbours, %3 in triples")
                             .arg(n.levelTwo.size())
                             .arg(n.all.size())
                             .arg(n.few.size());
    qInfo().noquote() << pairs.report("code page 932: level-2 kanji pairs");
    qInfo().noquote() << triples.report("code page 932: level-2 kanji triples");
    QVERIFY(n.levelTwo.size() > 3000);
    QCOMPARE(n.few.size(), 24);
    checkCp932(pairs);
    checkCp932(triples);
}

// Names and places as they are written in an address book, alone and beside what goes with them.
void TestUtf8Rule::namesAndPlaces() {
    QFile file(QStringLiteral(VANTRELIX_SOURCE_DIR "/tests/storage/data/japanese-names.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList names;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
        if (!line.startsWith(u'#')) names += line.split(u' ', Qt::SkipEmptyParts);
    QVERIFY(names.size() > 400);
    Tally tally;
    Cp932Codec codec;
    for (const QString& name : names) {
        QByteArray bytes;
        QVERIFY2(std::holds_alternative<std::monostate>(codec.encodeAppend(name, bytes)),
                 qPrintable(name));
        for (const QByteArray& page :
             {bytes, bytes + "F", bytes + "\x81\x40" + "090-1234-5678", "Aoyama " + bytes,
              bytes + "\xBB\xDD", bytes + "\x97\x6C", bytes + "\x82\xB3\x82\xF1"})  // ｻﾝ 様 さん
            tally.measure(page + "\r\n");
    }
    qInfo().noquote() << tally.report("code page 932: names and places, with what goes with them");
    checkCp932(tally);
}

void TestUtf8Rule::generatedProse() {
    Tally pages;
    Tally lines;
    for (const QByteArray& page : generatedPages(500)) {
        pages.measure(page);
        for (const QByteArray& line : page.split('\n')) lines.measure(line + '\n');
    }
    qInfo().noquote() << pages.report("code page 932: generated pages of 20 lines");
    qInfo().noquote() << lines.report("code page 932: generated lines");
    checkCp932(pages);
    checkCp932(lines);
}

void TestUtf8Rule::samples() {
    const QString folder = qEnvironmentVariable("VANTRELIX_CP932_SAMPLES");
    if (folder.isEmpty()) QSKIP("VANTRELIX_CP932_SAMPLES names no folder of code page 932 files");
    Tally files;
    Tally lines;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        auto text = Cp932Codec().decode(bytes);
        QVERIFY2(std::holds_alternative<QString>(text), qPrintable(file.fileName()));
        if (!isJapanese(std::get<QString>(text))) continue;
        files.measure(bytes);
        measureLines(std::get<QString>(text), lines);
    }
    qInfo().noquote() << files.report("code page 932: sample files, whole");
    qInfo().noquote() << lines.report("code page 932: sample lines with kana or kanji");
    QVERIFY(files.samples > 0);
    checkCp932(files);
    checkCp932(lines);
}

// UTF-8 files: how many read as UTF-8, whole and line by line; those that read as code page 932
// must be written back unchanged by a store with no edit.
void TestUtf8Rule::utf8Samples() {
    const QString folder = qEnvironmentVariable("VANTRELIX_UTF8_SAMPLES");
    if (folder.isEmpty()) QSKIP("VANTRELIX_UTF8_SAMPLES names no folder of UTF-8 files");
    Tally files;
    Tally lines;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(bytes);
        if (utf8.hasError() || !isJapanese(text)) continue;
        files.measure(bytes);
        measureUtf8Lines(text, lines);
    }
    qInfo().noquote() << files.report("UTF-8: sample files with kana or kanji, whole");
    qInfo().noquote() << lines.report("UTF-8: sample lines with kana or kanji");
    QVERIFY(files.samples > 0);
    QCOMPARE(files.changed, QList<QByteArray>());
    QCOMPARE(lines.changed, QList<QByteArray>());
}

QTEST_GUILESS_MAIN(TestUtf8Rule)
#include "tst_utf8rule.moc"
