// The global shortcut through the desktop portal, against a stand-in for it (portal_service.py)
// on a private session bus: the session and the binding asked for, the presses it passes on, and
// what the window says when the desktop binds other keys, says no, or has no shortcuts at all.
#include "PageStore.h"
#include "PageWindow.h"
#include "PaletteAccess.h"
#include "PortalShortcut.h"
#include "PrivateSessionBus.h"
#include "QuietServices.h"
#include "TemporaryWorkingFolder.h"
#include "WindowController.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using Platform::PortalShortcut;

namespace {

const QString kTestService = QStringLiteral("io.github.vantrelix.Test");
const QString kTestPath = QStringLiteral("/io/github/vantrelix/Test");
constexpr QKeyCombination kKeys = Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_P;

// Everything queued before has run once this has.
void drainQueued() {
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    QTRY_VERIFY(ran);
}

}  // namespace

class TestPortalShortcut : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void triggerOf_data();
    void triggerOf();
    void bindsAndPassesPresses();
    void windowSaysWhatTheDesktopAnswered_data();
    void windowSaysWhatTheDesktopAnswered();

private:
    void startService(const QString& mode);
    // The calls the stand-in has had, in order; read on the program's own connection, so that
    // everything sent before has reached it.
    QList<QJsonObject> log() const;
    QList<QJsonObject> calls(const QString& name) const;
    void activate(const QString& id, bool ownSession);

    QTemporaryDir home_;
    PrivateSessionBus bus_;
    std::unique_ptr<QProcess> service_;
};

void TestPortalShortcut::initTestCase() {
    if (const QString missing = PrivateSessionBus::missing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    QVERIFY(home_.isValid());
    // What is told once goes to a settings file of the test's own.
    qputenv("XDG_CONFIG_HOME", home_.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_SESSION_TYPE", "wayland");
    qunsetenv("WAYLAND_DISPLAY");
    const QString failed = bus_.start(home_.path());
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.vantrelix.Vantrelix"));
}

void TestPortalShortcut::cleanup() {
    QSettings(QSettings::UserScope, QCoreApplication::applicationName())
        .remove(QLatin1String(PaletteAccess::kPortalToldKey));
    if (!service_) return;
    service_->kill();
    service_->waitForFinished();
    service_.reset();
    // The next row's stand-in takes the names afresh.
    QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(kTestService));
}

void TestPortalShortcut::startService(const QString& mode) {
    service_ = std::make_unique<QProcess>();
    service_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service_->start(PrivateSessionBus::python(), {QStringLiteral(VANTRELIX_PORTAL_SERVICE), mode});
    QVERIFY(service_->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(service_->canReadLine(), 20000);
    QCOMPARE(service_->readLine().trimmed(), QByteArray("ready"));
}

QList<QJsonObject> TestPortalShortcut::log() const {
    const QDBusReply<QStringList> reply =
        QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            kTestService, kTestPath, kTestService, QStringLiteral("Log")));
    if (!reply.isValid()) {
        qWarning("Log: %s", qPrintable(reply.error().message()));
        return {QJsonObject{{QStringLiteral("call"), QStringLiteral("no answer")}}};
    }
    QList<QJsonObject> entries;
    for (const QString& entry : reply.value())
        entries << QJsonDocument::fromJson(entry.toUtf8()).object();
    return entries;
}

QList<QJsonObject> TestPortalShortcut::calls(const QString& name) const {
    QList<QJsonObject> found;
    for (const QJsonObject& entry : log())
        if (entry.value(QStringLiteral("call")).toString() == name) found << entry;
    return found;
}

void TestPortalShortcut::activate(const QString& id, bool ownSession) {
    const QDBusMessage reply = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(kTestService, kTestPath, kTestService,
                                       QStringLiteral("Activate"))
        << id << ownSession);
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
}

void TestPortalShortcut::triggerOf_data() {
    QTest::addColumn<QKeyCombination>("keys");
    QTest::addColumn<QString>("trigger");
    QTest::newRow("the default") << kKeys << "CTRL+ALT+SHIFT+p";
    QTest::newRow("the Windows key and space") << (Qt::META | Qt::Key_Space) << "LOGO+space";
    QTest::newRow("a function key") << (Qt::CTRL | Qt::Key_F12) << "CTRL+F12";
    QTest::newRow("Page Up, by XKB's name")
        << (Qt::CTRL | Qt::ALT | Qt::Key_PageUp) << "CTRL+ALT+Prior";
    QTest::newRow("a digit") << (Qt::ALT | Qt::Key_1) << "ALT+1";
    QTest::newRow("punctuation") << (Qt::CTRL | Qt::Key_Comma) << "CTRL+comma";
    QTest::newRow("a key without a name there") << (Qt::CTRL | Qt::Key_Tab) << "";
}

void TestPortalShortcut::triggerOf() {
    QFETCH(QKeyCombination, keys);
    QFETCH(QString, trigger);
    QCOMPARE(PortalShortcut::triggerOf(keys), trigger);
}

void TestPortalShortcut::bindsAndPassesPresses() {
    startService(QStringLiteral("grant"));
    PortalShortcut shortcut;
    QSignalSpy answered(&shortcut, &PortalShortcut::answered);
    QSignalSpy pressed(&shortcut, &PortalShortcut::pressed);
    shortcut.bind(kKeys, 0);
    QTRY_COMPARE(answered.count(), 1);
    QCOMPARE(answered[0][0].value<PortalShortcut::Outcome>(), PortalShortcut::Outcome::Bound);
    QCOMPARE(answered[0][1].toString(), QStringLiteral("Ctrl+Alt+Shift+P"));

    // Registered by its desktop file's name before any other call to the portal.
    const QList<QJsonObject> calls = log();
    QStringList names;
    for (const QJsonObject& call : calls) names << call.value(QStringLiteral("call")).toString();
    QCOMPARE(names, (QStringList{"Register", "Get", "CreateSession", "BindShortcuts"}));
    QCOMPARE(calls[0].value(QStringLiteral("app_id")).toString(),
             QStringLiteral("io.github.vantrelix.Vantrelix"));
    const QJsonObject created = calls[2].value(QStringLiteral("options")).toObject();
    QVERIFY(!created.value(QStringLiteral("handle_token")).toString().isEmpty());
    QVERIFY(!created.value(QStringLiteral("session_handle_token")).toString().isEmpty());
    const QJsonObject bound = calls[3];
    QVERIFY(bound.value(QStringLiteral("session"))
                .toString()
                .endsWith(created.value(QStringLiteral("session_handle_token")).toString()));
    // No X11 window on this platform, so no parent for the dialog.
    QCOMPARE(bound.value(QStringLiteral("parent_window")).toString(), QString());
    const QJsonArray shortcuts = bound.value(QStringLiteral("shortcuts")).toArray();
    QCOMPARE(shortcuts.size(), 1);
    QCOMPARE(shortcuts[0][0].toString(), QStringLiteral("bring-up"));
    const QJsonObject properties = shortcuts[0][1].toObject();
    QCOMPARE(properties.value(QStringLiteral("preferred_trigger")).toString(),
             QStringLiteral("CTRL+ALT+SHIFT+p"));
    QVERIFY(!properties.value(QStringLiteral("description")).toString().isEmpty());

    // Another session's press, or another shortcut's, is not this one; the queue is in order,
    // so the last press counted shows that the others were seen and left.
    activate(QStringLiteral("bring-up"), false);
    activate(QStringLiteral("another"), true);
    activate(QStringLiteral("bring-up"), true);
    QTRY_COMPARE(pressed.count(), 1);
    activate(QStringLiteral("bring-up"), true);
    QTRY_COMPARE(pressed.count(), 2);

    // Let go: the session is closed and presses no longer count.
    const QString session = bound.value(QStringLiteral("session")).toString();
    shortcut.release();
    QTRY_COMPARE(this->calls(QStringLiteral("Session.Close")).size(), 1);
    QCOMPARE(
        this->calls(QStringLiteral("Session.Close"))[0].value(QStringLiteral("path")).toString(),
        session);
    activate(QStringLiteral("bring-up"), true);
    log();
    drainQueued();
    QCOMPARE(pressed.count(), 2);
}

void TestPortalShortcut::windowSaysWhatTheDesktopAnswered_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<PortalShortcut::Outcome>("outcome");
    // What the window says at the first start; the second start says nothing more.
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("sessionAsked");
    QTest::newRow("bound as asked") << "grant" << PortalShortcut::Outcome::Bound << "" << true;
    QTest::newRow("bound to other keys")
        << "other" << PortalShortcut::Outcome::BoundOther
        << "The desktop gave the shortcut that brings Vantrelix up other keys than "
           "Ctrl+Alt+Shift+P: Ctrl+Alt+Q. Use those, or change them in the desktop's keyboard "
           "settings."
        << true;
    QTest::newRow("declined by the user")
        << "decline" << PortalShortcut::Outcome::Declined
        << "The desktop did not give Vantrelix the shortcut Ctrl+Alt+Shift+P. To bring Vantrelix "
           "up from any program, allow the shortcut in the desktop's settings, or add a shortcut "
           "in the desktop's keyboard settings that runs: vantrelix --show"
        << true;
    // The grab is tried instead, which this platform (offscreen) cannot have, and which is not
    // said for the default keys: the X11 fallback is e2e_portal's.
    QTest::newRow("a portal without global shortcuts")
        << "absent" << PortalShortcut::Outcome::Unavailable << "" << false;
}

void TestPortalShortcut::windowSaysWhatTheDesktopAnswered() {
    QFETCH(QString, mode);
    QFETCH(PortalShortcut::Outcome, outcome);
    QFETCH(QString, message);
    QFETCH(bool, sessionAsked);
    startService(mode);
    const TemporaryWorkingFolder folder;
    QVERIFY(folder.isValid());

    for (const int start : {1, 2}) {
        PageWindow window;
        QuietServices services(window);
        WindowController controller(services, PageStore{});
        PaletteAccess access(services, controller,
                             {kKeys, false, kKeys, false, folder.path() + QStringLiteral("/show")});
        auto* const portal = access.findChild<PortalShortcut*>();
        QVERIFY(portal);
        QSignalSpy answered(portal, &PortalShortcut::answered);
        access.start();
        QTRY_COMPARE(answered.count(), 1);
        QCOMPARE(answered[0][0].value<PortalShortcut::Outcome>(), outcome);
        drainQueued();
        const QStringList expected =
            start == 1 && !message.isEmpty() ? QStringList{message} : QStringList{};
        QCOMPARE(services.messages, expected);
    }
    QCOMPARE(calls(QStringLiteral("CreateSession")).size(), sessionAsked ? 2 : 0);
    QCOMPARE(calls(QStringLiteral("Get")).size(), 2);
}

QTEST_MAIN(TestPortalShortcut)
#include "tst_portalshortcut.moc"
