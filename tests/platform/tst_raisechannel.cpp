/*
 * Checks that a listening channel answers an ask at its address, emits asked() once for each, and
 * gives the address up when it is destroyed. init() makes a new address for each test, so no
 * listener or socket of an earlier one is in the way. Where an answer is expected, askLater() runs
 * the blocking ask() on a thread and answeredWhileLooping() turns this thread's event loop until
 * the result is there. Asks that must fail are called directly, as there is no listener that would
 * need the loop.
 */
#include "RaiseChannel.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <future>

#ifndef Q_OS_WIN
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#endif

using Platform::RaiseChannel;

// The running window's side and a second start's, in one process: the asking side blocks, so it
// asks from a thread while this one's event loop lets the listener answer.
class TestRaiseChannel : public QObject {
    Q_OBJECT
private slots:
    void init();
    void askIsAnswered();
    void noListenerNoAnswer();
    void oneListenerPerAddress();
    void goneWithTheListener();
    void staleSocketReplaced();

private:
    QString address_;
    // One folder for the whole run, removed with the test object; the tests differ only in the
    // file name within it.
    QTemporaryDir folder_;
};

namespace {

constexpr int kTimeoutMs = 3000;

// Asks from another thread; the future holds ask()'s result.
std::future<bool> askLater(const QString& address) {
    // Without launch::async the call could be deferred until get(), and would then block the very
    // thread whose event loop has to answer. The address is captured by value, so the thread has
    // its own.
    return std::async(std::launch::async,
                      [address] { return RaiseChannel::ask(address, kTimeoutMs); });
}

bool answeredWhileLooping(std::future<bool>& asking) {
    // The wait is twice the ask's own timeout, 6000 ms against 3000, so an unanswered ask normally
    // ends by itself and gives false. get() is called only on a finished future, as it would
    // otherwise block with the event loop standing still.
    const bool done = QTest::qWaitFor(
        [&] { return asking.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        2 * kTimeoutMs);
    return done && asking.get();
}

}  // namespace

void TestRaiseChannel::init() {
    // Sixteen of the 32 hex digits are unique enough here and keep the path short, as a Unix
    // socket's address has room for only about a hundred bytes.
    const QString name = QUuid::createUuid().toString(QUuid::Id128).left(16);
#ifdef Q_OS_WIN
    address_ = QStringLiteral("\\\\.\\pipe\\vantrelix-test-") + name;
#else
    QVERIFY(folder_.isValid());
    address_ = folder_.filePath(name);
#endif
}

void TestRaiseChannel::askIsAnswered() {
    RaiseChannel channel;
    QSignalSpy asked(&channel, &RaiseChannel::asked);
    QVERIFY(channel.listen(address_));
    // The second round shows that the listener goes on after its first answer, and the count that
    // each ask gives exactly one signal.
    for (int round = 1; round <= 2; ++round) {
        auto asking = askLater(address_);
        QVERIFY2(answeredWhileLooping(asking), qPrintable(QString::number(round)));
        QCOMPARE(asked.count(), round);
    }
}

void TestRaiseChannel::noListenerNoAnswer() {
    QVERIFY(!RaiseChannel::ask(address_, kTimeoutMs));
    QVERIFY(!RaiseChannel::ask(QString(), kTimeoutMs));
}

void TestRaiseChannel::oneListenerPerAddress() {
    RaiseChannel first;
    RaiseChannel second;
    QSignalSpy firstAsked(&first, &RaiseChannel::asked);
    QVERIFY(first.listen(address_));
    QVERIFY(!second.listen(address_));
    auto asking = askLater(address_);
    // The failed listen() of the second channel must not have taken the address from the first,
    // which still answers.
    QVERIFY(answeredWhileLooping(asking));
    QCOMPARE(firstAsked.count(), 1);
}

void TestRaiseChannel::goneWithTheListener() {
    {
        RaiseChannel channel;
        QVERIFY(channel.listen(address_));
    }
    QVERIFY(!RaiseChannel::ask(address_, kTimeoutMs));
#ifndef Q_OS_WIN
    QVERIFY(!QFile::exists(address_));
#endif
    RaiseChannel again;
    QVERIFY(again.listen(address_));
}

void TestRaiseChannel::staleSocketReplaced() {
#ifdef Q_OS_WIN
    QSKIP("a pipe goes with its last handle");
#else
    // A program that ended without removing its socket leaves it bound to no one.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd != -1);
    // Zeroed, so the path copied in below is followed by the null that ends it.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(address_);
    std::memcpy(address.sun_path, path.constData(), path.size());
    QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    // Closing the descriptor does not remove the file that bind() made, which is the state the
    // test needs.
    QVERIFY(QFile::exists(address_));

    RaiseChannel channel;
    QSignalSpy asked(&channel, &RaiseChannel::asked);
    // The file alone must not count as a listener: here listen() has to succeed, while in
    // oneListenerPerAddress(), with a live one behind the address, it has to fail.
    QVERIFY(channel.listen(address_));
    auto asking = askLater(address_);
    QVERIFY(answeredWhileLooping(asking));
    QCOMPARE(asked.count(), 1);
#endif
}

QTEST_GUILESS_MAIN(TestRaiseChannel)
#include "tst_raisechannel.moc"
