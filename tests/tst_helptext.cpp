// The help's lines for a terminal: by display width, between words or Japanese characters as
// Japanese breaks, never inside a path.
#include "HelpText.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Three data-driven tests call the static functions of HelpText and compare their results exactly.
// A row gives the input and the expected result, so a change to the breaking rules shows up as a
// different list of lines.
class TestHelpText : public QObject {
    Q_OBJECT
private slots:
    void displayWidth_data();
    void displayWidth();
    void wrap_data();
    void wrap();
    void flowing_data();
    void flowing();
};

void TestHelpText::displayWidth_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("columns");
    QTest::newRow("ASCII") << u"--user-folder"_s << 13;
    QTest::newRow("kana and kanji") << u"ページを記憶"_s << 12;
    // Two full-width letters take two columns each and two half-width kana one each: 4 + 2 = 6.
    QTest::newRow("full-width letters, half-width kana") << u"ＡＢｱｲ"_s << 6;
    QTest::newRow("brackets and ideographic space") << u"「」（）　"_s << 10;
    // The first character is a surrogate pair but still one character of two columns; counting by
    // UTF-16 unit would give too much.
    QTest::newRow("outside the BMP") << u"𠮷野"_s << 4;
    // The accent adds no column to its letter.
    QTest::newRow("combining mark") << u"e\u0301"_s << 1;
}

void TestHelpText::displayWidth() {
    QFETCH(QString, text);
    QFETCH(int, columns);
    QCOMPARE(HelpText::displayWidth(text), columns);
}

void TestHelpText::wrap_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QStringList>("unbreakable");
    QTest::addColumn<QStringList>("lines");
    const QString path = u"/home/user/.local/share/vantrelix"_s;
    // The first line has 15 of 16 columns, and the next word would not fit. The space at a break
    // belongs to neither line.
    QTest::newRow("English at spaces")
        << u"Keep the window above other windows."_s << 16 << QStringList()
        << QStringList{u"Keep the window"_s, u"above other"_s, u"windows."_s};
    // The option is 13 columns wide and stays whole, running past the limit of 6 rather than being
    // cut.
    QTest::newRow("a word longer than the line") << u"a --user-folder b"_s << 6 << QStringList()
                                                 << QStringList{u"a"_s, u"--user-folder"_s, u"b"_s};
    QTest::newRow("Japanese by width") << u"あいうえおかきくけこ"_s << 10 << QStringList()
                                       << QStringList{u"あいうえお"_s, u"かきくけこ"_s};
    // Four characters take 8 columns; a fifth would need 10, so the ninth column stays empty.
    QTest::newRow("Japanese, odd width") << u"あいうえおかきくけこ"_s << 9 << QStringList()
                                         << QStringList{u"あいうえ"_s, u"おかきく"_s, u"けこ"_s};
    // No line starts with 。 or a long-vowel mark, none ends with 「.
    QTest::newRow("no 。 at a line's start")
        << u"あいうえ。かき"_s << 8 << QStringList() << QStringList{u"あいう"_s, u"え。かき"_s};
    QTest::newRow("no ー at a line's start") << u"あいうフォルダー"_s << 12 << QStringList()
                                             << QStringList{u"あいうフォル"_s, u"ダー"_s};
    // The bracket would just fit, as the fifth character in 10 columns, but moves down to stay
    // with what it opens.
    QTest::newRow("no 「 at a line's end") << u"あいうえ「かき」"_s << 10 << QStringList()
                                           << QStringList{u"あいうえ"_s, u"「かき」"_s};
    // The path is 33 columns wide, far over 20, yet is not cut. Its brackets stay attached to it,
    // and the text after them starts a new line.
    QTest::newRow("a path whole, on a line of its own")
        << u"フォルダー「%1」に記憶します"_s.arg(path) << 20 << QStringList{path}
        << QStringList{u"フォルダー"_s, u"「%1」"_s.arg(path), u"に記憶します"_s};
    // The path and ", which" make 33 + 7 = 40 columns, so a line may fill the width exactly.
    QTest::newRow("a path whole after English")
        << u"Keep the pages in your own folder, %1, which is created"_s.arg(path) << 40
        << QStringList{path}
        << QStringList{u"Keep the pages in your own folder,"_s, path + u", which"_s,
                       u"is created"_s};
    // With nothing listed as unbreakable, the name is cut once the line has six characters, or 12
    // columns. The opening bracket would still fit on the first line but may not end it.
    QTest::newRow("the same path unprotected breaks")
        << u"フォルダー「%1」"_s.arg(u"パス名パス名"_s) << 12 << QStringList()
        << QStringList{u"フォルダー"_s, u"「パス名パス"_s, u"名」"_s};
    // Both parts would fit on one line of 80 columns; the newline in the text still forces the
    // break.
    QTest::newRow("line breaks kept")
        << u"ab\ncd ef"_s << 80 << QStringList() << QStringList{u"ab"_s, u"cd ef"_s};
    // Six letters, a space and two wide characters make 11 columns; the next character would make
    // 13. A break may thus fall inside the Japanese part, without a space.
    QTest::newRow("English next to Japanese") << u"FOLDER を指定したときは"_s << 12 << QStringList()
                                              << QStringList{u"FOLDER を指"_s, u"定したときは"_s};
}

void TestHelpText::wrap() {
    QFETCH(QString, text);
    QFETCH(int, columns);
    QFETCH(QStringList, unbreakable);
    QFETCH(QStringList, lines);
    QCOMPARE(HelpText::wrap(text, columns, unbreakable), lines);
}

// A newline becomes a space next to English, but vanishes between two Japanese characters, where a
// space would show as a gap.
void TestHelpText::flowing_data() {
    QTest::addColumn<QString>("paragraph");
    QTest::addColumn<QString>("flowing");
    QTest::newRow("English") << u"puts its text on\nthe clipboard"_s
                             << u"puts its text on the clipboard"_s;
    QTest::newRow("Japanese") << u"各ボックスの\n「Copy」ボタン"_s
                              << u"各ボックスの「Copy」ボタン"_s;
    // One Latin neighbour is enough to keep the space.
    QTest::newRow("Japanese, then English")
        << u"指定した\n--user-folder"_s << u"指定した --user-folder"_s;
}

// Lines written for 80 columns are joined again before they are laid out by width.
void TestHelpText::flowing() {
    QFETCH(QString, paragraph);
    QFETCH(QString, flowing);
    QCOMPARE(HelpText::flowing(paragraph), flowing);
}

// No application object is created, so what these tests call has to work without one.
QTEST_APPLESS_MAIN(TestHelpText)
#include "tst_helptext.moc"
