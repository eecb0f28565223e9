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
#include <QTimer>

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
struct Dialog {
    QString text;
    QString informativeText;
    QStringList buttons;  // in the order of the buttons on the screen
};

// Reads the next modal message box once it is up and closes it with its escape button.
void readNextDialog(Dialog* dialog) {
    auto* timer = new QTimer;
    auto deadline = std::make_shared<QDeadlineTimer>(5000);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box) {
            dialog->text = box->text();
            dialog->informativeText = box->informativeText();
            for (QAbstractButton* button : box->buttons()) dialog->buttons << button->text();
            dialog->buttons.sort();
            (box->escapeButton() ? box->escapeButton() : box->buttons().first())->click();
        }
        if (box || deadline->hasExpired()) timer->deleteLater();
    });
    timer->start(10);
}
}  // namespace

void TestTranslations::language_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("closeButtons");  // sorted
    QTest::addColumn<QString>("line11");
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("usage");  // Qt's command line help
    const QStringList english{"Cancel", "Don't Store", "Store"};
    QTest::newRow("C") << "C"
                       << "" << english << "Line 11"
                       << "記憶 (store the page)"
                       << "Usage: %1";
    QTest::newRow("en_US") << "en_US"
                           << "" << english << "Line 11"
                           << "記憶 (store the page)"
                           << "Usage: %1";
    // Qt has French, the program has not: all English rather than a mixture.
    QTest::newRow("fr_FR") << "fr_FR"
                           << "" << english << "Line 11"
                           << "記憶 (store the page)"
                           << "Usage: %1";
    const QStringList japanese{"キャンセル", "記憶", "記憶しない"};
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
    QCOMPARE(window.pageButton(3)->text(), QStringLiteral("3"));

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Dialog dialog;
    readNextDialog(&dialog);
    QCOMPARE(services.askStoreBeforeClose(QStringLiteral("question")),
             WindowServices::CloseChoice::Cancel);
    QCOMPARE(dialog.buttons, closeButtons);
}

void TestTranslations::removedWithTheObject() {
    {
        const Translations translations{QLocale(QStringLiteral("ja_JP"))};
        QCOMPARE(WindowServices::tr("Store"), QStringLiteral("記憶"));
    }
    QCOMPARE(WindowServices::tr("Store"), QStringLiteral("Store"));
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
    Dialog dialog;
    readNextDialog(&dialog);
    window.show();  // start-up runs and reports the folder in the way
    QVERIFY(QDir::setCurrent(before));
    QTRY_VERIFY(!dialog.text.isEmpty());
    QVERIFY2(dialog.text.contains(QStringLiteral("ページ 2 (pvx2.txt、フォルダー %1)")
                                      .arg(QDir::toNativeSeparators(folder.path()))),
             qPrintable(dialog.text));
    QVERIFY2(dialog.text.contains(QStringLiteral("フォルダーです")), qPrintable(dialog.text));
    QCOMPARE(dialog.buttons, QStringList{QStringLiteral("OK")});
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
