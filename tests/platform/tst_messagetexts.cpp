// What the system says, as messages show it: paths as the user knows them, the system's own
// sentences inside the program's without a second full stop.
#include "FileSystem.h"
#include "WindowsErrors.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestMessageTexts : public QObject {
    Q_OBJECT
private slots:
    void shownPath_data();
    void shownPath();
    void systemWordsEndWithoutFullStop_data();
    void systemWordsEndWithoutFullStop();
};

void TestMessageTexts::shownPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shown");
    QTest::newRow("long-path prefix")
        << uR"(\\?\C:\ユーザー\ページ)"_s << uR"(C:\ユーザー\ページ)"_s;
    QTest::newRow("a share's") << uR"(\\?\UNC\server\share\pages)"_s
                               << uR"(\\server\share\pages)"_s;
    QTest::newRow("a share's, lower case")
        << uR"(\\?\unc\server\share)"_s << uR"(\\server\share)"_s;
    // A path without the prefix passes through unchanged. The root keeps its last backslash, since
    // D: alone means the current folder on that drive.
    QTest::newRow("a drive") << uR"(D:\)"_s << uR"(D:\)"_s;
    QTest::newRow("a share") << uR"(\\server\share)"_s << uR"(\\server\share)"_s;
#ifdef Q_OS_WIN
    // Only Windows takes / as a separator, so only there can this be the prefix in another
    // spelling.
    QTest::newRow("forward slashes") << u"//?/C:/pages"_s << uR"(C:\pages)"_s;
#else
    QTest::newRow("POSIX") << u"/home/user/ページ"_s << u"/home/user/ページ"_s;
#endif
}

void TestMessageTexts::shownPath() {
    QFETCH(QString, path);
    QFETCH(QString, shown);
    QCOMPARE(Platform::shownPath(path), shown);
}

void TestMessageTexts::systemWordsEndWithoutFullStop_data() {
    QTest::addColumn<QString>("text");  // as FormatMessage gives it
    QTest::addColumn<QString>("words");
    // The line break follows the full stop, so it has to go first, or the stop would not be found
    // at the end.
    QTest::newRow("Japanese") << u"デバイスの種類が不正です。\r\n"_s
                              << u"デバイスの種類が不正です"_s;
    QTest::newRow("English") << u"The device type is invalid.\r\n"_s
                             << u"The device type is invalid"_s;
    QTest::newRow("full-width full stop")
        << u"アクセスが拒否されました．"_s << u"アクセスが拒否されました"_s;
    QTest::newRow("none") << u"error 1234"_s << u"error 1234"_s;
    // Only the stop at the very end goes; the one in 1.2 is part of the sentence.
    QTest::newRow("a full stop inside")
        << u"Version 1.2 is needed."_s << u"Version 1.2 is needed"_s;
}

void TestMessageTexts::systemWordsEndWithoutFullStop() {
    QFETCH(QString, text);
    QFETCH(QString, words);
    // Only the text is compared; the 1 is just some error number to go with it.
    QCOMPARE(Platform::WindowsErrors::error(1, text).systemText, words);
}

QTEST_APPLESS_MAIN(TestMessageTexts)
#include "tst_messagetexts.moc"
