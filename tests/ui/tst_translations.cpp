/*
 * Builds a Translations object for a given locale and checks the texts that then come out of the
 * window, the message boxes, the note and Qt's own contexts. The translations hold for the whole
 * application while the object lives, so tests with a window construct it first and leave its
 * removal to the end of the scope. Where start-up matters, a WindowController is wired to the
 * services before the window is shown, because showing it sets start-up going. Boxes are answered
 * by answerNextBox, armed beforehand, or replaced by the message list of QuietServices.
 */
#include "ActionNote.h"
#include "LineBox.h"
#include "ModalBox.h"
#include "PageWindow.h"
#include "QuietServices.h"
#include "TemporaryWorkingFolder.h"
#include "Translations.h"
#include "WindowController.h"
#include "WindowServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The program's texts and Qt's own follow the user's language; the window's captions do not.
class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs a slot once for each row made by the slot of the same name plus _data, so the
    // two names must change together.
    void language_data();
    void language();
    void removedWithTheObject();
    void messageNamesThePageFolder();
    void japaneseMessages_data();
    void japaneseMessages();
};

namespace {
// The texts of the box's buttons, sorted.
QStringList sortedButtons(const SeenBox& box) {
    QStringList buttons = box.buttons;
    // Sorted so that the comparisons do not depend on button order, which Qt varies by platform.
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
    // Qt's command line help, in the program's own words where it has them
    QTest::addColumn<QString>("usage");
    // In QString's order, by code unit: & comes before C, and C before D.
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
    // Sorted by code unit too: キ (U+30AD) comes before 記 (U+8A18), and after the shared 記憶 the
    // bracket comes before し.
    const QStringList japanese{"キャンセル", "記憶(&S)", "記憶しない(&N)"};
    QTest::newRow("ja_JP") << "ja_JP"
                           << "ja" << japanese << "11 行目"
                           << "記憶（ページをファイルに書き込む）"
                           << "使い方：%1";
    // A bare language code, with no territory, must give the same texts as ja_JP.
    QTest::newRow("ja") << "ja"
                        << "ja" << japanese << "11 行目"
                        << "記憶（ページをファイルに書き込む）"
                        << "使い方：%1";
}

void TestTranslations::language() {
    QFETCH(QString, locale);
    QFETCH(QString, language);
    QFETCH(QStringList, closeButtons);
    QFETCH(QString, line11);
    QFETCH(QString, store);
    QFETCH(QString, usage);
    // Stands before the window so that texts set during construction already find the
    // translations. Locals are destroyed in reverse order, so it also outlives the window.
    const Translations translations{QLocale(locale)};
    QCOMPARE(translations.language(), language);
    QCOMPARE(QCoreApplication::translate("QCommandLineParser", "Usage: %1"), usage);

    PageWindow window;
    WindowServices services(window);
    // Row 11 is the box named Text12; the name Text11 belongs to row 15.
    QCOMPARE(window.findChild<QWidget*>("Text12")->accessibleName(), line11);
    QCOMPARE(window.storeButton()->accessibleName(), store);
    // The captions stay as they are in every language.
    QCOMPARE(window.windowTitle(), QStringLiteral("Vantrelix"));
    QCOMPARE(window.copyButton(1)->text(), QStringLiteral("Copy"));
    QCOMPARE(window.storeButton()->text(), QStringLiteral("記憶"));
    QCOMPARE(window.pageButton(3)->text(), QStringLiteral("&3"));

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Armed before the question, because askStoreBeforeClose returns only once its box has been
    // answered. What the box showed is read through seen afterwards.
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
    // With no translator installed, tr() hands back its source text.
    QCOMPARE(WindowServices::tr("&Store"), QStringLiteral("&Store"));
    // The context of Qt's standard button texts: Qt's translation has to go as well as the
    // program's.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

// The start-up message is the one a user who started from the menu sees: in Japanese, with the
// page, its file and the full path of the page folder.
void TestTranslations::messageNamesThePageFolder() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A folder bearing the name of page 2's file cannot be opened as a file, which is what
    // provokes the message.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("pvx2.txt")));
    // The current folder belongs to the whole process, so the old one is kept for putting back.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    const Translations translations{QLocale(QStringLiteral("ja_JP"))};
    PageWindow window;
    WindowServices services(window);
    WindowController controller(services);
    controller.wireEvents();
    const auto seen = answerNextBox(Qt::Key_Escape);
    window.show();  // start-up runs and reports the folder in the way
    // Put back before the next check: a failing check returns at once, and the temporary folder is
    // deleted when the function ends.
    QVERIFY(QDir::setCurrent(before));
    // Runs the event loop until the box has been seen, since the report need not come within
    // show().
    QTRY_VERIFY(!seen->text.isEmpty());
    QVERIFY2(seen->text.contains(QStringLiteral("ページ 2（フォルダー「%1」の「pvx2.txt」）")
                                     .arg(QDir::toNativeSeparators(folder.path()))),
             qPrintable(seen->text));
    QVERIFY2(seen->text.contains(QStringLiteral("フォルダーです")), qPrintable(seen->text));
    QCOMPARE(sortedButtons(*seen), QStringList{QStringLiteral("OK")});
}

namespace {
enum class Act { Store, Paste, Type };
}  // namespace
// Lets Act be a column of the test table. The macro specialises a Qt template, so it has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Act)

// Whole Japanese texts as the user gets them, numbers with their separator even where the
// locale for numbers has another one.
void TestTranslations::japaneseMessages_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Act>("act");
    QTest::addColumn<QString>("shown");  // {folder}: the page folder
    // {folder} is filled in by the test itself, because the temporary folder's path is not known
    // while the rows are made.
    const QString page = u"ページ 1（フォルダー「{folder}」の「pvx1.txt」）を記憶できません："_s;
    const QString notWritten = u"\n\nファイルには書き込んでいません。"_s;
    QTest::newRow("a character Shift JIS lacks, in a line box")
        << 8 << u"森鷗外"_s << Act::Store
        << page +
               u"8 行目の「鷗」（U+9DD7）はシフトJIS にない文字のため、記憶できません。「鴎」"
               "（U+9D0E）に置き換えると記憶できます。"_s +
               notWritten;
    QTest::newRow("a character Shift JIS lacks, in the memo's line 4")
        << 15 << u"一\n二\n三\n森鷗外"_s << Act::Store
        << page +
               u"メモの 4 行目の「鷗」（U+9DD7）はシフトJIS にない文字のため、記憶できません。"
               "「鴎」（U+9D0E）に置き換えると記憶できます。"_s +
               notWritten;
    // One character over the limit of 1,000.
    QTest::newRow("a paste over the limit")
        << 9 << QString(1001, u'あ') << Act::Paste
        << u"9 行目に貼り付けられませんでした。貼り付けると 1,001 文字になり、上限の 1,000 "
           "文字を超えます（内容は変わっていません）。\n\nもっと短い文章を貼り付けてください。"
           "長い文章は、1 行 1,000 文字以内に分ければメモに貼り付けられます。"_s;
    // The row is exactly full, so the one key typed is already too many. This notice appears in
    // the window's note, not in a message.
    QTest::newRow("a key at the limit")
        << 9 << QString(1000, u'あ') << Act::Type << u"1 行に入力できるのは 1,000 文字までです"_s;
}

void TestTranslations::japaneseMessages() {
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(Act, act);
    QFETCH(QString, shown);
    // Declared first and so destroyed last, after the window and the controller that work in it.
    TemporaryWorkingFolder folder;
    QVERIFY(folder.isValid());
    // A default-constructed QLocale is the current default, here saved before it is replaced.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German));  // 1.000
    // A guard, because a failing check returns early and the default locale would otherwise stay
    // German for later tests.
    const auto restore = qScopeGuard([before] { QLocale::setDefault(before); });
    const Translations translations{QLocale(QStringLiteral("ja_JP"))};
    PageWindow window;
    QuietServices services(window);
    WindowController controller(services);
    controller.wireEvents();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The expected messages speak of page 1, so start-up must have turned it on before the row is
    // touched.
    QTRY_VERIFY(window.pageButton(1)->isChecked());

    switch (act) {
        case Act::Store:
            services.setRowText(row, text);
            window.storeButton()->click();
            break;
        case Act::Paste:
            QGuiApplication::clipboard()->setText(text);
            window.lineBox(row)->setFocus();
            QTest::keySequence(window.lineBox(row), QKeySequence::Paste);
            break;
        case Act::Type:
            services.setRowText(row, text);
            window.lineBox(row)->setFocus();
            QTest::keyClick(window.lineBox(row), Qt::Key_A);
            QTRY_COMPARE(window.note()->text(), shown);
            // Leaves here because the check below expects a message, and this case has its text in
            // the note.
            return;
    }
    // Exactly one message: a second report of the same failure would fail here too.
    QTRY_COMPARE(services.messages.size(), 1);
    QCOMPARE(services.messages.first(),
             QString(shown).replace(u"{folder}"_s, QDir::toNativeSeparators(folder.path())));
}

// The Q_OBJECT class is defined in a .cpp file, so its moc output is included after it.
QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
