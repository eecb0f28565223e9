/*
 * Searches Japanese texts for style faults with one function, faults(), used by two data-driven
 * tests. The first feeds it short samples with a known verdict, which shows that the rules fire
 * and spare what they should. The second collects the real texts from the source tree as rows and
 * expects no fault in them. The translation flag travels with each row and switches on two further
 * rules for the .ts texts. A file that cannot be opened ends the run in read(), so its texts
 * cannot go unchecked without notice.
 */
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

// The Japanese texts keep the style a Japanese reader expects: full-width brackets, question
// marks and colons in Japanese sentences, 1,000 with its separator, one word for one thing.
class TestJapaneseStyle : public QObject {
    Q_OBJECT
private slots:
    void rulesFindFaults_data();
    void rulesFindFaults();
    void texts_data();
    void texts();
};

namespace {

// Words the texts say otherwise, each with the word to use.
constexpr struct {
    const char16_t* word;
    // Goes only into the failure message, so it may list several choices.
    const char16_t* instead;
} kWords[] = {
    {u"文字列", u"文章, 内容 or 文字"},
    {u"記憶されていない", u"記憶していない"},
    {u"シフト JIS", u"シフトJIS"},
    {u"スニペットパッド", u"定型文パッド"},
    {u"作業ディレクトリ", u"フォルダー"},
    {u"ファイルは変更されていません", u"ファイルには書き込んでいません"},
    {u"未知", u"ありません"},
};

// Covers CJK punctuation and kana, the common ideographs and the full-width forms of ASCII. It
// looks at one UTF-16 unit, so a character outside the BMP does not count, nor do half-width kana.
bool isJapanese(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x3000 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) ||
           (u >= 0xFF01 && u <= 0xFF5E);
}

// The nearest character other than a space, from at in steps of step; none at either end.
QChar neighbour(const QString& text, qsizetype at, int step) {
    for (qsizetype i = at + step; i >= 0 && i < text.size(); i += step)
        if (text[i] != u' ') return text[i];
    // The null character is not Japanese, so a mark at the edge of the text is judged by its other
    // side alone.
    return {};
}

// What breaks the style in text. Placeholders, access keys "(&S)" and a command's "prog: "
// at the start are exempt, and so are a year and a code point's digits.
QStringList faults(QString text, bool translation) {
    static const QRegularExpression placeholder(u"%L?\\d"_s);
    static const QRegularExpression accessKey(u"\\(&.\\)"_s);
    static const QRegularExpression programPrefix(u"^%1: "_s);
    // The lookbehind keeps a match from starting inside a number or code such as U+9DD7. The
    // lookahead also rejects a following digit; without that, 12026年 would match by its first four
    // digits.
    static const QRegularExpression bigNumber(u"(?<![0-9A-Fa-f+x.,])\\d{4,}(?![0-9年])"_s);
    // %3 文字 matches but %L3 文字 does not: the L asks Qt for the locale's separators.
    static const QRegularExpression plainCount(u"%\\d+ (文字|MB)"_s);
    QStringList found;
    for (const auto& entry : kWords)
        if (text.contains(QStringView(entry.word)))
            found << u"%1 (say %2)"_s.arg(QStringView(entry.word), QStringView(entry.instead));
    if (translation && text.contains(u"コードページ"_s)) found << u"コードページ (say シフトJIS)"_s;
    // Must come before the placeholders are replaced below, or no % would be left to find.
    if (translation && text.contains(plainCount)) found << u"a count without %L, no 1,000"_s;
    // The prefix goes while it still reads %1. Placeholders then become a plain 0, which is not
    // Japanese: in 開けません (%1)。 the brackets are still caught by the ん and the 。 beside them.
    text.remove(accessKey).remove(programPrefix).replace(placeholder, u"0"_s);
    if (text.contains(bigNumber)) found << u"a number without its thousands separator"_s;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!u"()?:"_s.contains(text[i])) continue;
        // Quotes up to eight characters on either side of the mark; near the start, mid() clips
        // the negative position and shortens the piece to match.
        if (isJapanese(neighbour(text, i, -1)) || isJapanese(neighbour(text, i, 1)))
            found << u"half-width %1 in Japanese: …%2…"_s.arg(text[i]).arg(text.mid(i - 8, 17));
    }
    return found;
}

QString read(const QString& name) {
    QFile file(QStringLiteral(VANTRELIX_SOURCE_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(file.fileName()));
    return QString::fromUtf8(file.readAll());
}

}  // namespace

void TestJapaneseStyle::rulesFindFaults_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fault");
    const auto row = [](const char* name, const QString& text, bool fault) {
        QTest::newRow(name) << text << fault;
    };
    // The spaces around the brackets do not hide them, since neighbour() skips spaces.
    row("half-width parentheses", u"ページ 1 (フォルダー「a」の「pvx1.txt」) を"_s, true);
    row("full-width parentheses", u"ページ 1（フォルダー「a」の「pvx1.txt」）を"_s, false);
    row("a placeholder in half-width ones", u"開けません (%1)。"_s, true);
    row("a half-width question mark", u"記憶しますか?"_s, true);
    row("a half-width colon", u"使い方: %1"_s, true);
    row("a code's parentheses and colon", u"X11 (XWayland) or ja_JP:en"_s, false);
    row("a command's name first", u"%1: ディスプレイを開けません。"_s, false);
    row("an access key", u"記憶(&S)"_s, false);
    row("1000", u"1 行に入力できるのは 1000 文字までです"_s, true);
    row("1,000", u"1 行に入力できるのは 1,000 文字までです"_s, false);
    row("a code point and a year", u"「鷗」（U+9DD7）、2026年12月"_s, false);
    row("a count by %1", u"上限の %3 文字を超えます"_s, true);
    row("a count by %L1", u"上限の %L3 文字を超えます"_s, false);
    row("programmer talk", u"長い文字列は"_s, true);
    row("the passive", u"記憶されていない変更"_s, true);
    row("the code page's number", u"コードページ 932 で表せない"_s, true);
}

void TestJapaneseStyle::rulesFindFaults() {
    QFETCH(QString, text);
    QFETCH(bool, fault);
    // Passes true so that the rules kept for translations are tried as well. Only whether there is
    // a fault is compared, not which rule found it.
    QCOMPARE(!faults(text, true).isEmpty(), fault);
}

// Every Japanese text the user reads: the translation, the manual page, the desktop entry, the
// metainfo and the README's Japanese part.
void TestJapaneseStyle::texts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("translation");

    QXmlStreamReader ts(read(u"translations/vantrelix_ja.ts"_s));
    QString source;
    // A source element comes before its translation, so source holds the matching original when
    // the row is named. Reading an element's text fails on a child element, and the check after
    // the loop reports that.
    while (!ts.atEnd()) {
        if (ts.readNext() != QXmlStreamReader::StartElement) continue;
        if (ts.name() == u"source") source = ts.readElementText();
        if (ts.name() == u"translation")
            QTest::addRow("ts: %s", qPrintable(source.left(60).replace(u'\n', u' ')))
                << ts.readElementText() << true;
    }
    QVERIFY2(!ts.hasError(), qPrintable(ts.errorString()));

    // Drops font switches such as \fB and the backslash of an escaped hyphen, leaving the text as
    // it is read.
    static const QRegularExpression roff(u"\\\\f[BIRP]|\\\\(?=-)"_s);
    int line = 0;
    for (const QString& text : read(u"packaging/debian/ja/vantrelix.1"_s).split(u'\n')) {
        // Counted before comments are skipped, so that row names give the file's real line
        // numbers.
        ++line;
        if (!text.startsWith(u".\\\""_s))
            QTest::addRow("man page line %d", line) << QString(text).remove(roff) << false;
    }
    line = 0;
    for (const QString& text :
         read(u"packaging/io.github.vantrelix.Vantrelix.desktop"_s).split(u'\n')) {
        ++line;
        // Takes what follows the first equals sign, including any later ones.
        if (text.contains(u"[ja]="_s))
            QTest::addRow("desktop entry line %d", line) << text.section(u'=', 1) << false;
    }
    QXmlStreamReader metainfo(read(u"packaging/io.github.vantrelix.Vantrelix.metainfo.xml"_s));
    while (!metainfo.atEnd()) {
        // The row takes its line number before readElementText() moves the reader on.
        if (metainfo.readNext() == QXmlStreamReader::StartElement &&
            metainfo.attributes().value(u"xml:lang"_s) == u"ja")
            QTest::addRow("metainfo line %lld", metainfo.lineNumber())
                << metainfo.readElementText().simplified() << false;
    }
    QVERIFY2(!metainfo.hasError(), qPrintable(metainfo.errorString()));
    const QString readme = read(u"README.md"_s);
    const qsizetype start = readme.indexOf(u"## 概要"_s);
    QVERIFY(start >= 0);
    // Ends at the next second-level heading; a deeper one such as ### does not match, so
    // subsections stay in.
    const qsizetype end = readme.indexOf(u"\n## "_s, start + 1);
    QTest::newRow("README's Japanese part") << readme.mid(start, end - start) << false;
}

void TestJapaneseStyle::texts() {
    QFETCH(QString, text);
    QFETCH(bool, translation);
    const QStringList found = faults(text, translation);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u"; "_s) + u"\n  in: "_s + text));
}

QTEST_APPLESS_MAIN(TestJapaneseStyle)
#include "tst_japanesestyle.moc"
