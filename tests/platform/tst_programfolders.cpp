// Where a program started without a page folder keeps its pages: not in Windows' own folder nor
// in the installed program's, by Windows' rules for names, with the folders given.
#include "ProgramFolders.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestProgramFolders : public QObject {
    Q_OBJECT
private slots:
    void programsPlace_data();
    void programsPlace();
};

// The rows for Windows' own folder say the program is not installed, so a true there can come only
// from the Windows folder.
void TestProgramFolders::programsPlace_data() {
    QTest::addColumn<QString>("working");
    QTest::addColumn<bool>("installed");  // the program's folder holds the installer's uninstaller
    QTest::addColumn<bool>("programs");

    const QString installed = uR"(C:\Users\山田\AppData\Local\Programs\Vantrelix)"_s;
    QTest::newRow("System32") << uR"(C:\Windows\System32)"_s << false << true;
    QTest::newRow("the Windows folder itself") << uR"(C:\Windows)"_s << false << true;
    // The given folder is C:\Windows without the backslash, so the two must be compared with the
    // trailing separator left out of account.
    QTest::newRow("the Windows folder, ending in a backslash")
        << uR"(C:\Windows\)"_s << false << true;
    QTest::newRow("a folder under System32")
        << uR"(C:\Windows\System32\WindowsPowerShell\v1.0)"_s << false << true;
    QTest::newRow("another case") << uR"(c:\WINDOWS\system32)"_s << false << true;
    QTest::newRow("forward slashes") << u"C:/Windows/SysWOW64"_s << false << true;
    // This begins with the same characters as C:\Windows, so a plain prefix comparison would take
    // it; a match has to end at the end of the path or at a separator.
    QTest::newRow("a name that only starts the same") << uR"(C:\Windows.old)"_s << false << false;
    QTest::newRow("the installed program's folder") << installed << true << true;
    QTest::newRow("the installed program's folder in another case")
        << installed.toUpper() << true << true;
    QTest::newRow("a folder in the installed program's")
        << installed + uR"(\platforms)"_s << true << true;
    // The same path as in the installed rows, but without the uninstaller: pages may be kept
    // beside a program that was only unpacked.
    QTest::newRow("the zip's folder") << installed << false << false;
    // The parent holds the program's folder but does not lie in it, so containment counts in one
    // direction only.
    QTest::newRow("beside the installed program")
        << uR"(C:\Users\山田\AppData\Local\Programs)"_s << true << false;
    QTest::newRow("an ordinary folder") << uR"(C:\Users\山田\Documents\定型文)"_s << true << false;
    QTest::newRow("the root of a USB stick") << uR"(E:\)"_s << true << false;
}

void TestProgramFolders::programsPlace() {
    QFETCH(QString, working);
    QFETCH(bool, installed);
    QFETCH(bool, programs);
    Platform::ProgramFolders folders;
    folders.windowsFolder = uR"(C:\Windows)"_s;
    // This must stay the same path as "installed" in the data function, whose rows are built from
    // it; otherwise the rows expecting true for that folder would fail.
    folders.programFolder = uR"(C:\Users\山田\AppData\Local\Programs\Vantrelix)"_s;
    folders.installed = installed;
    QCOMPARE(Platform::isProgramsPlace(working, folders), programs);
}

QTEST_GUILESS_MAIN(TestProgramFolders)
#include "tst_programfolders.moc"
