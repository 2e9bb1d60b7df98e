/*
 * Drives a CheckThread through scripted steps, using a hand-moved clock and fake tasks, then
 * checks the journal of calls and signals and the state the thread ends in. Each row of
 * transitions_data gives a script, whether task T drops its running flag inside start(), the
 * journal the script must leave and the final state. transitions runs the script step by step in
 * the test's thread. Ticks go through SteppedCheckThread, so nothing happens between steps, and
 * every signal writes into the same journal as the task calls. defaults pins the time limits the
 * rows are built on.
 */
#include <QSharedPointer>
#include <QtTest>

#include "checkthread.h"
#include "schedulerfakes.h"
#include "testmain.h"

namespace {

// A check thread whose ticks the test runs itself, in the test's thread.
class SteppedCheckThread : public CheckThread
{
public:
    using CheckThread::CheckThread;
    // Runs one pass of loop() in the caller's thread. The test never starts the thread, so each
    // step sees the state exactly as the previous step left it.
    void tick() { loop(); }
};

} // namespace

class TestCheckThread : public QObject
{
    Q_OBJECT
private slots:
    void transitions_data();
    void transitions();
    void defaults();
};

void TestCheckThread::transitions_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("endsOnStart");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("state");

    // Steps: exec / exec2 (another live task) / execDead, tick, take (cancelCurrentTask),
    // end (the task stops running), busy (getUnfinishedTask), busyBefore / busyAfter
    // (getUnfinishedTask asked inside the next start(), before the task raises its running
    // flag / after it has), busyCounted (asked there before the flag, the run then begins
    // while the check thread reads the count; with endsOnStart it also ends there),
    // uncounted (the task counts no runs), kill, +N (clock moves N ms).
    QTest::newRow("idle accepts a live task")
        << "exec" << false << "exec:true" << int(CheckThreadAssigned);
    // The weak pointer has already expired, so execTask returns false and the thread stays idle.
    QTest::newRow("idle refuses a dead task")
        << "execDead" << false << "exec:false" << int(CheckThreadIdle);
    QTest::newRow("assigned refuses another")
        << "exec,exec2" << false << "exec:true,exec:false" << int(CheckThreadAssigned);
    QTest::newRow("assigned tick starts")
        << "exec,tick" << false << "exec:true,T.start()" << int(CheckThreadRunning);
    QTest::newRow("running refuses another")
        << "exec,tick,exec2" << false << "exec:true,T.start(),exec:false"
        << int(CheckThreadRunning);
    // A task taken back before any tick is never started: the later ticks write nothing and the
    // thread ends idle.
    QTest::newRow("assigned taken back unstarted")
        << "exec,take,tick,tick" << false << "exec:true,take:T" << int(CheckThreadIdle);
    QTest::newRow("running ends")
        << "exec,tick,end,tick" << false << "exec:true,T.start(),finished:T"
        << int(CheckThreadIdle);
    // With endsOnStart, start() leaves the flag down, so the very next tick reports the run as
    // finished.
    QTest::newRow("start ends the run")
        << "exec,tick,tick" << true << "exec:true,T.start(),finished:T" << int(CheckThreadIdle);
    // 120000 ms is abortAfter itself, which is not past it, so only the heartbeat appears; it is
    // written because 120000 is past the 30000 heartbeat interval.
    QTest::newRow("running at exactly 120000")
        << "exec,tick,+120000,tick" << false << "exec:true,T.start(),heartbeat" << int(CheckThreadRunning);
    // One more millisecond, 120001, is past abortAfter: the tick calls abort() and the state
    // becomes CheckThreadAbortSent.
    QTest::newRow("running past 120000 is aborted")
        << "exec,tick,+120001,tick" << false << "exec:true,T.start(),heartbeat,T.abort()"
        << int(CheckThreadAbortSent);
    QTest::newRow("running asked to cancel")
        << "exec,tick,take" << false << "exec:true,T.start(),take:T"
        << int(CheckThreadCancelRequested);
    QTest::newRow("cancel requested, ended on its own")
        << "exec,tick,take,end,tick" << false << "exec:true,T.start(),take:T,finished:T"
        << int(CheckThreadIdle);
    QTest::newRow("cancel requested, tick sends cancel")
        << "exec,tick,take,tick" << false << "exec:true,T.start(),take:T,T.cancel()"
        << int(CheckThreadCancelSent);
    // The second take before the tick returns the task again, but cancel() is still called only
    // once.
    QTest::newRow("two takes before the tick cancel once")
        << "exec,tick,take,take,tick" << false
        << "exec:true,T.start(),take:T,take:T,T.cancel()" << int(CheckThreadCancelSent);
    QTest::newRow("cancel sent, task ends")
        << "exec,tick,take,tick,end,tick" << false
        << "exec:true,T.start(),take:T,T.cancel(),cancelled:T" << int(CheckThreadIdle);
    // Once cancel() has been sent, a further take returns null and leaves the state unchanged.
    QTest::newRow("cancel sent, second take ignored")
        << "exec,tick,take,tick,take" << false
        << "exec:true,T.start(),take:T,T.cancel(),take:null" << int(CheckThreadCancelSent);
    // The limit counts from the start, not from the cancel. At 60000 + 60001 = 120001 ms after
    // start() the tick aborts, though cancel() was sent only 60001 ms earlier. Each of the two
    // ticks after a jump past 30000 writes a heartbeat.
    QTest::newRow("cancel sent, aborted past 120000 from the start")
        << "exec,tick,+60000,take,tick,+60001,tick" << false
        << "exec:true,T.start(),take:T,heartbeat,T.cancel(),heartbeat,T.abort()" << int(CheckThreadAbortSent);
    QTest::newRow("abort sent, task ends")
        << "exec,tick,+120001,tick,end,tick" << false
        << "exec:true,T.start(),heartbeat,T.abort(),aborted:T" << int(CheckThreadIdle);
    // abandonAfter also counts from the start. 120001 + 4999 = 125000 is not past 125000, and 4999
    // ms is too short for a heartbeat, so this tick writes nothing.
    QTest::newRow("abort sent, still running at exactly 125000")
        << "exec,tick,+120001,tick,+4999,tick" << false
        << "exec:true,T.start(),heartbeat,T.abort()"
        << int(CheckThreadAbortSent);
    // 120001 + 5000 = 125001 is past abandonAfter: the thread gives up the still-running task,
    // emits abortedTask and turns idle.
    QTest::newRow("abort sent, abandoned past 125000")
        << "exec,tick,+120001,tick,+5000,tick" << false
        << "exec:true,T.start(),heartbeat,T.abort(),aborted:T" << int(CheckThreadIdle);
    QTest::newRow("abandoned thread takes the next task")
        << "exec,tick,+120001,tick,+5000,tick,exec2,tick" << false
        << "exec:true,T.start(),heartbeat,T.abort(),aborted:T,exec:true,U.start()"
        << int(CheckThreadRunning);
    // A take while the abort is pending returns the task but does not change the state.
    QTest::newRow("abort sent, take leaves it")
        << "exec,tick,+120001,tick,take" << false
        << "exec:true,T.start(),heartbeat,T.abort(),take:T"
        << int(CheckThreadAbortSent);
    QTest::newRow("unfinished: none when idle")
        << "busy" << false << "busy:null" << int(CheckThreadIdle);
    QTest::newRow("unfinished: assigned")
        << "exec,busy" << false << "exec:true,busy:T" << int(CheckThreadAssigned);
    QTest::newRow("unfinished: running")
        << "exec,tick,busy" << false << "exec:true,T.start(),busy:T" << int(CheckThreadRunning);
    // The flag is down, but no tick has reported the end yet: getUnfinishedTask already answers
    // null while the state stays running.
    QTest::newRow("unfinished: ended, not yet reported")
        << "exec,tick,end,busy" << false << "exec:true,T.start(),busy:null"
        << int(CheckThreadRunning);
    QTest::newRow("unfinished: ended in start")
        << "exec,tick,busy" << true << "exec:true,T.start(),busy:null" << int(CheckThreadRunning);
    // Marked running, but the task has not raised its flag yet: the run is starting.
    QTest::newRow("unfinished: starting")
        << "exec,busyBefore,tick" << true << "exec:true,busy:T,T.start()"
        << int(CheckThreadRunning);
    QTest::newRow("unfinished: running, start not returned")
        << "exec,busyAfter,tick" << false << "exec:true,T.start(),busy:T"
        << int(CheckThreadRunning);
    QTest::newRow("unfinished: ended, start not returned")
        << "exec,busyAfter,tick" << true << "exec:true,T.start(),busy:null"
        << int(CheckThreadRunning);
    // The run begins between the reads of the flag and of the count: read again, the flag
    // tells a run that goes on from one that has already ended.
    QTest::newRow("unfinished: begins as the count is read")
        << "exec,busyCounted,tick" << false << "exec:true,busy:T,T.start()"
        << int(CheckThreadRunning);
    QTest::newRow("unfinished: begins and ends as the count is read")
        << "exec,busyCounted,tick" << true << "exec:true,busy:null,T.start()"
        << int(CheckThreadRunning);
    // Without a count, only the check thread's own mark tells a starting run: it is gone as
    // soon as start() has returned.
    QTest::newRow("unfinished: uncounted, starting")
        << "uncounted,exec,busyBefore,tick" << true << "exec:true,busy:T,T.start()"
        << int(CheckThreadRunning);
    QTest::newRow("unfinished: uncounted, ended in start")
        << "uncounted,exec,tick,busy" << true << "exec:true,T.start(),busy:null"
        << int(CheckThreadRunning);
    QTest::newRow("unfinished: uncounted, running")
        << "uncounted,exec,tick,busy" << false << "exec:true,T.start(),busy:T"
        << int(CheckThreadRunning);
    // The second run of the same task counts as starting again. The answer is T before its
    // start(), even though the first run has ended.
    QTest::newRow("unfinished: second run starting")
        << "exec,tick,end,tick,exec,busyBefore,tick" << false
        << "exec:true,T.start(),finished:T,exec:true,busy:T,T.start()" << int(CheckThreadRunning);
    QTest::newRow("unfinished: cancel sent, still running")
        << "exec,tick,take,tick,busy" << false << "exec:true,T.start(),take:T,T.cancel(),busy:T"
        << int(CheckThreadCancelSent);
    QTest::newRow("unfinished: cancel sent, ended")
        << "exec,tick,take,tick,end,busy" << false
        << "exec:true,T.start(),take:T,T.cancel(),busy:null" << int(CheckThreadCancelSent);
    QTest::newRow("take on idle") << "take" << false << "take:null" << int(CheckThreadIdle);
    QTest::newRow("kill gives up the task")
        << "exec,tick,kill" << false << "exec:true,T.start(),kill:T" << int(CheckThreadIdle);
    QTest::newRow("kill on idle") << "kill" << false << "kill:null" << int(CheckThreadIdle);
    // The clock begins at 1000 ms and moves 30000, exactly the heartbeat interval, which is not
    // past it.
    QTest::newRow("heartbeat not at exactly 30000")
        << "+30000,tick" << false << "" << int(CheckThreadIdle);
    // After the heartbeat at 30001 ms, a tick with no time passed writes nothing. Then 30000 more
    // ms is again not past the interval, which counts from that heartbeat.
    QTest::newRow("heartbeat past 30000, once")
        << "+30001,tick,tick,+30000,tick" << false << "heartbeat" << int(CheckThreadIdle);
    QTest::newRow("heartbeat while a task runs")
        << "exec,tick,+30001,tick" << false << "exec:true,T.start(),heartbeat"
        << int(CheckThreadRunning);
}

// Each step is one call, one flag change or one hook installed on T. Results go into the journal
// in order, so the expected string fixes the order of calls, answers and signals together.
void TestCheckThread::transitions()
{
    QFETCH(QString, script);
    QFETCH(bool, endsOnStart);
    QFETCH(QString, expected);
    QFETCH(int, state);

    ManualClock clock;
    Journal journal;
    SteppedCheckThread thread(&clock);
    const auto name = [](const QSharedPointer<CheckTask> &task) {
        return task ? task->toString() : QStringLiteral("null");
    };
    const auto nameOfWeak = [&](const QWeakPointer<CheckTask> &task) {
        return name(task.toStrongRef());
    };
    // Direct connections run each slot inside tick(), so a signal lands in the journal between the
    // task calls around it rather than after the step.
    connect(&thread, &CheckThread::finishedTask, this,
            [&](QWeakPointer<CheckTask> t) { journal.write("finished:" + nameOfWeak(t)); },
            Qt::DirectConnection);
    connect(&thread, &CheckThread::abortedTask, this,
            [&](QWeakPointer<CheckTask> t) { journal.write("aborted:" + nameOfWeak(t)); },
            Qt::DirectConnection);
    connect(&thread, &CheckThread::cancelledTask, this,
            [&](QWeakPointer<CheckTask> t) { journal.write("cancelled:" + nameOfWeak(t)); },
            Qt::DirectConnection);
    connect(&thread, &CheckThread::heartbeat, this, [&] { journal.write("heartbeat"); },
            Qt::DirectConnection);

    const QSharedPointer<FakeTask> task(new FakeTask(QStringLiteral("T"), &journal));
    const QSharedPointer<FakeTask> other(new FakeTask(QStringLiteral("U"), &journal));
    // With movable off, any migrateToThread call leaves both tasks in the test's thread, where
    // their flags and hooks are set.
    task->movable = other->movable = false;
    task->endsOnStart = endsOnStart;
    // dead ends up expired, because its only strong reference goes out of scope at the closing
    // brace below.
    QWeakPointer<CheckTask> dead;
    {
        const QSharedPointer<CheckTask> gone(new FakeTask(QStringLiteral("gone"), nullptr));
        dead = gone;
    }

    // busyBefore and busyAfter install askBusy as a start() hook, so the question is asked from
    // inside tick(), in the middle of a run.
    const auto askBusy = [&] { journal.write("busy:" + name(thread.getUnfinishedTask())); };
    const auto accepted = [](bool result) {
        return result ? QStringLiteral("exec:true") : QStringLiteral("exec:false");
    };
    const QStringList steps = script.split(QLatin1Char(','));
    for (const QString &step : steps) {
        if (step == "exec")
            journal.write(accepted(thread.execTask(task.toWeakRef())));
        else if (step == "exec2")
            journal.write(accepted(thread.execTask(other.toWeakRef())));
        else if (step == "execDead")
            journal.write(accepted(thread.execTask(dead)));
        else if (step == "tick")
            thread.tick();
        else if (step == "busy")
            journal.write("busy:" + name(thread.getUnfinishedTask()));
        else if (step == "busyBefore")
            task->beforeRunning = askBusy;
        else if (step == "busyAfter")
            task->afterRunning = askBusy;
        else if (step == "busyCounted")
            task->beforeRunning = [&] {
                // Called while getUnfinishedTask reads the count, after it has seen the flag down.
                // It raises the flag and counts a run as a start would, and with endsOnStart drops
                // the flag again, so only a second read of the flag can tell the two rows apart.
                task->whenCounted = [&] {
                    task->running = true;
                    ++task->runs;
                    if (endsOnStart)
                        task->running = false;
                };
                askBusy();
                // Removed before start() goes on, so any later read of the count sees only the
                // plain count.
                task->whenCounted = nullptr;
            };
        else if (step == "uncounted")
            task->countsRuns = false;
        else if (step == "take")
            journal.write("take:" + name(thread.cancelCurrentTask()));
        else if (step == "end")
            task->running = false;
        else if (step == "kill")
            journal.write("kill:" + name(thread.killThread()));
        else if (step.startsWith(QLatin1Char('+')))
            clock.advance(step.mid(1).toLongLong());
        else
            QFAIL(qPrintable("unknown step " + step));
    }

    // The last two checks hold for every row: a thread can take a task, and has no current task,
    // exactly when it is idle.
    QCOMPARE(journal.joined(), expected);
    QCOMPARE(int(thread.getState()), state);
    QCOMPARE(thread.canExecTask(), state == CheckThreadIdle);
    QCOMPARE(thread.getCurrentTask().isNull(), state == CheckThreadIdle);
}

// The limits the transition rows are built on: 30000 ms between heartbeats, abort past 120000 ms
// and give up past 125000 ms, both counted from the start of the run. The default interval is 100.
void TestCheckThread::defaults()
{
    CheckThread thread;
    QCOMPARE(thread.getDefaultInterval(), 100);
    QCOMPARE(CheckThread::heartbeatInterval, qint64(30000));
    QCOMPARE(CheckThread::abortAfter, qint64(120000));
    QCOMPARE(CheckThread::abandonAfter, qint64(125000));
}

HOLLET_TEST_MAIN(TestCheckThread)
#include "tst_checkthread.moc"
