/*
 * Holds the codec to two references: ICU's windows-31j table and the tables of docs/characters.md.
 * initTestCase() reads both once, and the tests compare them with each other first, then the codec
 * with them. A character may be kept, stored as the documented other character, or refused with
 * its place in the text; the tests go through every code point and every code of one or two bytes
 * to show that nothing is changed in silence. init() gives each test a fresh codec, which encode()
 * and the tests' own calls to decode() share.
 */
#include "Cp932Codec.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;

bool isSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// One code point, a lone surrogate too.
QString text(char32_t c) {
    // A surrogate goes in as a plain UTF-16 unit, so it reaches the codec as it is; above U+FFFF
    // the string has two units.
    if (c <= 0xFFFF) return QString(QChar(static_cast<char16_t>(c)));
    return QString::fromUcs4(&c, 1);
}

// At least four digits: 0xA5 gives U+00A5. The tests compare code points in this form so that a
// failure prints them readably.
QString hex(char32_t c) {
    return QStringLiteral("U+%1").arg(QString::number(c, 16).toUpper().rightJustified(4, u'0'));
}

// Doing nothing is what stops the conversion: ICU calls this with the error already set, and goes
// on only if the callback clears it.
void stopFromUnicode(const void*, UConverterFromUnicodeArgs*, const UChar*, int32_t, UChar32,
                     UConverterCallbackReason, UErrorCode*) {}

// ICU's windows-31j with its fallback table, as the codec must not use it: what ICU would store
// for each code point whose bytes do not read back as that code point.
struct IcuFallback {
    QByteArray bytes;
    // Empty when ICU could not decode the bytes. In the documented list it is the character of the
    // table's last column.
    QString readBack;
};

// Tries each code point by itself, to bytes and back. If the converter cannot be opened,
// *roundTrips is left as it was, and the zero in roundTrips_ then fails initTestCase().
QMap<char32_t, IcuFallback> icuFallbacks(int* roundTrips) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("windows-31j", &status);
    if (U_FAILURE(status)) return {};
    // A stop that stops: ICU's own would skip default-ignorable characters without a word.
    ucnv_setFromUCallBack(converter, stopFromUnicode, nullptr, nullptr, nullptr, &status);
    ucnv_setFallback(converter, true);
    QMap<char32_t, IcuFallback> fallbacks;
    *roundTrips = 0;
    for (char32_t c = 0; c <= kLastCodePoint; ++c) {
        if (isSurrogate(c)) continue;
        const QString source = text(c);
        char bytes[8];
        // ICU functions return at once when handed a status that already holds a failure, so
        // without this reset the first character with no code would make all later ones fail too.
        status = U_ZERO_ERROR;
        const int32_t length =
            ucnv_fromUChars(converter, bytes, sizeof bytes,
                            reinterpret_cast<const UChar*>(source.utf16()), source.size(), &status);
        // No code even with fallbacks on, so it belongs to neither group.
        if (U_FAILURE(status)) continue;
        UChar back[8];
        const int32_t backLength = ucnv_toUChars(converter, back, 8, bytes, length, &status);
        const QString readBack = U_SUCCESS(status)
                                     ? QString(reinterpret_cast<const QChar*>(back), backLength)
                                     : QString();
        // Reading back tells the two kinds apart: a fallback's bytes belong to another character,
        // which is what comes back.
        if (readBack == source)
            ++*roundTrips;
        else
            fallbacks.insert(c, {QByteArray(bytes, length), readBack});
    }
    ucnv_close(converter);
    return fallbacks;
}

// docs/characters.md, whose two tables are the promise: "| U+301C 〜 | WAVE DASH | 0x81 0x60 |
// U+FF5E ～ |" is stored as those bytes and read back as that character; "| U+00A5 ¥ | YEN SIGN |
// U+FFE5 ￥ |" is refused, and the message offers the last column.
struct Documented {
    QMap<char32_t, IcuFallback> stored;
    // From the refused character to the one offered in its place, as U+00A5 to U+FFE5.
    QMap<char32_t, char32_t> refused;
};

char32_t codePointCell(const QString& cell) {
    // "U+301C 〜" gives 0x301C; a cell that does not start with a code point gives 0.
    static const QRegularExpression pattern(QStringLiteral("^U\\+([0-9A-F]{4,6})\\b"));
    const QRegularExpressionMatch match = pattern.match(cell);
    return match.hasMatch() ? match.captured(1).toUInt(nullptr, 16) : 0;
}

// "0x81 0x60" gives the two bytes 81 60. One part that is no hex number, or lacks its 0x, makes
// the whole result empty, so that a mistyped cell shows up as a mismatch rather than as half a
// code.
QByteArray bytesCell(const QString& cell) {
    QByteArray bytes;
    for (const QString& part : cell.split(u' ', Qt::SkipEmptyParts)) {
        bool ok = false;
        bytes.append(static_cast<char>(part.toUInt(&ok, 16)));
        if (!ok || !part.startsWith(u"0x")) return {};
    }
    return bytes;
}

Documented documented() {
    // Read from the resources built into the test, so the working folder does not matter. If it is
    // not there the list is empty, which initTestCase() reports.
    QFile file(QStringLiteral(":/docs/characters.md"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    Documented list;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (!line.startsWith(u"| U+")) continue;
        QStringList cells = line.split(u'|');
        // The bars at both ends of a row give an empty first and last piece. The row for U+301C
        // splits into six pieces and keeps four cells; the one for U+00A5 splits into five and
        // keeps three.
        cells = cells.mid(1, cells.size() - 2);
        for (QString& cell : cells) cell = cell.trimmed();
        const char32_t typed = codePointCell(cells.first());
        // The number of cells alone tells the tables apart, so a column added to either would put
        // its rows in the wrong list or in none.
        if (cells.size() == 4)
            list.stored.insert(typed, {bytesCell(cells[2]), text(codePointCell(cells[3]))});
        else if (cells.size() == 3)
            list.refused.insert(typed, codePointCell(cells[2]));
    }
    return list;
}

}  // namespace

class TestCp932Codec : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void documentedListIsIcusFallbacks();
    void storedAsDocumented();
    void refusedAsDocumented();
    void everyCharacterKeptOrRefused();
    void everyCodeReadsAsAStorableCharacter();
    void refusalInText_data();
    void refusalInText();

private:
    std::unique_ptr<Cp932Codec> codec_;  // a new one for each test: none inherits another's state
    QMap<char32_t, IcuFallback> fallbacks_;
    int roundTrips_ = 0;
    Documented documented_;

    // Gives the bytes or the refusal, never both: what was stored before a refused character is
    // dropped here, which is why refusalInText() calls encodeAppend() itself.
    std::variant<QByteArray, Cp932Codec::EncodeError> encode(const QString& value) {
        QByteArray bytes;
        const auto result = codec_->encodeAppend(value, bytes);
        if (const auto* error = std::get_if<Cp932Codec::EncodeError>(&result)) return *error;
        return bytes;
    }
};

void TestCp932Codec::initTestCase() {
    fallbacks_ = icuFallbacks(&roundTrips_);
    documented_ = documented();
    // The tests loop over these lists and would pass with nothing checked if one were empty. A
    // failure here keeps Qt Test from running them at all.
    QVERIFY(roundTrips_ > 0);
    QVERIFY(!documented_.stored.isEmpty());
    QVERIFY(!documented_.refused.isEmpty());
    qInfo(
        "ICU windows-31j: %d code points round-trip, %lld more stored by fallback; documented: "
        "%lld stored as the same JIS character, %lld refused with a form to use",
        roundTrips_, static_cast<long long>(fallbacks_.size()),
        static_cast<long long>(documented_.stored.size()),
        static_cast<long long>(documented_.refused.size()));
}

void TestCp932Codec::init() {
    codec_ = std::make_unique<Cp932Codec>();
    QVERIFY2(codec_->openError().isEmpty(), qPrintable(codec_->openError()));
}

void TestCp932Codec::documentedListIsIcusFallbacks() {
    // Every fallback ICU has is documented, in one table, and nothing else is refused there.
    for (auto it = fallbacks_.cbegin(); it != fallbacks_.cend(); ++it) {
        const bool stored = documented_.stored.contains(it.key());
        const bool refused = documented_.refused.contains(it.key());
        // Unequal means in exactly one table: equal is either in both, "twice", or in neither,
        // "nowhere".
        QVERIFY2(
            stored != refused,
            qPrintable(QStringLiteral("%1 (%2) is stored by ICU's fallback table as %3 but "
                                      "documented %4")
                           .arg(hex(it.key()), text(it.key()), it.value().readBack,
                                stored ? QStringLiteral("twice") : QStringLiteral("nowhere"))));
    }
    for (auto it = documented_.refused.cbegin(); it != documented_.refused.cend(); ++it)
        QVERIFY2(fallbacks_.contains(it.key()), qPrintable(hex(it.key())));
    // A stored one is ICU's fallback to the same bytes, or one ICU lacks (cent, pound, not).
    for (auto it = documented_.stored.cbegin(); it != documented_.stored.cend(); ++it) {
        if (fallbacks_.contains(it.key())) QCOMPARE(fallbacks_[it.key()].bytes, it.value().bytes);
    }
}

void TestCp932Codec::storedAsDocumented() {
    for (auto it = documented_.stored.cbegin(); it != documented_.stored.cend(); ++it) {
        // The neighbours show that the character takes just its own bytes: a, U+301C, b is stored
        // as a, 81 60, b and reads back as a, U+FF5E, b.
        const QString typed = u'a' + text(it.key()) + u'b';
        const auto stored = encode(typed);
        QVERIFY2(std::holds_alternative<QByteArray>(stored), qPrintable(hex(it.key())));
        QCOMPARE(std::get<QByteArray>(stored), 'a' + it.value().bytes + 'b');
        const auto read = codec_->decode(std::get<QByteArray>(stored));
        QVERIFY(std::holds_alternative<QString>(read));
        QCOMPARE(std::get<QString>(read), u'a' + it.value().readBack + u'b');
        // What it reads back as is code page 932's own and is stored at the same code.
        QCOMPARE(std::get<QByteArray>(encode(it.value().readBack)), it.value().bytes);
    }
}

void TestCp932Codec::refusedAsDocumented() {
    for (auto it = documented_.refused.cbegin(); it != documented_.refused.cend(); ++it) {
        // Two characters stand before the refused one, so a correct offset is 2 and cannot be a
        // zero left at its default.
        const auto stored = encode(QStringLiteral("ab") + text(it.key()));
        QVERIFY2(std::holds_alternative<Cp932Codec::EncodeError>(stored),
                 qPrintable(hex(it.key()) + QStringLiteral(" is stored")));
        const auto& error = std::get<Cp932Codec::EncodeError>(stored);
        QCOMPARE(error.offset, 2);
        QCOMPARE(hex(error.codePoint), hex(it.key()));
        QCOMPARE(hex(error.instead), hex(it.value()));
        // The form offered can be stored, and reads back as itself.
        const auto instead = encode(text(error.instead));
        QVERIFY(std::holds_alternative<QByteArray>(instead));
        QCOMPARE(std::get<QString>(codec_->decode(std::get<QByteArray>(instead))),
                 text(error.instead));
    }
}

void TestCp932Codec::everyCharacterKeptOrRefused() {
    // Not only ICU's fallbacks: nothing else may be dropped or changed either (ICU's own
    // callbacks drop zero-width characters, and it uses fallbacks for private use regardless).
    int kept = 0;
    int refused = 0;
    // Surrogates are not skipped here as they are in icuFallbacks(): a lone one has to be refused
    // or read back unchanged like any other, and if kept it would add to a count that ICU's does
    // not include.
    for (char32_t c = 0; c <= kLastCodePoint; ++c) {
        const QString typed = text(c);
        const auto stored = encode(typed);
        if (const auto* error = std::get_if<Cp932Codec::EncodeError>(&stored)) {
            // The offset is where the character starts, also when it is two UTF-16 units, and the
            // code point is the whole one, not a half.
            QCOMPARE(error->offset, 0);
            QCOMPARE(hex(error->codePoint), hex(c));
            ++refused;
            continue;
        }
        const auto read = codec_->decode(std::get<QByteArray>(stored));
        QVERIFY2(std::holds_alternative<QString>(read), qPrintable(hex(c)));
        const QString readBack = std::get<QString>(read);
        // These do change, but only into the character the document promises. They are left out of
        // the count of those kept, as ICU's round trips do not include them either.
        if (documented_.stored.contains(c))
            QCOMPARE(readBack, documented_.stored[c].readBack);
        else if (readBack != typed)
            QFAIL(qPrintable(
                QStringLiteral("%1 is stored and reads back as %2").arg(hex(c), readBack)));
        else
            ++kept;
    }
    QCOMPARE(kept, roundTrips_);
    // The three groups must make up all 1,114,112 code points. A documented character that the
    // codec refused would be counted in two of them and break the sum.
    QCOMPARE(kept + refused + documented_.stored.size(), qsizetype(kLastCodePoint) + 1);
    qInfo("the codec: %d code points kept, %lld stored as the same JIS character, %d refused", kept,
          static_cast<long long>(documented_.stored.size()), refused);
}

void TestCp932Codec::everyCodeReadsAsAStorableCharacter() {
    // Each code reads as a character that is stored again and reads back the same.
    int codes = 0;
    int otherBytes = 0;
    for (int code = 0; code <= 0xFFFF; ++code) {
        QByteArray bytes;
        // Up to 0xFF the code is a single byte, zero included; above that the high byte comes
        // first, so 0x8160 is tried as 81 60.
        if (code <= 0xFF)
            bytes.append(static_cast<char>(code));
        else if (code >> 8 != 0)
            bytes.append(static_cast<char>(code >> 8)).append(static_cast<char>(code & 0xFF));
        const auto read = codec_->decode(bytes);
        // Not every value is a code: a lead byte by itself, for instance, has no character to
        // check.
        if (!std::holds_alternative<QString>(read)) continue;
        const QString character = std::get<QString>(read);
        if (character.size() != 1) continue;  // two one-byte codes
        ++codes;
        const auto stored = encode(character);
        QVERIFY2(std::holds_alternative<QByteArray>(stored),
                 qPrintable(hex(character[0].unicode())));
        // Other bytes are counted, not failed: where two codes stand for one character only one of
        // them can be written, so the check that follows is on the character.
        if (std::get<QByteArray>(stored) != bytes) ++otherBytes;
        QCOMPARE(std::get<QString>(codec_->decode(std::get<QByteArray>(stored))), character);
    }
    QVERIFY(codes > 0);
    qInfo("%d codes read; %d of them are a second code for their character, stored at the other",
          codes, otherBytes);
}

void TestCp932Codec::refusalInText_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("storedBefore");

    // Private use goes another way through ICU than the fallback table.
    QTest::newRow("private use after text") << u"ab\uF86F"_s << 2 << QByteArray("ab");
    // The offset counts UTF-16 units, not bytes: U+E000 is one unit but is stored as the two bytes
    // F0 40, so with the x three bytes precede a refusal at offset 2. The x also ends the \x40
    // escape, as it is no hex digit.
    QTest::newRow("user-defined character kept, private use after it refused")
        << u"\uE000x\uF86F"_s << 2 << QByteArray("\xF0\x40x");
    // U+F0000 is a surrogate pair in the string, and the offset is that of its first half.
    QTest::newRow("supplementary private use") << u"a\U000F0000"_s << 1 << QByteArray("a");
    QTest::newRow("the first of two refusals") << u"1\u9DD7\uF86F"_s << 1 << QByteArray("1");
    // The same two characters as in the row above, the other way round: whichever comes first is
    // reported, though ICU handles them differently.
    QTest::newRow("private use before a kanji refusal") << u"\uF86F\u9DD7"_s << 0 << QByteArray();
    QTest::newRow("after a rotated control") << u"\x1A\u00A5"_s << 1 << QByteArray("\x1A");
}

void TestCp932Codec::refusalInText() {
    QFETCH(QString, typed);
    QFETCH(int, offset);
    QFETCH(QByteArray, storedBefore);
    // Filled beforehand to show that encodeAppend() adds to what is there. After a refusal the
    // buffer keeps this and the bytes of the characters before the refused one; with a refusal at
    // offset 0 it is still just "head".
    QByteArray out("head");
    const auto result = codec_->encodeAppend(typed, out);
    QVERIFY(std::holds_alternative<Cp932Codec::EncodeError>(result));
    const auto& error = std::get<Cp932Codec::EncodeError>(result);
    QCOMPARE(error.offset, offset);
    // toUcs4() joins a surrogate pair, so for U+F0000 the expected code point is the whole one and
    // not U+DB80, its first half.
    QCOMPARE(hex(error.codePoint), hex(QStringView(typed).mid(offset).toUcs4().first()));
    QCOMPARE(out, "head" + storedBefore);
}

QTEST_GUILESS_MAIN(TestCp932Codec)
#include "tst_cp932codec.moc"
