#include "ModalBox.h"
#include "PageWindow.h"
#include "Translations.h"
#include "WindowController.h"
#include "WindowServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

// The program's texts and Qt's own follow the user's language; the window's captions do not.
class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    void language_data();
    void language();
    void removedWithTheObject();
    void messageNamesThePageFolder();
};

namespace {
// The texts of the box's buttons, sorted.
QStringList sortedButtons(const SeenBox& box) {
    QStringList buttons = box.buttons;
    buttons.sort();
    return buttons;
}
}  // namespace

void TestTranslations::language_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("closeButtons");  // sorted
    QTest::addColumn<QString>("line11");
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("usage");  // Qt's command line help
    const QStringList english{"&Store", "Cancel", "Do&n't Store"};
    QTest::newRow("C") << "C"
                       << "" << english << "Row 11"
                       << "Store page (記憶)"
                       << "Usage: %1";
    QTest::newRow("en_US") << "en_US"
                           << "" << english << "Row 11"
                           << "Store page (記憶)"
                           << "Usage: %1";
    // Qt has French, the program has not: all English rather than a mixture.
    QTest::newRow("fr_FR") << "fr_FR"
                           << "" << english << "Row 11"
                           << "Store page (記憶)"
                           << "Usage: %1";
    const QStringList japanese{"キャンセル", "記憶(&S)", "記憶しない(&N)"};
    QTest::newRow("ja_JP") << "ja_JP"
                           << "ja" << japanese << "11 行目"
                           << "記憶 (ページをファイルに書き込む)"
                           << "使い方: %1";
    QTest::newRow("ja") << "ja"
                        << "ja" << japanese << "11 行目"
                        << "記憶 (ページをファイルに書き込む)"
                        << "使い方: %1";
}

void TestTranslations::language() {
    QFETCH(QString, locale);
    QFETCH(QString, language);
    QFETCH(QStringList, closeButtons);
    QFETCH(QString, line11);
    QFETCH(QString, store);
    QFETCH(QString, usage);
    const Translations translations{QLocale(locale)};
    QCOMPARE(translations.language(), language);
    QCOMPARE(QCoreApplication::translate("QCommandLineParser", "Usage: %1"), usage);

    PageWindow window;
    WindowServices services(window);
    QCOMPARE(window.findChild<QWidget*>("Text12")->accessibleName(), line11);
    QCOMPARE(window.storeButton()->accessibleName(), store);
    // The captions stay as they are in every language.
    QCOMPARE(window.windowTitle(), QStringLiteral("Vantrelix"));
    QCOMPARE(window.copyButton(1)->text(), QStringLiteral("Copy"));
    QCOMPARE(window.storeButton()->text(), QStringLiteral("記憶"));
    QCOMPARE(window.pageButton(3)->text(), QStringLiteral("&3"));

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto seen = answerNextBox(Qt::Key_Escape);
    QCOMPARE(services.askStoreBeforeClose(QStringLiteral("question")),
             WindowServices::CloseChoice::Cancel);
    QCOMPARE(sortedButtons(*seen), closeButtons);
}

void TestTranslations::removedWithTheObject() {
    {
        const Translations translations{QLocale(QStringLiteral("ja_JP"))};
        QCOMPARE(WindowServices::tr("&Store"), QStringLiteral("記憶(&S)"));
    }
    QCOMPARE(WindowServices::tr("&Store"), QStringLiteral("&Store"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

// The start-up message is the one a user who started from the menu sees: in Japanese, with the
// page, its file and the full path of the page folder.
void TestTranslations::messageNamesThePageFolder() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("pvx2.txt")));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    const Translations translations{QLocale(QStringLiteral("ja_JP"))};
    PageWindow window;
    WindowServices services(window);
    WindowController controller(services);
    controller.wireEvents();
    const auto seen = answerNextBox(Qt::Key_Escape);
    window.show();  // start-up runs and reports the folder in the way
    QVERIFY(QDir::setCurrent(before));
    QTRY_VERIFY(!seen->text.isEmpty());
    QVERIFY2(seen->text.contains(QStringLiteral("ページ 2 (フォルダー「%1」の「pvx2.txt」)")
                                     .arg(QDir::toNativeSeparators(folder.path()))),
             qPrintable(seen->text));
    QVERIFY2(seen->text.contains(QStringLiteral("フォルダーです")), qPrintable(seen->text));
    QCOMPARE(sortedButtons(*seen), QStringList{QStringLiteral("OK")});
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
