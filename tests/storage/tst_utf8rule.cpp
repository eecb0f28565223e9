// The rule that tells a UTF-8 page from a code page 932 one, measured on Japanese text in code
// page 932: the kana and kanji lines of the test sources, fuzz seeds and translation, generated
// prose, every string of one and two characters, and the files of VANTRELIX_CP932_SAMPLES (a
// folder of code page 932 files, as scripts/measure-utf8-rule.sh makes from Japanese manual
// pages). Realistic text must never read as UTF-8.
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

// What was measured and how much of it would read as UTF-8.
struct Tally {
    int samples = 0;
    qint64 bytes = 0;
    QList<QByteArray> misread;

    void measure(const QByteArray& cp932) {
        ++samples;
        bytes += cp932.size();
        if (PageFormat::readsAsUtf8(cp932)) misread << cp932;
    }
    QString report(const char* what) const {
        return QStringLiteral("%1: %2 tested, %3 bytes, %4 read as UTF-8")
            .arg(QLatin1StringView(what))
            .arg(samples)
            .arg(bytes)
            .arg(misread.size());
    }
};

void measureLines(const QString& text, Tally& lines) {
    for (const QString& line : text.split(QRegularExpression(u"\r\n|\r|\n"_s)))
        if (isJapanese(line)) lines.measure(toCp932(line) + "\r\n");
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

}  // namespace

class TestUtf8Rule : public QObject {
    Q_OBJECT
private slots:
    void fixtureLines();
    void generatedProse();
    void shortestStrings();
    void samples();
};

void TestUtf8Rule::fixtureLines() {
    Tally lines;
    Tally files;
    for (const char* folder : {"tests", "fuzz/corpus", "translations"}) {
        QDirIterator it(QStringLiteral(VANTRELIX_SOURCE_DIR "/") + QLatin1StringView(folder),
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            const FileText text = textOf(bytes);
            measureLines(text.text, lines);
            // The seeds kept in code page 932 as they are, whole.
            if (text.cp932 && isJapanese(text.text)) files.measure(bytes);
        }
    }
    qInfo().noquote() << lines.report("fixture lines, each as a page");
    qInfo().noquote() << files.report("code page 932 fixture files");
    QVERIFY(lines.samples > 100);
    QVERIFY(files.samples > 0);
    QCOMPARE(lines.misread, QList<QByteArray>());
    QCOMPARE(files.misread, QList<QByteArray>());
}

void TestUtf8Rule::generatedProse() {
    Tally pages;
    Tally lines;
    for (const QByteArray& page : generatedPages(500)) {
        pages.measure(page);
        for (const QByteArray& line : page.split('\n')) lines.measure(line + '\n');
    }
    qInfo().noquote() << pages.report("generated pages of 20 lines");
    qInfo().noquote() << lines.report("generated lines, each as a page");
    QCOMPARE(pages.misread, QList<QByteArray>());
    QCOMPARE(lines.misread, QList<QByteArray>());
}

// No single character reads as UTF-8. Of the pairs, those with a half-width katakana first are
// two-byte UTF-8 at most and stay code page 932; the others that read as UTF-8 all begin with a
// character whose lead byte starts a sequence of three bytes (0xE0..0xEF: a JIS level-2 kanji or
// an NEC-selected IBM extension) or four (0xF0..0xF4: a user-defined character).
void TestUtf8Rule::shortestStrings() {
    const QList<Character> characters = cp932Characters();
    int singles = 0;
    for (const Character& c : characters) singles += PageFormat::readsAsUtf8(c.bytes + "\r\n");
    QCOMPARE(singles, 0);

    qint64 pairs = 0;
    qint64 misread = 0;
    QStringList examples;
    char pair[6];  // two characters of at most two bytes, CR LF
    for (const Character& first : characters) {
        const uchar lead = uchar(first.bytes[0]);
        // Any other first byte is ASCII, which leaves the second character alone, or a UTF-8
        // continuation byte, which no UTF-8 text starts with.
        if (lead < 0xC2) continue;
        for (const Character& second : characters) {
            ++pairs;
            // Forty-five million pages: no allocation for each.
            qsizetype size = 0;
            for (const char b : first.bytes) pair[size++] = b;
            for (const char b : second.bytes) pair[size++] = b;
            pair[size++] = '\r';
            pair[size++] = '\n';
            if (!PageFormat::readsAsUtf8(QByteArrayView(pair, size))) continue;
            ++misread;
            if (lead < 0xE0 || lead > 0xF4)
                QFAIL(qPrintable(u"read as UTF-8: "_s + first.text + second.text + u' ' +
                                 QString::fromLatin1((first.bytes + second.bytes).toHex(' '))));
            if (examples.size() < 6) examples << first.text + second.text;
        }
    }
    qInfo().noquote() << QStringLiteral(
                             "%1 characters; %2 pairs not ruled out by their first "
                             "byte, %3 of them read as UTF-8, such as %4")
                             .arg(characters.size())
                             .arg(pairs)
                             .arg(misread)
                             .arg(examples.join(u' '));
    QVERIFY(misread > 0);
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
        files.measure(bytes);
        auto text = Cp932Codec().decode(bytes);
        QVERIFY2(std::holds_alternative<QString>(text), qPrintable(file.fileName()));
        measureLines(std::get<QString>(text), lines);
    }
    qInfo().noquote() << files.report("sample files");
    qInfo().noquote() << lines.report("sample lines with kana or kanji, each as a page");
    QVERIFY(files.samples > 0);
    QCOMPARE(files.misread, QList<QByteArray>());
    QCOMPARE(lines.misread, QList<QByteArray>());
}

QTEST_GUILESS_MAIN(TestUtf8Rule)
#include "tst_utf8rule.moc"
