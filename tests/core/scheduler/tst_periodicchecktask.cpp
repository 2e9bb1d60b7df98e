/*
 * Checks PeriodicCheckTask, a wrapper around an inner task that uses an injected clock to decide
 * through readyToInvoke when the inner task is due, and passes start and hook calls on to it. The
 * constructor takes the inner task, the first delay, the interval, a single-shot flag and the
 * clock. The tests pin these rules: a run is due strictly after the delay; later waits count from
 * the run's end with a 180000 ms floor; a due answer disarms the wrapper until a start or a hook;
 * and a single-shot wrapper drops its task after an ok or error result.
 */
#include <QSharedPointer>
#include <QtTest>

#include "periodicchecktask.h"
#include "schedulerfakes.h"
#include "testmain.h"

class TestPeriodicCheckTask : public QObject
{
    Q_OBJECT
private slots:
    void firstDelay_data();
    void firstDelay();
    void intervalAfterRunEnd_data();
    void intervalAfterRunEnd();
    void dueOncePerPeriod();
    void notDueWhileRunningOrDisabled();
    void innerTaskGone();
    void dayLongIntervalElapses();
    void startOfDisabledTaskRearms();
    void singleShot_data();
    void singleShot();
    void hooksPassedOn_data();
    void hooksPassedOn();
    void description();
    void migrationMovesInnerTask();
};

// The first run is due only once strictly more than the delay has passed: 60000 ms is not enough
// and 60001 is. A delay of 0 needs 1 ms, -5 is due at once, and a notYet of -1 skips the not-yet
// check.
void TestPeriodicCheckTask::firstDelay_data()
{
    QTest::addColumn<int>("delay");
    QTest::addColumn<qint64>("notYet");
    QTest::addColumn<qint64>("due");
    QTest::newRow("default 60000") << 60000 << qint64(60000) << qint64(60001);
    QTest::newRow("zero needs one ms") << 0 << qint64(0) << qint64(1);
    QTest::newRow("negative is due at once") << -5 << qint64(-1) << qint64(0);
}

void TestPeriodicCheckTask::firstDelay()
{
    QFETCH(int, delay);
    QFETCH(qint64, notYet);
    QFETCH(qint64, due);
    ManualClock clock;
    const QSharedPointer<FakeTask> inner(new FakeTask(QStringLiteral("T"), nullptr));
    PeriodicCheckTask wrapper(inner, delay, 300000, false, &clock);
    if (notYet >= 0) {
        clock.advance(notYet);
        QVERIFY(!wrapper.readyToInvoke());
    }
    // Brings the total moved to due: 60001 - 60000 = 1 ms more for the default row, and 0 ms more
    // for the negative one.
    clock.advance(due - qMax<qint64>(notYet, 0));
    QVERIFY(wrapper.readyToInvoke());
}

// Intervals below 180000 ms, zero and negative ones included, are raised to 180000; larger ones
// are kept.
void TestPeriodicCheckTask::intervalAfterRunEnd_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<qint64>("effective");
    QTest::newRow("below the floor") << 179999 << qint64(180000);
    QTest::newRow("zero") << 0 << qint64(180000);
    QTest::newRow("negative") << -1000 << qint64(180000);
    QTest::newRow("set-mood 60000") << 60000 << qint64(180000);
    QTest::newRow("at the floor") << 180000 << qint64(180000);
    QTest::newRow("default") << 300000 << qint64(300000);
}

void TestPeriodicCheckTask::intervalAfterRunEnd()
{
    QFETCH(int, interval);
    QFETCH(qint64, effective);
    ManualClock clock;
    const QSharedPointer<FakeTask> inner(new FakeTask(QStringLiteral("T"), nullptr));
    // A check-now run before the first delay: the wait after it is still the interval.
    PeriodicCheckTask wrapper(inner, 60000, interval, false, &clock);
    // start() runs before the 60000 ms first delay, as a check-now run. The wait after it counts
    // from afterFinish, 1000 ms later, not from the start.
    wrapper.start();
    clock.advance(1000);
    inner->running = false;
    wrapper.afterFinish();

    // Exactly the effective interval after the run's end is not enough; one more millisecond is.
    clock.advance(effective);
    QVERIFY(!wrapper.readyToInvoke());
    clock.advance(1);
    QVERIFY(wrapper.readyToInvoke());
}

void TestPeriodicCheckTask::dueOncePerPeriod()
{
    ManualClock clock;
    const QSharedPointer<FakeTask> inner(new FakeTask(QStringLiteral("T"), nullptr));
    PeriodicCheckTask wrapper(inner, 0, 300000, false, &clock);
    clock.advance(1);
    QVERIFY(wrapper.readyToInvoke());
    // A true answer disarms the wrapper: even 10 whole periods later it is not due.
    clock.advance(10 * 300000);
    QVERIFY(!wrapper.readyToInvoke());
    QVERIFY(wrapper.toString().contains(QLatin1String("readyToInvoke=false")));

    // afterAbort rearms the wrapper and restarts the wait, so the next run is due only once more
    // than 300000 ms have passed.
    wrapper.afterAbort();
    QVERIFY(wrapper.toString().contains(QLatin1String("readyToInvoke=true")));
    clock.advance(300001);
    QVERIFY(wrapper.readyToInvoke());
}

void TestPeriodicCheckTask::notDueWhileRunningOrDisabled()
{
    ManualClock clock;
    const QSharedPointer<FakeTask> inner(new FakeTask(QStringLiteral("T"), nullptr));
    PeriodicCheckTask wrapper(inner, 100, 300000, false, &clock);
    // 200 ms is past the 100 ms delay, but an inner task that is running or disabled still keeps
    // the wrapper from being due.
    clock.advance(200);

    inner->running = true;
    QVERIFY(!wrapper.readyToInvoke());
    inner->running = false;
    inner->enabled = false;
    QVERIFY(!wrapper.readyToInvoke());
    QVERIFY(!wrapper.isEnabled());
    // Still armed: due on the first test after both conditions clear.
    inner->enabled = true;
    QVERIFY(wrapper.readyToInvoke());
}

// The wrapper keeps no strong reference to the inner task. Once the test drops its pointer, the
// wrapper reports not due, not running and not enabled, and prints NULL. It then takes start,
// abort, cancel and afterFinish and is still not spent.
void TestPeriodicCheckTask::innerTaskGone()
{
    ManualClock clock;
    QSharedPointer<FakeTask> inner(new FakeTask(QStringLiteral("T"), nullptr));
    PeriodicCheckTask wrapper(inner, 0, 300000, false, &clock);
    inner.reset();
    clock.advance(1000);
    QVERIFY(!wrapper.readyToInvoke());
    QVERIFY(!wrapper.isRunning());
    QVERIFY(!wrapper.isEnabled());
    QCOMPARE(wrapper.toString(), QStringLiteral("PeriodicCheckTask(NULL)"));
    wrapper.start();
    wrapper.abort();
    wrapper.cancel();
    wrapper.afterFinish();
    QVERIFY(!wrapper.isSpent());
}

void TestPeriodicCheckTask::dayLongIntervalElapses()
{
    ManualClock clock;
    const QSharedPointer<FakeTask> inner(new FakeTask(QStringLiteral("T"), nullptr));
    // day + 5000 = 86405000 ms still fits an int. At exactly that much elapsed the task is not
    // due, and one ms later it is.
    const int day = 24 * 3600 * 1000;
    PeriodicCheckTask wrapper(inner, day + 5000, day + 5000, false, &clock);
    clock.advance(day + 5000);
    QVERIFY(!wrapper.readyToInvoke());
    clock.advance(1);
    QVERIFY(wrapper.readyToInvoke());
}

void TestPeriodicCheckTask::startOfDisabledTaskRearms()
{
    ManualClock clock;
    Journal journal;
    const QSharedPointer<FakeTask> inner(new FakeTask(QStringLiteral("T"), &journal));
    PeriodicCheckTask wrapper(inner, 0, 300000, false, &clock);
    clock.advance(1);
    QVERIFY(wrapper.readyToInvoke());
    inner->enabled = false;
    // start() on a disabled inner task does not reach the inner start() and leaves the wrapper
    // armed.
    wrapper.start();
    QCOMPARE(journal.joined(), QString());
    QVERIFY(wrapper.toString().contains(QLatin1String("readyToInvoke=true")));

    inner->enabled = true;
    // Once the inner task is enabled, start() reaches it and disarms the wrapper.
    wrapper.start();
    QCOMPARE(journal.joined(), QStringLiteral("T.start()"));
    QVERIFY(wrapper.toString().contains(QLatin1String("readyToInvoke=false")));
}

// Only finishedOK or finishedError, emitted before the finish hook, spend a single-shot wrapper.
// finishedWithoutStatus, or an abort with no result, leaves the task in place.
void TestPeriodicCheckTask::singleShot_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("ok") << "ok" << true;
    QTest::newRow("error") << "error" << true;
    QTest::newRow("without status") << "none" << false;
    QTest::newRow("aborted before a result") << "" << false;
}

void TestPeriodicCheckTask::singleShot()
{
    QFETCH(QString, result);
    QFETCH(bool, cleared);
    ManualClock clock;
    Journal journal;
    const QSharedPointer<FakeTask> inner(new FakeTask(QStringLiteral("T"), &journal));
    PeriodicCheckTask wrapper(inner, 0, 60000, true, &clock);
    clock.advance(1);
    QVERIFY(wrapper.readyToInvoke());
    wrapper.start();
    inner->running = false;
    if (result == "ok")
        emit inner->finishedOK();
    else if (result == "error")
        emit inner->finishedError();
    else if (result == "none")
        emit inner->finishedWithoutStatus();
    if (result.isEmpty())
        wrapper.afterAbort();
    else
        wrapper.afterFinish();

    // In every row the hook reaches the inner task, even when the wrapper drops it.
    QVERIFY(journal.read().last().startsWith(QLatin1String("T.after")));
    QCOMPARE(wrapper.isSpent(), cleared);
    QCOMPARE(wrapper.getTask().isNull(), cleared);
    // 180001 ms is past the 60000 interval raised to the 180000 floor. A wrapper that kept its
    // task is due again; a spent one never is.
    clock.advance(180001);
    QCOMPARE(wrapper.readyToInvoke(), !cleared);
    if (cleared)
        QCOMPARE(wrapper.toString(), QStringLiteral("PeriodicCheckTask(NULL)"));
}

// afterKill reaches the inner task as afterAbort.
void TestPeriodicCheckTask::hooksPassedOn_data()
{
    QTest::addColumn<QString>("hook");
    QTest::addColumn<QString>("inner");
    QTest::newRow("finish") << "finish" << "T.afterFinish()";
    QTest::newRow("cancel") << "cancel" << "T.afterCancel()";
    QTest::newRow("abort") << "abort" << "T.afterAbort()";
    QTest::newRow("kill is an abort") << "kill" << "T.afterAbort()";
}

void TestPeriodicCheckTask::hooksPassedOn()
{
    QFETCH(QString, hook);
    QFETCH(QString, inner);
    ManualClock clock;
    Journal journal;
    const QSharedPointer<FakeTask> task(new FakeTask(QStringLiteral("T"), &journal));
    PeriodicCheckTask wrapper(task, 0, 300000, false, &clock);
    if (hook == "finish")
        wrapper.afterFinish();
    else if (hook == "cancel")
        wrapper.afterCancel();
    else if (hook == "abort")
        wrapper.afterAbort();
    else
        wrapper.afterKill();
    QCOMPARE(journal.joined(), inner);
}

// Expects the inner task's toString directly followed by its class name, then the armed flag,
// which is true before any check, and the single-shot flag.
void TestPeriodicCheckTask::description()
{
    const QSharedPointer<FakeTask> inner(new FakeTask(QStringLiteral("UpdaterCheckTask"), nullptr));
    PeriodicCheckTask wrapper(inner, 0, 300000, false);
    QCOMPARE(wrapper.toString(),
             QStringLiteral("PeriodicCheckTask(UpdaterCheckTaskFakeTask, readyToInvoke=true, "
                            "singleShot=false)"));
}

// migrateToThread moves both the wrapper and its inner task, movable by default, to the target;
// the target thread is never started.
void TestPeriodicCheckTask::migrationMovesInnerTask()
{
    QThread target;
    const QSharedPointer<FakeTask> inner(new FakeTask(QStringLiteral("T"), nullptr));
    const QSharedPointer<PeriodicCheckTask> wrapper(
        new PeriodicCheckTask(inner, 0, 300000, false));
    wrapper->migrateToThread(&target);
    QCOMPARE(wrapper->thread(), &target);
    QCOMPARE(inner->thread(), &target);
}

HOLLET_TEST_MAIN(TestPeriodicCheckTask)
#include "tst_periodicchecktask.moc"
