#include "ButtonFont.h"

#include <QImage>

#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

// The push buttons' font is found by what it is, not by the name one locale gives it: under C
// and under ja_JP.UTF-8 the same proportional Japanese gothic, and the same pixels.
class TestButtonFont : public QObject {
    Q_OBJECT
private slots:
    void sameInEveryLocale();

private:
    struct Shot {
        QMap<QString, QString> facts;
        QImage picture;
    };
    Shot shoot(const QString& locale);

    QTemporaryDir dir_;
};

TestButtonFont::Shot TestButtonFont::shoot(const QString& locale) {
    const QString picture = dir_.filePath(QStringLiteral("buttons-%1.png").arg(locale));
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LANGUAGE"));
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LANG"), locale);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    helper.setProcessEnvironment(env);
    helper.setWorkingDirectory(dir_.path());
    helper.start(QStringLiteral(BUTTONSHOT), {picture});
    Shot shot;
    if (!helper.waitForFinished(30000) || helper.exitCode() != 0) {
        qWarning("buttonshot under %s: %s", qPrintable(locale),
                 helper.readAllStandardError().constData());
        return shot;
    }
    for (const QString& line : QString::fromUtf8(helper.readAllStandardOutput()).split(u'\n')) {
        const qsizetype space = line.indexOf(u' ');
        if (space > 0) shot.facts.insert(line.left(space), line.mid(space + 1));
    }
    shot.picture = QImage(picture);
    return shot;
}

void TestButtonFont::sameInEveryLocale() {
    QVERIFY(dir_.isValid());
    const Shot c = shoot(QStringLiteral("C"));
    const Shot ja = shoot(QStringLiteral("ja_JP.UTF-8"));
    QVERIFY(!c.picture.isNull() && !ja.picture.isNull());
    // Qt must really have seen Japanese: without the generated locale it falls back to C.
    QCOMPARE(c.facts.value("locale"), QStringLiteral("C"));
    QCOMPARE(ja.facts.value("locale"), QStringLiteral("ja_JP"));

    for (const Shot* shot : {&c, &ja}) {
        QCOMPARE(shot->facts.value("proportional"), QStringLiteral("1"));
        // Asked for by a name Qt lists, so Qt has nothing left to substitute.
        QCOMPARE(shot->facts.value("resolved"), shot->facts.value("family"));
        const QStringList names = shot->facts.value("names").split(u'|');
        const QStringList chain = ButtonFont::names() + ButtonFont::substitutes();
        QVERIFY2(std::any_of(names.begin(), names.end(),
                             [&](const QString& name) { return chain.contains(name); }),
                 qPrintable(names.join(u',')));
    }
    QCOMPARE(c.facts.value("names"), ja.facts.value("names"));
    // fonts-ipafont-gothic comes with the build: its proportional face stands in where the
    // family itself is missing, in the C locale's name and the Japanese one.
    if (!c.facts.value("names").contains(QStringLiteral("MS PGothic"))) {
        QCOMPARE(c.facts.value("family"), QStringLiteral("IPAPGothic"));
        QCOMPARE(ja.facts.value("family"), QStringLiteral("IPA Pゴシック"));
    }
    QCOMPARE(ja.picture, c.picture);
}

QTEST_GUILESS_MAIN(TestButtonFont)
#include "tst_buttonfont.moc"
