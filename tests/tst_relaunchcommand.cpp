// A button pinned from the window starts the program on the pages the window shows.
#include "RelaunchCommand.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestRelaunchCommand : public QObject {
    Q_OBJECT
private slots:
    void command_data();
    void command();
};

void TestRelaunchCommand::command_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("userFolder");
    QTest::addColumn<QString>("command");
    const QString program = uR"("C:\Program Files\Vantrelix\vantrelix.exe")"_s;
    QTest::newRow("the per-user folder") << uR"(C:\Users\さくら\AppData\Roaming\Vantrelix)"_s
                                         << true << program + u" --user-folder"_s;
    QTest::newRow("beside the program (the zip)")
        << uR"(C:\Users\さくら\Downloads\Vantrelix)"_s << false
        << program + uR"( "C:\Users\さくら\Downloads\Vantrelix")"_s;
    // Doubled before the closing quote, so that the program gets D:\ and not D:".
    QTest::newRow("a drive's root") << uR"(D:\)"_s << false << program + uR"( "D:\\")"_s;
    QTest::newRow("a share") << uR"(\\server\ページ)"_s << false
                             << program + uR"( "\\server\ページ")"_s;
}

void TestRelaunchCommand::command() {
    QFETCH(QString, folder);
    QFETCH(bool, userFolder);
    QFETCH(QString, command);
    QCOMPARE(relaunchCommand(uR"(C:\Program Files\Vantrelix\vantrelix.exe)"_s, folder, userFolder),
             command);
}

QTEST_APPLESS_MAIN(TestRelaunchCommand)
#include "tst_relaunchcommand.moc"
