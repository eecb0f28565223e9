#include "FontFamilyNames.h"

#include <QTest>

// Run under C and under ja_JP.UTF-8: the names must not depend on the locale.
class TestFontFamilyNames : public QObject {
    Q_OBJECT
private slots:
    void everyNameOfTheFamily_data();
    void everyNameOfTheFamily();
    void notInstalled();
    void severalAtOnce();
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
    const QStringList names = Platform::FontFamilyNames::of(asked);
    // Every name the font gives: fontconfig from 2.15 also decodes a name record the older one
    // skipped (a garbled "IPAPGothic" on Debian 13), so the family may have more names than these.
    for (const QString& name : expected) QVERIFY2(names.contains(name), qPrintable(name));
    // Yet only the family's own: each of its names leads back to the same names, which another
    // family's name among them would not.
    for (const QString& name : names) {
        QStringList again = Platform::FontFamilyNames::of(name);
        QStringList sorted = names;
        again.sort();
        sorted.sort();
        QCOMPARE(again, sorted);
    }
}

void TestFontFamilyNames::notInstalled() {
    QCOMPARE(Platform::FontFamilyNames::of(QStringLiteral("No Such Family Vantrelix")),
             QStringList());
    QCOMPARE(Platform::FontFamilyNames::of(QString()), QStringList());
}

// One pass for several names gives each its own family, in the order asked, and nothing for a
// name no font goes by.
void TestFontFamilyNames::severalAtOnce() {
    const QStringList asked{QStringLiteral("IPAゴシック"),
                            QStringLiteral("No Such Family Vantrelix"),
                            QStringLiteral("ipapgothic"), QString(), QStringLiteral("IPAPGothic")};
    const QList<QStringList> found = Platform::FontFamilyNames::ofEach(asked);
    QCOMPARE(found.size(), 5);
    for (qsizetype i = 0; i < asked.size(); ++i)
        QCOMPARE(found[i], Platform::FontFamilyNames::of(asked[i]));
    QVERIFY(found[0].contains(QStringLiteral("IPAGothic")));
    QVERIFY(!found[0].contains(QStringLiteral("IPAPGothic")));
    QCOMPARE(found[1], QStringList());
    QVERIFY(found[2].contains(QStringLiteral("IPA Pゴシック")));
    QVERIFY(!found[2].contains(QStringLiteral("IPAGothic")));
    QCOMPARE(found[3], QStringList());
    QCOMPARE(found[4], found[2]);
}

QTEST_GUILESS_MAIN(TestFontFamilyNames)
#include "tst_fontfamilynames.moc"
