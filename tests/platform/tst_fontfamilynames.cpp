#include "FontFamilyNames.h"

#include <QTest>

// Run under C and under ja_JP.UTF-8: the names must not depend on the locale.
class TestFontFamilyNames : public QObject {
    Q_OBJECT
private slots:
    void everyNameOfTheFamily_data();
    void everyNameOfTheFamily();
    void notInstalled();
};

void TestFontFamilyNames::everyNameOfTheFamily_data() {
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QStringList>("expected");
    // fonts-ipafont-gothic is installed with the build's packages.
    const QStringList proportional{QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック")};
    const QStringList fixed{QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック")};
    QTest::newRow("English name") << "IPAPGothic" << proportional;
    QTest::newRow("Japanese name") << "IPA Pゴシック" << proportional;
    QTest::newRow("other case") << "ipapgothic" << proportional;
    QTest::newRow("the fixed-pitch one is another family") << "IPAGothic" << fixed;
}

void TestFontFamilyNames::everyNameOfTheFamily() {
    QFETCH(QString, asked);
    QFETCH(QStringList, expected);
    QStringList names = FontFamilyNames::of(asked);
    names.sort();
    expected.sort();
    QCOMPARE(names, expected);
}

void TestFontFamilyNames::notInstalled() {
    QCOMPARE(FontFamilyNames::of(QStringLiteral("No Such Family Vantrelix")), QStringList());
    QCOMPARE(FontFamilyNames::of(QString()), QStringList());
}

QTEST_GUILESS_MAIN(TestFontFamilyNames)
#include "tst_fontfamilynames.moc"
