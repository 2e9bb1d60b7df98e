#ifndef HOLLET_CHECKTHREAD_H
#define HOLLET_CHECKTHREAD_H

// The thread in which check tasks run, one at a time, under a heartbeat and time-outs.

#include <QMutex>
#include <QSharedPointer>
#include <QWeakPointer>

#include "queuedthread.h"
#include "stopwatch.h"

class CheckTask;
class SchedulerClock;

enum CheckThreadState {
    CheckThreadIdle = 0,
    CheckThreadAssigned = 1,
    CheckThreadRunning = 2,
    CheckThreadAbortSent = 3,
    CheckThreadCancelRequested = 4,
    CheckThreadCancelSent = 5,
};

class CheckThread : public QueuedThread
{
    Q_OBJECT
public:
    static constexpr qint64 heartbeatInterval = 30000;
    static constexpr qint64 abortAfter = 120000;
    static constexpr qint64 abandonAfter = 125000;

    explicit CheckThread(const SchedulerClock *clock = nullptr);
    ~CheckThread() override;

    int getDefaultInterval() const override;

    // The operations below are called by the scheduler with its own mutex held.
    bool canExecTask();
    // Accepts a live task when idle; the next tick starts it.
    bool execTask(QWeakPointer<CheckTask> task);
    QSharedPointer<CheckTask> getCurrentTask();
    // The current task while its run may still go on (assigned, starting or running): null
    // once the task has stopped, even before the next tick reports it.
    QSharedPointer<CheckTask> getUnfinishedTask();
    // Takes back an unstarted task, or asks the running one to cancel at the next tick: the
    // caller queues the task again, so the account of a run so cancelled learns that its
    // check goes on.
    QSharedPointer<CheckTask> cancelCurrentTask();
    // Terminates the thread at once and gives up the current task.
    QSharedPointer<CheckTask> killThread();
    CheckThreadState getState();

signals:
    void finishedTask(QWeakPointer<CheckTask> task);
    void abortedTask(QWeakPointer<CheckTask> task);
    void cancelledTask(QWeakPointer<CheckTask> task);
    void heartbeat();

protected:
    void loop() override;

private:
    QMutex mutex;
    Stopwatch startTime;
    Stopwatch heartbeatTime;
    QSharedPointer<CheckTask> currentTask;
    CheckThreadState state;
    // While the current task's start() has not returned: the task's count of started runs
    // as it was before the call, so that a run not yet begun is not taken for one that ended.
    bool starting = false;
    quint64 runsBeforeStart = 0;
};

#endif
