// The logout inhibition against a stand-in for the desktop's service (inhibit_service.py) on a
// private session bus: taken with the first unstored edit, released once nothing is unstored.
#include "PageStore.h"
#include "PageWindow.h"
#include "PrivateSessionBus.h"
#include "TemporaryWorkingFolder.h"
#include "WindowController.h"
#include "WindowServices.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

struct Inhibition {
    QString appOrWindow;
    QString reason;
    uint flags = 0;
    uint xid = 0;
};

const QString kTestService = QStringLiteral("io.github.vantrelix.Test");
}  // namespace

class TestLogoutInhibition : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void heldWhileEditsAreUnstored_data();
    void heldWhileEditsAreUnstored();

private:
    // What the stand-in holds; a call on the program's own connection, so that everything the
    // window sent before has reached the stand-in first.
    QList<Inhibition> held() const;
    void startService(const QString& mode);

    QTemporaryDir busFolder_;
    PrivateSessionBus bus_;
    std::unique_ptr<QProcess> service_;
};

void TestLogoutInhibition::initTestCase() {
    if (const QString missing = PrivateSessionBus::missing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    QVERIFY(busFolder_.isValid());
    // A bus of the test's own; the window's connection is made on its first use, after this.
    const QString failed = bus_.start(busFolder_.path());
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.vantrelix.Test"));
}

void TestLogoutInhibition::cleanup() {
    if (!service_) return;
    service_->kill();
    service_->waitForFinished();
    service_.reset();
    // The next row's stand-in takes the names afresh.
    QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(kTestService));
}

void TestLogoutInhibition::startService(const QString& mode) {
    service_ = std::make_unique<QProcess>();
    service_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service_->start(PrivateSessionBus::python(), {QStringLiteral(VANTRELIX_INHIBIT_SERVICE), mode});
    QVERIFY(service_->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(service_->canReadLine(), 20000);
    QCOMPARE(service_->readLine().trimmed(), QByteArray("ready"));
}

QList<Inhibition> TestLogoutInhibition::held() const {
    const QDBusMessage reply = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(kTestService, QStringLiteral("/io/github/vantrelix/Test"),
                                       kTestService, QStringLiteral("Held")));
    QList<Inhibition> found;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qWarning("Held: %s", qPrintable(reply.errorMessage()));
        return {Inhibition{QStringLiteral("the stand-in did not answer"), {}, 0, 0}};
    }
    const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        Inhibition one;
        list.beginStructure();
        list >> one.appOrWindow >> one.reason >> one.flags >> one.xid;
        list.endStructure();
        found << one;
    }
    list.endArray();
    return found;
}

void TestLogoutInhibition::heldWhileEditsAreUnstored_data() {
    QTest::addColumn<QString>("mode");
    // The app id on GNOME; the portal's parent window, none for the offscreen platform.
    QTest::addColumn<QString>("appOrWindow");
    QTest::newRow("GNOME's session manager") << "gnome"
                                             << "io.github.vantrelix.Test";
    QTest::newRow("the desktop portal") << "portal"
                                        << "";
}

void TestLogoutInhibition::heldWhileEditsAreUnstored() {
    QFETCH(QString, mode);
    QFETCH(QString, appOrWindow);
    startService(mode);
    const TemporaryWorkingFolder folder;
    QVERIFY(folder.isValid());

    PageWindow window;
    WindowServices services(window);
    WindowController controller(services, PageStore{});
    controller.wireEvents();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(held().size(), 0);  // nothing unstored at start

    auto* box = window.findChild<QWidget*>(QStringLiteral("Text3"));
    QVERIFY(box);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClicks(box, QStringLiteral("a"));
    QTRY_COMPARE(held().size(), 1);
    const Inhibition taken = held().value(0);
    QCOMPARE(taken.appOrWindow, appOrWindow);
    QCOMPARE(taken.reason, QStringLiteral("Page 1 has changes that are not stored"));
    QCOMPARE(taken.flags, 1u);  // logout
    QCOMPARE(taken.xid, 0u);    // no X11 window on this platform

    // More typing takes nothing more.
    QTest::keyClicks(box, QStringLiteral("bc"));
    QCOMPARE(held().size(), 1);

    QVERIFY(controller.saveCurrentPage());
    QTRY_COMPARE(held().size(), 0);

    // Taken again, and let go as soon as the boxes are back to what is stored: no store needed.
    QTest::keyClicks(box, QStringLiteral("d"));
    QTRY_COMPARE(held().size(), 1);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTRY_COMPARE(held().size(), 0);

    // An edit undone before the answer to the inhibition came: released once it comes.
    QTest::keyClicks(box, QStringLiteral("e"));
    QTest::keyClick(box, Qt::Key_Backspace);
    QTRY_COMPARE(held().size(), 0);
    QTest::keyClicks(box, QStringLiteral("f"));
    QTRY_COMPARE(held().size(), 1);
}

QTEST_MAIN(TestLogoutInhibition)
#include "tst_logoutinhibition.moc"
