#include "PageFormat.h"

#include <QTest>

class TestPageStore : public QObject {
    Q_OBJECT
private slots:
    void blankTemplate();
};

void TestPageStore::blankTemplate() {
    QCOMPARE(PageFormat::blankPage(), QByteArray(36, '\0').replace(QByteArray(2, '\0'), "\r\n"));
}

QTEST_GUILESS_MAIN(TestPageStore)
#include "tst_pagestore.moc"
