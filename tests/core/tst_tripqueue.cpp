// Steps queued in a worker thread run in the receiver's (GUI) thread in queue order, the
// worker runs ahead by a bounded number of trips, and every step is freed where it was made.

#include <QAtomicInt>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <tripqueue.h>

#include "testmain.h"

namespace {

// Records the thread that frees it.
class FreedIn
{
public:
    explicit FreedIn(QList<QThread *> &threads, QMutex &lock)
        : threads(threads)
        , lock(lock)
    {
    }
    ~FreedIn()
    {
        const QMutexLocker locker(&lock);
        threads << QThread::currentThread();
    }

private:
    QList<QThread *> &threads;
    QMutex &lock;
};

QList<QThread *> repeated(int count, QThread *thread)
{
    return QVector<QThread *>(count, thread).toList();
}

} // namespace

class TestTripQueue : public QObject
{
    Q_OBJECT

private slots:
    void stepsRunInOrderInTheReceiversThread_data();
    void stepsRunInOrderInTheReceiversThread();
    void queuingRunsAheadByAFewTripsAtMost();
    void stepsGoWithAReceiverThatIsGone();
    void inTheReceiversThreadStepsRunAtEachTrip();
    void callsRunInTheReceiversThreadWhileItLives();
};

void TestTripQueue::stepsRunInOrderInTheReceiversThread_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("perTrip");
    QTest::addColumn<int>("ahead");
    QTest::newRow("many trips") << 1000 << 7 << 3;
    QTest::newRow("one trip, not full") << 5 << 128 << 4;
    QTest::newRow("one step a trip") << 50 << 1 << 1;
    QTest::newRow("nothing") << 0 << 10 << 2;
}

void TestTripQueue::stepsRunInOrderInTheReceiversThread()
{
    QFETCH(int, count);
    QFETCH(int, perTrip);
    QFETCH(int, ahead);
    QObject receiver;
    QList<int> ran;
    QList<QThread *> ranIn;
    QList<QThread *> freedIn;
    QMutex lock;
    bool finished = false;
    const QScopedPointer<QThread> worker(QThread::create([&] {
        TripQueue queue(perTrip, ahead);
        queue.setReceiver(&receiver);
        for (int i = 0; i < count; ++i) {
            const auto freed = std::make_shared<FreedIn>(freedIn, lock);
            queue.queue([&ran, &ranIn, i, freed] {
                ran << i;
                ranIn << QThread::currentThread();
            });
        }
        queue.finish();
        // Every step has run once finish() is back.
        finished = ran.size() == count;
    }));
    worker->start();
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 20000);
    QVERIFY(finished);
    QList<int> expected;
    for (int i = 0; i < count; ++i)
        expected << i;
    QCOMPARE(ran, expected);
    QCOMPARE(ranIn, repeated(count, QThread::currentThread()));
    QCOMPARE(freedIn, repeated(count, worker.data()));
}

void TestTripQueue::queuingRunsAheadByAFewTripsAtMost()
{
    // The receiver's thread is held up in the first step: the worker sends the trips allowed
    // on their way and then waits in the step that filled the last of them.
    const int perTrip = 4;
    const int ahead = 3;
    QThread receiverThread;
    QObject receiver;
    receiver.moveToThread(&receiverThread);
    receiverThread.start();
    QSemaphore holdUp;
    QAtomicInt queued = 0;
    QAtomicInt ran = 0;
    const QScopedPointer<QThread> worker(QThread::create([&] {
        TripQueue queue(perTrip, ahead);
        queue.setReceiver(&receiver);
        for (int i = 0; i < 100; ++i) {
            queue.queue([&, i] {
                if (i == 0)
                    holdUp.acquire();
                ran.ref();
            });
            queued.storeRelaxed(i + 1);
        }
        queue.finish();
    }));
    worker->start();
    const int bound = perTrip * ahead - 1;
    QTRY_COMPARE(queued.loadRelaxed(), bound);
    // The worker stays at its bound for as long as the first trip is held up.
    QTest::qWait(200);
    QCOMPARE(queued.loadRelaxed(), bound);
    QCOMPARE(ran.loadRelaxed(), 0);
    holdUp.release();
    QVERIFY(worker->wait(20000));
    QCOMPARE(ran.loadRelaxed(), 100);
    receiverThread.quit();
    QVERIFY(receiverThread.wait(20000));
}

void TestTripQueue::stepsGoWithAReceiverThatIsGone()
{
    // The receiver goes while trips wait for its thread: they are dropped unrun, freed in
    // the worker, and the worker is not left waiting.
    auto *receiver = new QObject;
    QSemaphore tripsSent;
    QSemaphore receiverGone;
    int ran = 0;
    QList<QThread *> freedIn;
    QMutex lock;
    const QScopedPointer<QThread> worker(QThread::create([&] {
        TripQueue queue(2, 8);
        queue.setReceiver(receiver);
        for (int i = 0; i < 10; ++i) {
            const auto freed = std::make_shared<FreedIn>(freedIn, lock);
            queue.queue([&ran, freed] { ++ran; });
        }
        tripsSent.release();
        receiverGone.acquire();
        queue.queue([&ran] { ++ran; });
        queue.finish();
    }));
    worker->start();
    tripsSent.acquire();
    delete receiver;
    receiverGone.release();
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 20000);
    QCOMPARE(ran, 0);
    QCOMPARE(freedIn, repeated(10, worker.data()));
}

void TestTripQueue::inTheReceiversThreadStepsRunAtEachTrip()
{
    QObject receiver;
    TripQueue queue(3, 2);
    queue.setReceiver(&receiver);
    QList<int> ran;
    for (int i = 0; i < 7; ++i)
        queue.queue([&ran, i] { ran << i; });
    QCOMPARE(ran, QList<int>({0, 1, 2, 3, 4, 5}));
    queue.finish();
    QCOMPARE(ran, QList<int>({0, 1, 2, 3, 4, 5, 6}));
}

void TestTripQueue::callsRunInTheReceiversThreadWhileItLives()
{
    // A worker's call runs in the receiver's thread after the trips sent before it; once the
    // receiver has gone, the worker's next call runs nothing and answers false.
    auto *receiver = new QObject;
    QAtomicInt firstCallDone;
    QSemaphore receiverGone;
    QList<int> ran;
    QList<QThread *> ranIn;
    QList<bool> answers;
    const QScopedPointer<QThread> worker(QThread::create([&] {
        TripQueue queue(2, 4);
        queue.setReceiver(receiver);
        queue.queue([&ran] { ran << 1; });
        queue.queue([&ran] { ran << 2; });
        answers << queue.call([&] {
            ran << 3;
            ranIn << QThread::currentThread();
            return true;
        });
        firstCallDone.storeRelease(1);
        receiverGone.acquire();
        answers << queue.call([&ran] {
            ran << 4;
            return true;
        });
        queue.queue([&ran] { ran << 5; });
        queue.finish();
    }));
    worker->start();
    QTRY_VERIFY_WITH_TIMEOUT(firstCallDone.loadAcquire(), 20000);
    delete receiver;
    receiverGone.release();
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 20000);
    QCOMPARE(ran, QList<int>({1, 2, 3}));
    QCOMPARE(ranIn, QList<QThread *>{QThread::currentThread()});
    QCOMPARE(answers, QList<bool>({true, false}));

    // Without a receiver nothing runs; in the receiver's own thread the call runs at once.
    TripQueue idle(2, 2);
    QVERIFY(!idle.call([] { return true; }));
    QObject here;
    idle.setReceiver(&here);
    QVERIFY(idle.call([] { return true; }));
}

HOLLET_TEST_MAIN(TestTripQueue)
#include "tst_tripqueue.moc"
