#include <QScopeGuard>
#include <QtTest>

#include "checkthread.h"
#include "schedulerfakes.h"
#include "testmain.h"
#include "workerthread.h"

class TestWorkerTasks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void scheduledTaskRunsOnTheCheckThread();
    void readyTasksRunInQueueOrder();
    void urgentTaskPreemptsTheRunningOne();
    void urgentListStandsInReverseOrder();
    void urgentRequestForTheHeldTask_data();
    void urgentRequestForTheHeldTask();
    void singleShotWrapperLeavesTheSchedule();
    void unscheduleRemovesEveryWrapperOfTheTask();

private:
    WorkerThread *scheduler = nullptr;
    Journal journal;
};

void TestWorkerTasks::initTestCase()
{
    scheduler = WorkerThread::getInstance();
}

void TestWorkerTasks::cleanupTestCase()
{
    WorkerThread::deleteInstance();
}

void TestWorkerTasks::scheduledTaskRunsOnTheCheckThread()
{
    journal.clear();
    const QSharedPointer<FakeTask> task(new FakeTask(QStringLiteral("P"), &journal));
    task->endsOnStart = true;
    scheduler->schedule(task.toWeakRef(), 0, 300000, false);
    QThread *checkThread = scheduler->getCheckThread();
    // Moved at scheduling, before the check thread starts it.
    QCOMPARE(task->thread(), checkThread);
    QCOMPARE(scheduler->getQueuedTasks().size(), 1);
    QCOMPARE(scheduler->getQueuedTasks().first()->thread(), checkThread);

    QTRY_COMPARE_WITH_TIMEOUT(journal.count("P.afterFinish()"), 1, 10000);
    QCOMPARE(journal.joined(), QStringLiteral("P.start(),P.afterFinish()"));
    QCOMPARE(task->startThread.load(), checkThread);
    QCOMPARE(task->hookThread.load(), checkThread);
    // The next run waits for the interval.
    QTest::qWait(500);
    QCOMPARE(journal.count("P.start()"), 1);

    scheduler->unschedule(task.toWeakRef());
    QVERIFY(scheduler->getQueuedTasks().isEmpty());
}

void TestWorkerTasks::readyTasksRunInQueueOrder()
{
    journal.clear();
    const QSharedPointer<FakeTask> blocker(new FakeTask(QStringLiteral("R"), &journal));
    blocker->endsOnCancel = true;
    const QSharedPointer<FakeTask> a(new FakeTask(QStringLiteral("A"), &journal));
    const QSharedPointer<FakeTask> b(new FakeTask(QStringLiteral("B"), &journal));
    a->endsOnStart = b->endsOnStart = true;

    scheduler->enqueue(blocker.toWeakRef(), false);
    QTRY_COMPARE_WITH_TIMEOUT(journal.count("R.start()"), 1, 10000);
    scheduler->enqueue(QList<QWeakPointer<CheckTask>>{a, b}, false);
    QTest::qWait(300);
    // The check thread is busy: nothing is handed over.
    QCOMPARE(scheduler->getReadyTasks().size(), 2);
    blocker->running = false;

    QTRY_COMPARE_WITH_TIMEOUT(journal.count("B.afterFinish()"), 1, 10000);
    QCOMPARE(journal.joined(), QStringLiteral("R.start(),R.afterFinish(),A.start(),"
                                              "A.afterFinish(),B.start(),B.afterFinish()"));
    QVERIFY(scheduler->getReadyTasks().isEmpty());
}

void TestWorkerTasks::urgentTaskPreemptsTheRunningOne()
{
    journal.clear();
    const QSharedPointer<FakeTask> running(new FakeTask(QStringLiteral("R"), &journal));
    running->endsOnCancel = true;
    const QSharedPointer<FakeTask> waiting(new FakeTask(QStringLiteral("W"), &journal));
    waiting->endsOnStart = true;
    const QSharedPointer<FakeTask> urgent(new FakeTask(QStringLiteral("U"), &journal));
    urgent->endsOnStart = true;

    scheduler->enqueue(running.toWeakRef(), false);
    QTRY_COMPARE_WITH_TIMEOUT(journal.count("R.start()"), 1, 10000);
    scheduler->enqueue(waiting.toWeakRef(), false);
    scheduler->enqueue(urgent.toWeakRef(), true);
    // The urgent task at the head, the waiting one next, the postponed one at the tail.
    const QList<QWeakPointer<CheckTask>> ready = scheduler->getReadyTasks();
    QCOMPARE(ready.size(), 3);
    QCOMPARE(ready.at(0).toStrongRef(), urgent.staticCast<CheckTask>());
    QCOMPARE(ready.at(1).toStrongRef(), waiting.staticCast<CheckTask>());
    QCOMPARE(ready.at(2).toStrongRef(), running.staticCast<CheckTask>());

    QTRY_COMPARE_WITH_TIMEOUT(journal.count("R.start()"), 2, 10000);
    QCOMPARE(journal.joined(),
             QStringLiteral("R.start(),R.cancel(),R.afterCancel(),U.start(),U.afterFinish(),"
                            "W.start(),W.afterFinish(),R.start()"));

    // An urgent request for the task that runs changes nothing.
    scheduler->enqueue(running.toWeakRef(), true);
    QVERIFY(scheduler->getReadyTasks().isEmpty());
    QTest::qWait(300);
    QCOMPARE(journal.count("R.cancel()"), 1);
    running->running = false;
    QTRY_COMPARE_WITH_TIMEOUT(journal.count("R.afterFinish()"), 1, 10000);
}

void TestWorkerTasks::urgentListStandsInReverseOrder()
{
    journal.clear();
    const QSharedPointer<FakeTask> blocker(new FakeTask(QStringLiteral("R"), &journal));
    const QSharedPointer<FakeTask> x(new FakeTask(QStringLiteral("X"), &journal));
    const QSharedPointer<FakeTask> y(new FakeTask(QStringLiteral("Y"), &journal));
    x->endsOnStart = y->endsOnStart = true;
    blocker->endsOnCancel = true;

    scheduler->enqueue(blocker.toWeakRef(), false);
    QTRY_COMPARE_WITH_TIMEOUT(journal.count("R.start()"), 1, 10000);
    scheduler->enqueue(QList<QWeakPointer<CheckTask>>{x, y}, true);
    QTRY_COMPARE_WITH_TIMEOUT(journal.count("R.start()"), 2, 10000);
    QCOMPARE(journal.joined(),
             QStringLiteral("R.start(),R.cancel(),R.afterCancel(),Y.start(),Y.afterFinish(),"
                            "X.start(),X.afterFinish(),R.start()"));
    blocker->running = false;
    QTRY_COMPARE_WITH_TIMEOUT(journal.count("R.afterFinish()"), 1, 10000);
}

void TestWorkerTasks::urgentRequestForTheHeldTask_data()
{
    QTest::addColumn<bool>("starting");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<int>("queued");
    QTest::addColumn<QString>("expected");

    // Marked running by the check thread, the task has yet to raise its own flag: the run
    // that is starting serves the request and is not cancelled.
    QTest::newRow("starting") << true << true << 0 << "E.start(),E.afterFinish()";
    // The check thread reports a stopped run only at its next tick: a request in between
    // is queued again rather than served by the run that is over.
    QTest::newRow("ended, not yet reported")
        << false << true << 1 << "E.start(),E.afterFinish(),E.start(),E.afterFinish()";
    // A run that goes on serves the request: the task never runs twice at once.
    QTest::newRow("still running") << false << false << 0 << "E.start(),E.afterFinish()";
}

// The request for the task the check thread holds is placed while the check thread waits
// inside the task's start(), before or after the task has raised its running flag.
void TestWorkerTasks::urgentRequestForTheHeldTask()
{
    QFETCH(bool, starting);
    QFETCH(bool, ended);
    QFETCH(int, queued);
    QFETCH(QString, expected);

    auto *checkThread = qobject_cast<CheckThread *>(scheduler->getCheckThread());
    QVERIFY(checkThread);
    QTRY_VERIFY_WITH_TIMEOUT(
        checkThread->canExecTask() && scheduler->getReadyTasks().isEmpty(), 10000);
    journal.clear();
    QSemaphore hold;
    QSemaphore entered;
    const QSharedPointer<FakeTask> task(new FakeTask(QStringLiteral("E"), &journal));
    task->endsOnStart = ended;
    if (starting) {
        task->beforeRunning = [&] {
            entered.release();
            hold.acquire();
        };
    } else {
        task->holdInStart = &hold;
    }
    // The check thread must never stay blocked, whatever the outcome.
    const auto releaseHold = qScopeGuard([&] {
        task->holdInStart = nullptr;
        hold.release();
    });

    scheduler->enqueue(task.toWeakRef(), false);
    if (starting)
        QVERIFY(entered.tryAcquire(1, 10000));
    else
        QTRY_COMPARE_WITH_TIMEOUT(journal.count("E.start()"), 1, 10000);
    // The check thread now waits inside start(); it cannot tick until the hold is released.
    scheduler->enqueue(task.toWeakRef(), true);
    QCOMPARE(scheduler->getReadyTasks().size(), queued);
    // A run that serves the request is never asked to give way.
    if (queued == 0)
        QCOMPARE(int(checkThread->getState()), int(CheckThreadRunning));
    task->holdInStart = nullptr;
    hold.release();
    task->running = false;

    QTRY_COMPARE_WITH_TIMEOUT(journal.joined(), expected, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(scheduler->getReadyTasks().isEmpty(), 10000);
    QCOMPARE(journal.count("E.cancel()"), 0);
}

void TestWorkerTasks::singleShotWrapperLeavesTheSchedule()
{
    journal.clear();
    const QSharedPointer<FakeTask> once(new FakeTask(QStringLiteral("O"), &journal));
    once->endsOnStart = true;
    once->reportsOnStart = true;
    const QSharedPointer<FakeTask> silent(new FakeTask(QStringLiteral("S"), &journal));
    silent->endsOnStart = true;
    scheduler->schedule(once.toWeakRef(), 0, 60000, true);
    scheduler->schedule(silent.toWeakRef(), 0, 60000, true);
    QCOMPARE(scheduler->getQueuedTasks().size(), 2);

    QTRY_COMPARE_WITH_TIMEOUT(journal.count("S.afterFinish()"), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(journal.count("O.afterFinish()"), 1, 10000);
    // The run that reported a result is done with; the one without keeps its place.
    const QSharedPtrList<PeriodicCheckTask> left = scheduler->getQueuedTasks();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first()->getTask().toStrongRef(), silent.staticCast<CheckTask>());
    scheduler->unschedule(silent.toWeakRef());
    QVERIFY(scheduler->getQueuedTasks().isEmpty());
}

void TestWorkerTasks::unscheduleRemovesEveryWrapperOfTheTask()
{
    const QSharedPointer<FakeTask> task(new FakeTask(QStringLiteral("T"), nullptr));
    const QSharedPointer<FakeTask> other(new FakeTask(QStringLiteral("K"), nullptr));
    scheduler->schedule(task.toWeakRef(), 600000, 600000, false);
    scheduler->schedule(other.toWeakRef(), 600000, 600000, false);
    scheduler->schedule(task.toWeakRef(), 900000, 900000, false);
    QCOMPARE(scheduler->getQueuedTasks().size(), 3);
    scheduler->unschedule(task.toWeakRef());
    const QSharedPtrList<PeriodicCheckTask> left = scheduler->getQueuedTasks();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first()->getTask().toStrongRef(), other.staticCast<CheckTask>());
    scheduler->unschedule(other.toWeakRef());
}

HOLLET_TEST_MAIN(TestWorkerTasks)
#include "tst_workertasks.moc"
