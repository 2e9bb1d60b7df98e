/*
 * Checks how the scheduler times a check task that does not end, using a ManualClock passed to
 * createInstance so the test alone moves time. Once more than 120000 ms have passed since start,
 * the task gets abort(). After 5000 ms more, the scheduler reports it through afterAbort and
 * starts the next ready task, even though the hung task still runs. A task that does end when
 * aborted is also reported through afterAbort, not afterFinish.
 */
#include <QtTest>

#include "schedulerfakes.h"
#include "testmain.h"
#include "workerthread.h"

class TestWorkerTimeouts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void hangingTaskIsAbortedThenAbandoned();
    void taskEndingAfterAbortIsReportedAborted();

private:
    ManualClock clock;
    WorkerThread *scheduler = nullptr;
    Journal journal;
};

void TestWorkerTimeouts::initTestCase()
{
    // createInstance with the clock, not getInstance, so the scheduler reads time only from this
    // test clock.
    scheduler = WorkerThread::createInstance(&clock);
}

void TestWorkerTimeouts::cleanupTestCase()
{
    WorkerThread::deleteInstance();
}

void TestWorkerTimeouts::hangingTaskIsAbortedThenAbandoned()
{
    journal.clear();
    const QSharedPointer<FakeTask> hanging(new FakeTask(QStringLiteral("H"), &journal));
    const QSharedPointer<FakeTask> next(new FakeTask(QStringLiteral("N"), &journal));
    next->endsOnStart = true;
    scheduler->enqueue(QList<QWeakPointer<CheckTask>>{hanging, next}, false);
    QTRY_COMPARE_WITH_TIMEOUT(journal.count("H.start()"), 1, 10000);

    clock.advance(120000);
    // Real waiting lets the check thread tick; with the clock at exactly 120000 ms no abort is due
    // yet.
    QTest::qWait(400);
    QCOMPARE(journal.joined(), QStringLiteral("H.start()"));

    clock.advance(1);
    // At 120001 ms the limit is passed and abort() is called.
    QTRY_COMPARE_WITH_TIMEOUT(journal.count("H.abort()"), 1, 10000);
    clock.advance(4999);
    QTest::qWait(400);
    QCOMPARE(journal.joined(), QStringLiteral("H.start(),H.abort()"));

    // 4999 + 1 makes 5000 ms since the abort, the point where the task is given up and N is
    // started.
    clock.advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(journal.count("N.afterFinish()"), 1, 10000);
    QCOMPARE(journal.joined(), QStringLiteral("H.start(),H.abort(),H.afterAbort(),N.start(),"
                                              "N.afterFinish()"));
    QVERIFY(hanging->isRunning());
    // The abandoned task is still running, so its flag is cleared here to let it stop.
    hanging->running = false;
}

void TestWorkerTimeouts::taskEndingAfterAbortIsReportedAborted()
{
    journal.clear();
    const QSharedPointer<FakeTask> slow(new FakeTask(QStringLiteral("S"), &journal));
    slow->endsOnAbort = true;
    scheduler->enqueue(slow.toWeakRef(), false);
    QTRY_COMPARE_WITH_TIMEOUT(journal.count("S.start()"), 1, 10000);
    clock.advance(120001);
    QTRY_COMPARE_WITH_TIMEOUT(journal.count("S.afterAbort()"), 1, 10000);
    QCOMPARE(journal.joined(), QStringLiteral("S.start(),S.abort(),S.afterAbort()"));
}

HOLLET_TEST_MAIN(TestWorkerTimeouts)
#include "tst_workertimeouts.moc"
