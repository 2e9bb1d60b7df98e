/*
 * Tests when QueuedThread runs its loop() passes, through CountingThread, which counts passes and
 * the deepest nesting of loop() calls. A stop() before start() still allows exactly one pass, also
 * after a restart, and a started thread keeps ticking until stopped. A nested event loop inside a
 * pass must not let a tick re-enter loop().
 */
#include <QEventLoop>
#include <QTimer>
#include <QtTest>

#include <atomic>

#include "queuedthread.h"
#include "testmain.h"

namespace {

// Counts its passes; its first pass may wait in a nested event loop, as a blocking task does.
class CountingThread : public QueuedThread
{
public:
    std::atomic<int> passes{0};
    std::atomic<int> deepest{0};
    bool nestFirstPass = false;

protected:
    void loop() override
    {
        // If a tick re-entered loop() during the nested exec, depth would reach 2 and deepest
        // would record it.
        const int depth = ++inside;
        deepest = qMax(deepest.load(), depth);
        if (++passes == 1 && nestFirstPass) {
            QEventLoop nested;
            // 450 ms spans several default 100 ms intervals, so ticks fall due while the nested
            // loop runs.
            QTimer::singleShot(450, &nested, &QEventLoop::quit);
            nested.exec();
        }
        --inside;
    }

private:
    std::atomic<int> inside{0};
};

} // namespace

class TestQueuedThread : public QObject
{
    Q_OBJECT
private slots:
    void stopBeforeStartRunsOnePass_data();
    void stopBeforeStartRunsOnePass();
    void restartAfterStopRunsOnePass();
    void ticksUntilStopped();
    void nestedEventLoopIsNotReentered();
};

void TestQueuedThread::stopBeforeStartRunsOnePass_data()
{
    QTest::addColumn<int>("stops");
    QTest::newRow("once") << 1;
    QTest::newRow("twice") << 2;
}

void TestQueuedThread::stopBeforeStartRunsOnePass()
{
    QFETCH(int, stops);
    CountingThread thread;
    QCOMPARE(thread.getDefaultInterval(), 100);
    for (int i = 0; i < stops; ++i)
        thread.stop();
    thread.start();
    QVERIFY(thread.wait(10000));
    // Calling stop() twice before start still gives one pass, not zero.
    QCOMPARE(thread.passes.load(), 1);
}

void TestQueuedThread::restartAfterStopRunsOnePass()
{
    CountingThread thread;
    thread.stop();
    thread.start();
    QVERIFY(thread.wait(10000));
    thread.start();
    QVERIFY(thread.wait(10000));
    QCOMPARE(thread.passes.load(), 2);
}

void TestQueuedThread::ticksUntilStopped()
{
    CountingThread thread;
    thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(thread.passes >= 3, 10000);
    thread.stop();
    QVERIFY(thread.wait(10000));
    const int passes = thread.passes;
    // After 300 ms, three default intervals, an unchanged count shows that no pass ran after stop.
    QTest::qWait(300);
    QCOMPARE(thread.passes.load(), passes);
}

void TestQueuedThread::nestedEventLoopIsNotReentered()
{
    CountingThread thread;
    thread.nestFirstPass = true;
    thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(thread.passes >= 3, 10000);
    thread.stop();
    QVERIFY(thread.wait(10000));
    QCOMPARE(thread.deepest.load(), 1);
}

HOLLET_TEST_MAIN(TestQueuedThread)
#include "tst_queuedthread.moc"
