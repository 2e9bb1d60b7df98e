/*
 * Runs one check task at a time in its own thread. The scheduler assigns a task through execTask,
 * and loop, called at each tick, starts it, watches it and reports how it ended. A mutex guards
 * the task and the state, which goes from idle to assigned and running. On cancel or time-out it
 * passes through cancel-requested, cancel-sent or abort-sent before it returns to idle. The lock
 * is released around start(), abort() and every signal, so a task or receiver that calls back into
 * the thread does not block on it.
 */
#include "checkthread.h"

#include <logline.h>

#include "Plugin/timeoutplugin.h"
#include "checktask.h"
#include "pluginchecktask.h"
#include "schedulerclock.h"

// A null clock means the system clock; any other clock drives both stopwatches.
CheckThread::CheckThread(const SchedulerClock *clock)
    : startTime(clock ? clock : SchedulerClock::system())
    , heartbeatTime(clock ? clock : SchedulerClock::system())
    , state(CheckThreadIdle)
{
    heartbeatTime.start();
}

CheckThread::~CheckThread() = default;

int CheckThread::getDefaultInterval() const
{
    return 100;
}

bool CheckThread::canExecTask()
{
    QMutexLocker locker(&mutex);
    return state == CheckThreadIdle;
}

bool CheckThread::execTask(QWeakPointer<CheckTask> task)
{
    // The strong reference is taken before locking, and a task already destroyed is refused.
    const QSharedPointer<CheckTask> strong = task.toStrongRef();
    QMutexLocker locker(&mutex);
    if (state != CheckThreadIdle || !strong)
        return false;
    currentTask = strong;
    // Migrated only when not already here, since migrateToThread works only from the task's
    // current thread.
    if (strong->thread() != this)
        strong->migrateToThread(this);
    state = CheckThreadAssigned;
    return true;
}

QSharedPointer<CheckTask> CheckThread::getCurrentTask()
{
    QMutexLocker locker(&mutex);
    return currentTask;
}

QSharedPointer<CheckTask> CheckThread::getUnfinishedTask()
{
    QMutexLocker locker(&mutex);
    if (!currentTask)
        return {};
    if (state == CheckThreadAssigned || currentTask->isRunning())
        return currentTask;
    if (state != CheckThreadRunning || !starting)
        return {};
    // Marked running here, but the task has not raised its flag yet: the run is starting.
    if (currentTask->startedRuns() == runsBeforeStart)
        return currentTask;
    // The run was counted after the flag was read: running now, it goes on; stopped, it ended.
    if (currentTask->isRunning())
        return currentTask;
    return {};
}

QSharedPointer<CheckTask> CheckThread::cancelCurrentTask()
{
    QMutexLocker locker(&mutex);
    if (!currentTask)
        return {};
    switch (state) {
    // An assigned task has not started, so it is taken back at once and the thread is idle again.
    case CheckThreadAssigned: {
        const QSharedPointer<CheckTask> task = currentTask;
        currentTask.clear();
        state = CheckThreadIdle;
        return task;
    }
    // Only marked here; loop sends cancel() at its next tick.
    case CheckThreadRunning:
        state = CheckThreadCancelRequested;
        return currentTask;
    // Returns null, so a repeated cancel hands back no task.
    case CheckThreadCancelSent:
        LOG_DEBUG() << "Dostałem drugie cancel(), ignoruję";
        return {};
    case CheckThreadIdle:
    case CheckThreadAbortSent:
    case CheckThreadCancelRequested:
        break;
    }
    return currentTask;
}

QSharedPointer<CheckTask> CheckThread::killThread()
{
    QMutexLocker locker(&mutex);
    // The task is given up right after terminate without waiting. starting is cleared because
    // start() may never return.
    terminate();
    starting = false;
    const QSharedPointer<CheckTask> task = currentTask;
    if (task) {
        currentTask.clear();
        state = CheckThreadIdle;
    }
    return task;
}

CheckThreadState CheckThread::getState()
{
    QMutexLocker locker(&mutex);
    return state;
}

void CheckThread::loop()
{
    // Sent before the lock is taken, at most once per heartbeatInterval of ticks.
    if (heartbeatTime.elapsed() > heartbeatInterval) {
        emit heartbeat();
        heartbeatTime.start();
    }

    QMutexLocker locker(&mutex);
    // A non-idle state without a task is reset to idle and reported through finishedTask with a
    // null task.
    if (!currentTask) {
        if (state == CheckThreadIdle)
            return;
        LOG_DEBUG() << "Ktos nam zabral zadanie zanim je zaczelismy wykonywac";
        state = CheckThreadIdle;
        locker.unlock();
        emit finishedTask(QWeakPointer<CheckTask>());
        return;
    }

    // Any state past assigned with the task's running flag down means the run ended. Abort-sent
    // then gives abortedTask, cancel-sent gives cancelledTask, and running or cancel-requested
    // gives finishedTask.
    if (state != CheckThreadIdle && state != CheckThreadAssigned && !currentTask->isRunning()) {
        LOG_DEBUG() << "Check of " << currentTask->toString() << " took " << startTime.elapsed()
                    << "ms";
        const QSharedPointer<CheckTask> task = currentTask;
        const CheckThreadState ended = state;
        state = CheckThreadIdle;
        currentTask.clear();
        locker.unlock();
        switch (ended) {
        case CheckThreadAbortSent:
            emit abortedTask(task);
            break;
        case CheckThreadCancelSent:
            emit cancelledTask(task);
            break;
        default:
            emit finishedTask(task);
            break;
        }
        return;
    }

    switch (state) {
    case CheckThreadIdle:
        return;
    case CheckThreadAssigned: {
        LOG_DEBUG() << "Starting check of " << currentTask->toString();
        state = CheckThreadRunning;
        const QSharedPointer<CheckTask> task = currentTask;
        // While start() runs, getUnfinishedTask compares the count of started runs with this one.
        // With 4 before the call, a count still at 4 and the flag down means the run is starting.
        // A count of 5 with the flag down means it has already ended.
        starting = true;
        runsBeforeStart = task->startedRuns();
        startTime.start();
        locker.unlock();
        // Called on this thread without the lock; it may return before the run ends, and later
        // ticks watch isRunning.
        task->start();
        locker.relock();
        starting = false;
        LOG_DEBUG() << "check end";
        return;
    }
    case CheckThreadRunning:
    case CheckThreadCancelSent:
        // Timed from the start of the run: after 120000 ms a running or cancel-sent task gets
        // abort().
        if (startTime.elapsed() > abortAfter) {
            LOG_DEBUG() << "!!! CT: przerywam wykonanie " << currentTask->toString();
            state = CheckThreadAbortSent;
            const QSharedPointer<CheckTask> task = currentTask;
            locker.unlock();
            task->abort();
        }
        return;
    case CheckThreadAbortSent:
        // Timed from the same start, this leaves the task 5000 ms after abort() before it is
        // dropped and reported as aborted, whether or not it stopped.
        if (startTime.elapsed() > abandonAfter) {
            LOG_DEBUG() << "!!! CT: plugin nie zakończył się po abort(), porzucam "
                        << !currentTask.isNull();
            const QSharedPointer<CheckTask> task = currentTask;
            state = CheckThreadIdle;
            currentTask.clear();
            locker.unlock();
            emit abortedTask(task);
        }
        return;
    case CheckThreadCancelRequested:
        LOG_DEBUG() << "!!! CT: wysyłam cancel() do " << currentTask->toString();
        // The run gives way to an urgent request and its task is queued again: its end does
        // not end the account's check for whoever waits for it.
        if (const QSharedPointer<TimeoutPlugin> account =
                PluginCheckTask::accountOf(currentTask.data()))
            account->postponeCheck();
        currentTask->cancel();
        state = CheckThreadCancelSent;
        return;
    }
}
