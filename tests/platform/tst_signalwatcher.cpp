#include "SignalWatcher.h"

#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <csignal>

// Real signals sent to this test's own process; the watcher must keep every one of them from
// ending it.
class TestSignalWatcher : public QObject {
    Q_OBJECT
private slots:
    void init();
    void eachRequestCloses_data();
    void eachRequestCloses();
    void requestsWaitForStart();
    void aFloodDoesNotBlock();
    void ignoredStaysIgnored();
    void handlingGoesBackAfterward();
};

namespace {

void (*handlerOf(int number))(int) {
    struct sigaction current {};
    if (::sigaction(number, nullptr, &current) != 0) qFatal("sigaction: %d", errno);
    return current.sa_handler;
}

void setHandler(int number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    if (::sigaction(number, &action, nullptr) != 0) qFatal("sigaction: %d", errno);
}

}  // namespace

void TestSignalWatcher::init() {
    // Whatever the test runner left, each case starts from the default handling.
    for (const int number : {SIGTERM, SIGHUP, SIGINT}) setHandler(number, SIG_DFL);
}

void TestSignalWatcher::eachRequestCloses_data() {
    QTest::addColumn<int>("number");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
}

void TestSignalWatcher::eachRequestCloses() {
    QFETCH(int, number);
    Platform::SignalWatcher watcher;
    QSignalSpy requests(&watcher, &Platform::SignalWatcher::endRequested);
    watcher.start();
    QCOMPARE(::raise(number), 0);
    QTRY_COMPARE(requests.count(), 1);
    QCOMPARE(::raise(number), 0);  // and again, once the first was taken
    QTRY_COMPARE(requests.count(), 2);
}

void TestSignalWatcher::requestsWaitForStart() {
    Platform::SignalWatcher watcher;
    QSignalSpy requests(&watcher, &Platform::SignalWatcher::endRequested);
    QCOMPARE(::raise(SIGTERM), 0);
    QCOMPARE(::raise(SIGHUP), 0);
    // Were the notifier on, these turns of the event loop would deliver the bytes already in
    // the pipe.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    QCOMPARE(requests.count(), 0);
    watcher.start();
    QTRY_COMPARE(requests.count(), 1);  // the two that waited come as one
}

void TestSignalWatcher::aFloodDoesNotBlock() {
    Platform::SignalWatcher watcher;
    QSignalSpy requests(&watcher, &Platform::SignalWatcher::endRequested);
    watcher.start();
    // More than a pipe holds: were the handler's write blocking, this would hang.
    for (int i = 0; i < 100000; ++i) ::raise(SIGINT);
    QTRY_VERIFY(requests.count() >= 1);
    const int taken = requests.count();
    // The pipe was emptied, so a later request still comes through.
    QCOMPARE(::raise(SIGTERM), 0);
    QTRY_COMPARE(requests.count(), taken + 1);
}

void TestSignalWatcher::ignoredStaysIgnored() {
    setHandler(SIGHUP, SIG_IGN);  // as nohup starts a program
    Platform::SignalWatcher watcher;
    QSignalSpy requests(&watcher, &Platform::SignalWatcher::endRequested);
    watcher.start();
    QVERIFY(handlerOf(SIGHUP) == SIG_IGN);
    QCOMPARE(::raise(SIGHUP), 0);
    // The byte of a caught signal is in the pipe before raise() returns, so these turns of
    // the event loop would deliver it.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    QCOMPARE(requests.count(), 0);
    QCOMPARE(::raise(SIGTERM), 0);  // the others are still caught
    QTRY_COMPARE(requests.count(), 1);
}

void TestSignalWatcher::handlingGoesBackAfterward() {
    setHandler(SIGINT, SIG_IGN);
    {
        Platform::SignalWatcher watcher;
        QVERIFY(handlerOf(SIGTERM) != SIG_DFL);
        QVERIFY(handlerOf(SIGHUP) != SIG_DFL);
    }
    QVERIFY(handlerOf(SIGTERM) == SIG_DFL);
    QVERIFY(handlerOf(SIGHUP) == SIG_DFL);
    QVERIFY(handlerOf(SIGINT) == SIG_IGN);
    // A new watcher may follow the old one.
    Platform::SignalWatcher next;
    QSignalSpy requests(&next, &Platform::SignalWatcher::endRequested);
    next.start();
    QCOMPARE(::raise(SIGTERM), 0);
    QTRY_COMPARE(requests.count(), 1);
}

QTEST_GUILESS_MAIN(TestSignalWatcher)
#include "tst_signalwatcher.moc"
