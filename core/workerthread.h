#ifndef HOLLET_WORKERTHREAD_H
#define HOLLET_WORKERTHREAD_H

// The process-wide background scheduler: every 100 ms its worker thread runs the queued
// commands, queues the periodic checks that are due and hands the next one to the check thread.

#include <QQueue>
#include <QRecursiveMutex>
#include <QSemaphore>

#include "iworkerthread.h"
#include "periodicchecktask.h"
#include "qsharedptrlist.h"
#include "stopwatch.h"
#include "workerthreadpriv.h"

class CheckThread;
class CommandQueue;
class SchedulerClock;

class WorkerThread : public IWorkerThread
{
    Q_OBJECT
    friend class WorkerThreadPriv;

public:
    static constexpr qint64 heartbeatTimeout = 150000;
    // How long one tick may spend on queued commands before it turns to the checks.
    static constexpr qint64 commandBudgetMs = 50;

    void enqueue(QWeakPointer<TimeoutPlugin> plugin) override;
    void enqueue(QList<QWeakPointer<TimeoutPlugin>> plugins) override;
    void enqueue(QWeakPointer<CheckTask> task, bool urgent) override;
    void enqueue(QList<QWeakPointer<CheckTask>> tasks, bool urgent) override;
    void schedule(QWeakPointer<TimeoutPlugin> plugin) override;
    void schedule(QWeakPointer<CheckTask> task, int delay, int interval, bool singleShot) override;
    void unschedule(QWeakPointer<TimeoutPlugin> plugin) override;
    void unschedule(QWeakPointer<CheckTask> task) override;

    // The first scheduled wrapper of the plugin's check task, or null.
    QSharedPointer<PeriodicCheckTask> taskForPlugin(QWeakPointer<TimeoutPlugin> plugin);
    // Ends the check thread by force; nothing replaces it.
    void killCheckThread();
    // Writes the scheduled wrappers and the ready queue to the log.
    void dumpDebugInfo();

    // Snapshots of the two lists, and the check thread (null before start and after stop).
    QSharedPtrList<PeriodicCheckTask> getQueuedTasks();
    QList<QWeakPointer<CheckTask>> getReadyTasks();
    QThread *getCheckThread();

    // Returns once the worker thread runs and its check thread exists.
    static WorkerThread *getInstance();
    // As getInstance(), with the clock that every stopwatch of the scheduler reads.
    static WorkerThread *createInstance(const SchedulerClock *clock);
    static bool hasInstance();
    // Stops the worker at its next tick, which stops and waits for the check thread.
    static void deleteInstance();

protected:
    virtual void preRun();
    virtual void postRun();
    virtual void preStop();
    virtual void postStop();
    virtual void loop();

    void startCheckThread();
    void sendToChecker(QWeakPointer<CheckTask> task);
    void moveToReadyQueue(QWeakPointer<CheckTask> task, bool urgent);
    void moveToReadyQueue(QList<QWeakPointer<CheckTask>> tasks, bool urgent);

protected slots:
    void onFinishedTask(QWeakPointer<CheckTask> task);
    void onAbortedTask(QWeakPointer<CheckTask> task);
    void onCancelledTask(QWeakPointer<CheckTask> task);
    void onHeartbeat();

private:
    explicit WorkerThread(const SchedulerClock *clock);
    ~WorkerThread() override;

    // A single-shot wrapper whose run ended with a result leaves both lists.
    void forgetIfSpent(const QSharedPointer<CheckTask> &task);
    // Tells the account of a task taken out of the ready queue that its check will not run.
    static void dropQueued(const QSharedPointer<CheckTask> &task);

    const SchedulerClock *clock;
    WorkerThreadPriv priv;
    CommandQueue *commandQueue;
    QSharedPtrList<PeriodicCheckTask> queuedTasks;
    QQueue<QWeakPointer<CheckTask>> readyTasks;
    CheckThread *checkThread;
    CheckThread *killedCheckThread;
    QRecursiveMutex mutex;
    Stopwatch lastHeartbeat;
    QSemaphore checkThreadCreated;

    static WorkerThread *instance;
};

#endif
