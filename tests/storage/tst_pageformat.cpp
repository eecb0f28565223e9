#include "PageFormat.h"

#include <QTest>

class TestPageFormat : public QObject {
    Q_OBJECT
private slots:
    void blankTemplate();
};

void TestPageFormat::blankTemplate() {
    QCOMPARE(PageFormat::blankPage(), QByteArray(36, '\0').replace(QByteArray(2, '\0'), "\r\n"));
}

QTEST_GUILESS_MAIN(TestPageFormat)
#include "tst_pageformat.moc"
