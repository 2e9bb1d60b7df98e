// The reachability watchdog against real sockets: a server on 127.0.0.1 that accepts, and the
// same port on 127.0.0.2, where nothing listens. The test decides which host each attempt
// draws; everything else is the watchdog's own.

#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "AccountState/networkconnectionstatus.h"
#include "logcapture.h"
#include "testmain.h"

namespace {

const QString open = QStringLiteral("127.0.0.1");
const QString closed = QStringLiteral("127.0.0.2");

// Draws the hosts in the order the test gives, then always the open one.
class ScriptedWatchdog : public NetworkConnectionStatus
{
public:
    // The clock starts at construction, before start(), so firstDrawAt also measures any wait
    // before the first cycle.
    explicit ScriptedWatchdog(QList<int> script)
        : script(std::move(script))
    {
        clock.start();
    }

    // Returns a copy taken under the mutex, because drawHost appends from the watchdog's own
    // thread while the test reads.
    QList<QThread *> drawThreads() const
    {
        QMutexLocker locker(&mutex);
        return threads;
    }
    qint64 firstDrawAt() const
    {
        QMutexLocker locker(&mutex);
        return firstDraw;
    }

protected:
    // Called once per attempt with the host count. It returns the next scripted index, or count-1
    // once the script is spent. With hosts {closed, open}, count-1 is 1, the open host; script
    // {0,1} draws closed, open, then open on every later attempt.
    int drawHost(int count) override
    {
        QMutexLocker locker(&mutex);
        threads << QThread::currentThread();
        if (firstDraw < 0)
            firstDraw = clock.elapsed();
        return script.isEmpty() ? count - 1 : script.takeFirst();
    }

private:
    // Mutable so the const getters can lock it.
    mutable QMutex mutex;
    QList<int> script;
    QList<QThread *> threads;
    QElapsedTimer clock;
    qint64 firstDraw = -1;
};

} // namespace

class TestNetworkConnectionStatus : public QObject
{
    Q_OBJECT

private:
    // Collects log lines for the whole run; each test takes the current size as a mark and reads
    // only later lines.
    QScopedPointer<LogCapture> capture;
    QTcpServer server;
    // Counts connections the server took. Each accepted socket is deleted later, so connections do
    // not pile up.
    int accepted = 0;

    // The watchdog's lines as "ok <host>", "fail <host>", "error" and "emit", in order.
    QStringList outcomes(int mark) const
    {
        QStringList found;
        for (const QString &line : capture->lines().mid(mark)) {
            if (!line.contains(QLatin1String("AccountState/networkconnectionstatus")))
                continue;
            const QString host = line.contains(closed) ? closed : open;
            if (line.contains(QStringLiteral("Nie podłączono do : ")))
                found << QStringLiteral("fail ") + host;
            else if (line.contains(QStringLiteral("Połączono do : ")))
                found << QStringLiteral("ok ") + host;
            else if (line.contains(QStringLiteral("Błąd : ")))
                found << QStringLiteral("error");
            else if (line.contains(QStringLiteral("EMIT DISCONNECTED()")))
                found << QStringLiteral("emit");
        }
        return found;
    }

    // Index 0 is the closed host and 1 the open one, matching the scripts. The 5000 ms connect
    // timeout is long, so refused attempts end with an error rather than a timeout.
    void configure(NetworkConnectionStatus &watchdog, int interval)
    {
        watchdog.setHosts({closed, open});
        watchdog.setPort(server.serverPort());
        watchdog.setInterval(interval);
        watchdog.setConnectTimeout(5000);
    }

    // Three failed attempts, each followed by its error line, and then one "emit" line: the log
    // shape expected for three failures in a row.
    static QStringList failedCycle()
    {
        return {QStringLiteral("fail ") + closed, QStringLiteral("error"),
                QStringLiteral("fail ") + closed, QStringLiteral("error"),
                QStringLiteral("fail ") + closed, QStringLiteral("error"), QStringLiteral("emit")};
    }

private slots:
    void initTestCase()
    {
        capture.reset(new LogCapture());
        // The port is chosen by the system; configure later reads it back through serverPort.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection in one go, because several may queue before the
            // signal is handled.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                ++accepted;
                socket->deleteLater();
            }
        });
    }

    // The built-in list holds 9 distinct hosts, and initHosts restores all 9 after setHosts
    // replaced them with one.
    void defaults()
    {
        NetworkConnectionStatus watchdog;
        QCOMPARE(watchdog.getHosts().size(), 9);
        QCOMPARE(QSet<QString>(watchdog.getHosts().cbegin(), watchdog.getHosts().cend()).size(), 9);
        watchdog.setHosts({open});
        watchdog.initHosts();
        QCOMPARE(watchdog.getHosts().size(), 9);
    }

    // Script {1} draws the open host first. A first draw no sooner than 400 ms shows the first
    // cycle waits one interval. A single "NetworkConnectionStatus run" line and a rise in accepted
    // show one loop made a real connection.
    void firstAttemptSucceeds()
    {
        const int mark = capture->lines().size();
        const int acceptedBefore = accepted;
        // Its clock starts before start(), so an early first cycle cannot hide.
        ScriptedWatchdog watchdog({1});
        configure(watchdog, 400);
        QSignalSpy lost(&watchdog, &NetworkConnectionStatus::disconnected);
        watchdog.start();

        QTRY_VERIFY_WITH_TIMEOUT(!outcomes(mark).isEmpty(), 20000);
        QCOMPARE(outcomes(mark).first(), QStringLiteral("ok ") + open);
        QVERIFY2(watchdog.firstDrawAt() >= 400, qPrintable(QString::number(watchdog.firstDrawAt())));
        QTRY_VERIFY(accepted > acceptedBefore);
        QCOMPARE(capture->lines().mid(mark).filter(QStringLiteral("NetworkConnectionStatus run")).size(), 1);
        QCOMPARE(lost.count(), 0);
    }

    void failuresThenSuccess_data()
    {
        QTest::addColumn<QList<int>>("script");
        QTest::newRow("one failure") << QList<int>{0, 1};
        QTest::newRow("two failures") << QList<int>{0, 0, 1};
        QTest::newRow("two failures, twice") << QList<int>{0, 0, 1, 0, 0, 1};
    }
    // Each 0 expects "fail closed" and "error", and each 1 expects "ok open". One more "ok open"
    // comes from the fallback. For example, {0,1} expects fail, error, ok, ok. At most two
    // failures come in a row, so no "emit" appears.
    void failuresThenSuccess()
    {
        QFETCH(QList<int>, script);
        const int mark = capture->lines().size();
        ScriptedWatchdog watchdog(script);
        configure(watchdog, 50);
        QSignalSpy lost(&watchdog, &NetworkConnectionStatus::disconnected);
        watchdog.start();

        QStringList expected;
        for (int index : script) {
            if (index == 0)
                expected << QStringLiteral("fail ") + closed << QStringLiteral("error");
            else
                expected << QStringLiteral("ok ") + open;
        }
        QTRY_VERIFY_WITH_TIMEOUT(outcomes(mark).size() >= expected.size() + 1, 20000);
        QCOMPARE(outcomes(mark).mid(0, expected.size() + 1), expected + QStringList(QStringLiteral("ok ") + open));
        QVERIFY(!outcomes(mark).contains(QStringLiteral("emit")));
        QCOMPARE(lost.count(), 0);
    }

    // Six failures log two full cycles with two "emit" lines. A success follows, then three more
    // failures. The signal is expected only twice: once for the first loss and once for the loss
    // after the success.
    void lossIsAnnouncedOnce()
    {
        const int mark = capture->lines().size();
        ScriptedWatchdog watchdog({0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
        configure(watchdog, 50);
        QObject creatorSide;
        QList<QThread *> heardIn;
        // creatorSide lives in the test thread, so the signal from the watchdog thread reaches the
        // lambda in the test thread, as the thread comparison below checks.
        connect(&watchdog, &NetworkConnectionStatus::disconnected, &creatorSide,
                [&heardIn] { heardIn << QThread::currentThread(); });
        watchdog.start();

        const QStringList expected = failedCycle() + failedCycle()
            + QStringList(QStringLiteral("ok ") + open) + failedCycle()
            + QStringList(QStringLiteral("ok ") + open);
        QTRY_VERIFY_WITH_TIMEOUT(outcomes(mark).size() >= expected.size(), 20000);
        QCOMPARE(outcomes(mark).mid(0, expected.size()), expected);
        // Once for the first loss, once more after the network came back.
        QTRY_COMPARE(heardIn.size(), 2);
        QCOMPARE(heardIn, (QList<QThread *>{QThread::currentThread(), QThread::currentThread()}));

        // Every cycle ran on the watchdog's own thread.
        const QList<QThread *> threads = watchdog.drawThreads();
        // Ten scripted draws plus at least one fallback draw give the minimum of 11. The cast
        // shows the watchdog is itself the QThread that runs its cycles.
        QVERIFY(threads.size() >= 11);
        for (QThread *thread : threads)
            QCOMPARE(thread, static_cast<QThread *>(&watchdog));
    }

    // A host that never answers: a listener on 127.0.0.1 whose queue is full, so the kernel
    // drops further connection requests. The same port on 127.0.0.3 accepts.
    void silentHostTimesOut()
    {
        // Binding with port 0 lets the kernel pick a port, which getsockname reads back. The
        // listener never calls accept, and its backlog is 0.
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(listener >= 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        QVERIFY(::bind(listener, reinterpret_cast<sockaddr *>(&address), length) == 0);
        QVERIFY(::listen(listener, 0) == 0);
        QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) == 0);
        const quint16 port = ntohs(address.sin_port);
        QTcpServer answering;
        QVERIFY(answering.listen(QHostAddress(QStringLiteral("127.0.0.3")), port));

        QList<QTcpSocket *> fillers;
        bool full = false;
        // Keeps connecting until an attempt fails to connect within 300 ms, with a cap of 16
        // sockets; that failure is the sign the queue is full.
        while (!full && fillers.size() < 16) {
            QTcpSocket *filler = new QTcpSocket(this);
            fillers << filler;
            filler->connectToHost(QHostAddress::LocalHost, port);
            full = !filler->waitForConnected(300);
        }
        QVERIFY2(full, "the listener's queue did not fill");

        const int mark = capture->lines().size();
        ScriptedWatchdog watchdog({0, 1});
        watchdog.setHosts({QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.3")});
        watchdog.setPort(port);
        watchdog.setInterval(50);
        watchdog.setConnectTimeout(300);
        watchdog.start();
        QTRY_VERIFY_WITH_TIMEOUT(capture->lines().mid(mark).filter(QStringLiteral("Połączono do : ")).size() >= 1, 20000);
        const QStringList lines =
            capture->lines().mid(mark).filter(QStringLiteral("AccountState/networkconnectionstatus"));
        QVERIFY(lines.at(1).contains(QStringLiteral("Nie podłączono do : ")));
        QVERIFY(lines.at(1).contains(QStringLiteral("\"127.0.0.1\"")));
        QVERIFY(lines.at(2).contains(QStringLiteral("Socket operation timed out")));
        QVERIFY(lines.at(3).contains(QStringLiteral("\"127.0.0.3\"")));
        qDeleteAll(fillers);
        ::close(listener);
    }

    // Destroying a QThread that is still running aborts the program, so reaching the check shows
    // the destructor stops the thread. The QPointer then confirms the object is gone.
    void destructionStopsTheThread()
    {
        QPointer<QThread> guard;
        {
            ScriptedWatchdog watchdog({});
            configure(watchdog, 20);
            watchdog.start();
            // Waits for at least one draw, so the thread is already running when the scope ends.
            QTRY_VERIFY(!watchdog.drawThreads().isEmpty());
            guard = &watchdog;
        }
        QVERIFY(!guard);
    }
};

HOLLET_TEST_MAIN(TestNetworkConnectionStatus)
#include "tst_networkconnectionstatus.moc"
