/*
 * Schedules check tasks and runs them one at a time on a separate check thread, while its own loop
 * also runs queued commands. queuedTasks holds periodic wrappers, which loop moves into readyTasks
 * once they are due. loop then hands readyTasks to the check thread one per tick. The check thread
 * reports results through direct connections, so those slots run in its thread and take the same
 * mutex as the scheduler. Urgent requests go to the head of readyTasks and may cancel the running
 * task, which is then queued again at the tail.
 */
#include "workerthread.h"

#include <QElapsedTimer>

#include <logline.h>

#include "Command/command.h"
#include "Command/commandqueue.h"
#include "Plugin/timeoutplugin.h"
#include "checkthread.h"
#include "pluginchecktask.h"
#include "schedulerclock.h"

WorkerThread *WorkerThread::instance = nullptr;

WorkerThread::WorkerThread(const SchedulerClock *clock)
    : IWorkerThread(nullptr)
    , clock(clock)
    , priv(this)
    , commandQueue(CommandQueue::getInstance())
    , checkThread(nullptr)
    , killedCheckThread(nullptr)
    , lastHeartbeat(clock)
{
}

WorkerThread::~WorkerThread()
{
    delete checkThread;
}

WorkerThread *WorkerThread::getInstance()
{
    return instance ? instance : createInstance(SchedulerClock::system());
}

WorkerThread *WorkerThread::createInstance(const SchedulerClock *clock)
{
    if (instance)
        return instance;
    instance = new WorkerThread(clock);
    // Blocks until startCheckThread has released the semaphore, so the caller finds a check thread
    // in place.
    instance->priv.start(QThread::LowPriority);
    // Every task and plugin scheduled from now on can move to the check thread at once.
    instance->checkThreadCreated.acquire();
    return instance;
}

bool WorkerThread::hasInstance()
{
    return instance != nullptr;
}

void WorkerThread::deleteInstance()
{
    if (!instance)
        return;
    instance->priv.stop();
    // Waits in steps of one second, logging at each step, and never gives up.
    while (!instance->priv.wait(1000))
        LOG_DEBUG() << "Waiting for the worker thread to end";
    delete instance;
    instance = nullptr;
}

void WorkerThread::preRun()
{
    lastHeartbeat.start();
    startCheckThread();
}

void WorkerThread::startCheckThread()
{
    {
        QMutexLocker locker(&mutex);
        // Creates the check thread only once; repeated calls just release the semaphore again.
        if (!checkThread) {
            checkThread = new CheckThread(clock);
            // Direct connections make the result slots run in the check thread while it reports;
            // heartbeats are instead queued to this object's thread.
            connect(checkThread, &CheckThread::finishedTask, this, &WorkerThread::onFinishedTask,
                    Qt::DirectConnection);
            connect(checkThread, &CheckThread::abortedTask, this, &WorkerThread::onAbortedTask,
                    Qt::DirectConnection);
            connect(checkThread, &CheckThread::cancelledTask, this,
                    &WorkerThread::onCancelledTask, Qt::DirectConnection);
            connect(checkThread, &CheckThread::heartbeat, this, &WorkerThread::onHeartbeat,
                    Qt::QueuedConnection);
            // The heartbeat watch restarts with the new thread, so the thread's start-up is not
            // counted as silence.
            lastHeartbeat.start();
            checkThread->start(QThread::LowPriority);
        }
    }
    checkThreadCreated.release();
}

void WorkerThread::postRun()
{
    CheckThread *stopping = nullptr;
    CheckThread *killed = nullptr;
    {
        QMutexLocker locker(&mutex);
        // Both pointers are taken and cleared under the mutex, so from here on loop and the
        // scheduling methods see no check thread.
        stopping = checkThread;
        checkThread = nullptr;
        killed = killedCheckThread;
        killedCheckThread = nullptr;
    }
    // The check thread's result slots take the scheduler mutex: wait without it.
    if (stopping) {
        stopping->stop();
        if (!stopping->wait(5000)) {
            LOG_DEBUG() << "!!! WT: Check thread did not stop, terminating it";
            stopping->terminate();
            stopping->wait(5000);
        }
    }
    for (CheckThread *thread : {stopping, killed}) {
        if (!thread)
            continue;
        // A thread that has not ended within the wait keeps its object alive, so a running thread
        // is never deleted.
        if (thread->isRunning() && !thread->wait(5000))
            LOG_WARNING() << "!!! WT: Check thread still runs; its object is left alive";
        else
            delete thread;
    }
}

void WorkerThread::preStop()
{
    CommandQueue::getInstance()->setEnabled(false);
}

void WorkerThread::postStop()
{
}

void WorkerThread::loop()
{
    // A burst of commands (a status change of every account) runs in the tick that finds it,
    // in queue order, but a long burst leaves the rest of the tick to the checks.
    QElapsedTimer commandTime;
    commandTime.start();
    // When any command waits, at least one runs per tick. The budget is checked after each
    // command, so a command that overruns it still finishes.
    while (Command *command = commandQueue->dequeue()) {
        command->redo();
        delete command;
        if (commandTime.elapsed() >= commandBudgetMs)
            break;
    }

    // The mutex is held to the end of the tick, and the methods called below lock it again, so it
    // is taken re-entrantly.
    QMutexLocker locker(&mutex);
    // All wrappers due in this tick go to the tail in one move, in schedule order.
    QList<QWeakPointer<CheckTask>> due;
    for (int i = 0; i < queuedTasks.size(); ++i) {
        const QSharedPointer<PeriodicCheckTask> &wrapper = queuedTasks.at(i);
        if (wrapper && wrapper->readyToInvoke())
            due.append(QSharedPointer<CheckTask>(wrapper).toWeakRef());
    }
    if (!due.isEmpty())
        moveToReadyQueue(due, false);

    // At most one task starts per tick, and only when the check thread says it can take one.
    if (!readyTasks.isEmpty() && checkThread && checkThread->canExecTask())
        sendToChecker(readyTasks.dequeue());

    // A silent check thread is only logged and the watch restarted; nothing is killed here, so the
    // log repeats once per timeout while the silence lasts.
    if (lastHeartbeat.elapsed() > heartbeatTimeout) {
        lastHeartbeat.start();
        LOG_DEBUG() << "!!! WT: Check thread przestał odpowiadać";
    }
}

void WorkerThread::enqueue(QWeakPointer<TimeoutPlugin> plugin)
{
    LOG_DEBUG() << "WorkerThread::enqueue(plugin)";
    QMutexLocker locker(&mutex);
    // schedule creates the wrapper that taskForPlugin then finds. If the account is gone or has no
    // task, the list gets a null entry, which the urgent path skips.
    schedule(plugin);
    moveToReadyQueue(QSharedPointer<CheckTask>(taskForPlugin(plugin)).toWeakRef(), true);
}

void WorkerThread::enqueue(QList<QWeakPointer<TimeoutPlugin>> plugins)
{
    LOG_DEBUG() << "WorkerThread::enqueue(list<plugin>)";
    QMutexLocker locker(&mutex);
    QList<QWeakPointer<CheckTask>> wrappers;
    for (const QWeakPointer<TimeoutPlugin> &plugin : qAsConst(plugins)) {
        schedule(plugin);
        // All wrappers go in one urgent call, so at most one running task is cancelled for the
        // whole list.
        wrappers.append(QSharedPointer<CheckTask>(taskForPlugin(plugin)).toWeakRef());
    }
    moveToReadyQueue(wrappers, true);
}

void WorkerThread::enqueue(QWeakPointer<CheckTask> task, bool urgent)
{
    LOG_DEBUG() << "WorkerThread::enqueue(task)";
    QMutexLocker locker(&mutex);
    moveToReadyQueue(task, urgent);
}

void WorkerThread::enqueue(QList<QWeakPointer<CheckTask>> tasks, bool urgent)
{
    LOG_DEBUG() << "WorkerThread::enqueue(list<task>)";
    QMutexLocker locker(&mutex);
    moveToReadyQueue(tasks, urgent);
}

void WorkerThread::schedule(QWeakPointer<TimeoutPlugin> plugin)
{
    LOG_DEBUG() << "WorkerThread::schedule(plugin)";
    QMutexLocker locker(&mutex);
    const QSharedPointer<TimeoutPlugin> account = plugin.toStrongRef();
    // An account that already has a wrapper is not scheduled a second time.
    if (!account || taskForPlugin(plugin))
        return;
    const QSharedPointer<CheckTask> check = account->getCheckTask();
    if (!check) {
        LOG_WARNING() << "!!! The account" << account->getId() << "has no check task: not scheduled";
        return;
    }
    schedule(check.toWeakRef(), account->getFirstCheckDelay(), account->getCheckInterval(), false);
}

void WorkerThread::schedule(QWeakPointer<CheckTask> task, int delay, int interval,
                            bool singleShot)
{
    LOG_DEBUG() << "WorkerThread::schedule(task)";
    QMutexLocker locker(&mutex);
    // Each call adds a new wrapper, even for a task that already has one.
    const QSharedPointer<PeriodicCheckTask> wrapper(
        new PeriodicCheckTask(task, delay, interval, singleShot, clock));
    queuedTasks.append(wrapper);
    // Without a check thread, the wrapper stays where it is until moveToReadyQueue migrates it.
    if (checkThread)
        wrapper->migrateToThread(checkThread);
}

void WorkerThread::unschedule(QWeakPointer<TimeoutPlugin> plugin)
{
    LOG_DEBUG() << "WorkerThread::unschedule(plugin)";
    QMutexLocker locker(&mutex);
    {
        const QSharedPointer<PeriodicCheckTask> wrapper = taskForPlugin(plugin);
        if (wrapper) {
            // The account is told of a dropped check only when its wrapper was actually waiting in
            // the ready queue.
            if (readyTasks.removeAll(QSharedPointer<CheckTask>(wrapper).toWeakRef()) > 0)
                dropQueued(wrapper);
            queuedTasks.removeAll(wrapper);
        }
    }
    dumpDebugInfo();
}

void WorkerThread::unschedule(QWeakPointer<CheckTask> task)
{
    LOG_DEBUG() << "WorkerThread::unschedule(task)";
    QMutexLocker locker(&mutex);
    {
        // Iterates a copy because queuedTasks loses entries inside the loop; a task with several
        // wrappers has every one of them removed.
        const QSharedPtrList<PeriodicCheckTask> snapshot = queuedTasks;
        for (const QSharedPointer<PeriodicCheckTask> &wrapper : snapshot) {
            if (!wrapper || wrapper->getTask() != task)
                continue;
            // The task may wait in the queue as itself or through its wrapper.
            const int queued = readyTasks.removeAll(task)
                + readyTasks.removeAll(QSharedPointer<CheckTask>(wrapper).toWeakRef());
            if (queued > 0)
                dropQueued(wrapper);
            queuedTasks.removeAll(wrapper);
        }
    }
    dumpDebugInfo();
}

QSharedPointer<PeriodicCheckTask> WorkerThread::taskForPlugin(QWeakPointer<TimeoutPlugin> plugin)
{
    QMutexLocker locker(&mutex);
    const QSharedPointer<TimeoutPlugin> account = plugin.toStrongRef();
    if (!account)
        return {};
    const QWeakPointer<CheckTask> checkTask = account->getCheckTask().toWeakRef();
    // Without a task of its own the account would match any wrapper whose task is gone.
    if (checkTask.isNull())
        return {};
    const QSharedPtrList<PeriodicCheckTask> snapshot = queuedTasks;
    for (const QSharedPointer<PeriodicCheckTask> &wrapper : snapshot) {
        if (wrapper && wrapper->getTask() == checkTask)
            return wrapper;
    }
    return {};
}

void WorkerThread::moveToReadyQueue(QWeakPointer<CheckTask> task, bool urgent)
{
    moveToReadyQueue(QList<QWeakPointer<CheckTask>>{task}, urgent);
}

void WorkerThread::moveToReadyQueue(QList<QWeakPointer<CheckTask>> tasks, bool urgent)
{
    LOG_DEBUG() << "WorkerThread::moveToReadyQueue";
    QMutexLocker locker(&mutex);
    if (tasks.isEmpty())
        return;

    // Tasks move to the check thread before they can be sent to it; without a check thread they
    // stay where they are.
    if (checkThread) {
        for (const QWeakPointer<CheckTask> &task : qAsConst(tasks)) {
            if (const QSharedPointer<CheckTask> strong = task.toStrongRef())
                strong->migrateToThread(checkThread);
        }
    }
    // A run that has already ended no longer serves a new urgent request, even while the
    // check thread has yet to report it: its task is queued again, or the request would be lost.
    const QSharedPointer<CheckTask> current =
        checkThread ? checkThread->getUnfinishedTask() : QSharedPointer<CheckTask>();

    if (!urgent) {
        for (const QWeakPointer<CheckTask> &task : qAsConst(tasks)) {
            // A task that is already queued moves to the tail instead of appearing twice.
            readyTasks.removeAll(task);
            readyTasks.enqueue(task);
        }
    } else {
        // A run of a task the request names serves it: that run is never the one that gives
        // way, and the request's other tasks follow it.
        bool askedToGiveUp = current && tasks.contains(current.toWeakRef());
        // Each task goes to the head in turn, so the request's order is reversed. A ready queue
        // [X] and an urgent request [A, B] give [B, A, X], plus any cancelled task at the tail.
        for (const QWeakPointer<CheckTask> &task : qAsConst(tasks)) {
            const QSharedPointer<CheckTask> strong = task.toStrongRef();
            if (!strong || strong == current)
                continue;
            // Only the first live task that is not the current run asks the check thread to give
            // way; the others only move to the head.
            if (!askedToGiveUp) {
                askedToGiveUp = true;
                const QSharedPointer<CheckTask> postponed =
                    checkThread ? checkThread->cancelCurrentTask() : QSharedPointer<CheckTask>();
                if (postponed) {
                    LOG_DEBUG() << "Postponed a task" << postponed->toString() << "because of"
                                << strong->toString();
                    const QWeakPointer<CheckTask> again = postponed.toWeakRef();
                    readyTasks.removeAll(again);
                    readyTasks.enqueue(again);
                }
            }
            readyTasks.removeAll(task);
            readyTasks.prepend(task);
        }
    }
    dumpDebugInfo();
}

void WorkerThread::sendToChecker(QWeakPointer<CheckTask> task)
{
    LOG_DEBUG() << "WorkerThread::sendToChecker";
    QMutexLocker locker(&mutex);
    // Without a check thread, the task is not sent, although loop has already taken it out of
    // readyTasks.
    if (checkThread)
        checkThread->execTask(task);
    dumpDebugInfo();
}

void WorkerThread::onFinishedTask(QWeakPointer<CheckTask> task)
{
    LOG_DEBUG() << "WorkerThread::onFinishedTask";
    QMutexLocker locker(&mutex);
    // A task freed in the meantime is skipped. This slot runs in the check thread, and afterFinish
    // runs under the scheduler mutex.
    if (const QSharedPointer<CheckTask> strong = task.toStrongRef()) {
        LOG_DEBUG() << strong->toString();
        strong->afterFinish();
        // A spent wrapper leaves both lists here.
        forgetIfSpent(strong);
    }
    dumpDebugInfo();
}

void WorkerThread::onAbortedTask(QWeakPointer<CheckTask> task)
{
    LOG_DEBUG() << "WorkerThread::onAbortedTask";
    QMutexLocker locker(&mutex);
    if (const QSharedPointer<CheckTask> strong = task.toStrongRef()) {
        strong->afterAbort();
        forgetIfSpent(strong);
    }
    dumpDebugInfo();
}

void WorkerThread::onCancelledTask(QWeakPointer<CheckTask> task)
{
    LOG_DEBUG() << "WorkerThread::onCancelledTask";
    QMutexLocker locker(&mutex);
    if (const QSharedPointer<CheckTask> strong = task.toStrongRef()) {
        strong->afterCancel();
        forgetIfSpent(strong);
    }
    dumpDebugInfo();
}

void WorkerThread::onHeartbeat()
{
    LOG_DEBUG() << "Otrzymano heartbeat";
    // Runs queued in this object's thread, and only restarts the silence watch that loop checks.
    lastHeartbeat.start();
    dumpDebugInfo();
}

void WorkerThread::killCheckThread()
{
    LOG_DEBUG() << "!!! WorkerThread::killCheckThread";
    QMutexLocker locker(&mutex);
    if (!checkThread)
        return;
    // killThread returns the task that was running. The thread object is kept in killedCheckThread
    // until postRun waits for it and deletes it.
    const QWeakPointer<CheckTask> killed = checkThread->killThread().toWeakRef();
    killedCheckThread = checkThread;
    checkThread = nullptr;
    if (const QSharedPointer<CheckTask> task = killed.toStrongRef()) {
        LOG_DEBUG() << "!!! Wykonywane było zadanie: " << task->toString();
        task->afterKill();
        forgetIfSpent(task);
    }
    // Nothing runs the queued tasks any more.
    for (const QWeakPointer<CheckTask> &task : qAsConst(readyTasks))
        dropQueued(task.toStrongRef());
}

void WorkerThread::dumpDebugInfo()
{
    // Mostly called with the mutex already held; it lists both queues and writes NULL for freed
    // entries.
    QMutexLocker locker(&mutex);
    LOG_DEBUG().noquote() << "WT::queuedTasks";
    for (const QSharedPointer<PeriodicCheckTask> &wrapper : qAsConst(queuedTasks)) {
        if (wrapper)
            LOG_DEBUG() << wrapper->toString();
        else
            LOG_DEBUG().noquote() << "NULL";
    }
    LOG_DEBUG().noquote() << "WT::readyTasks";
    for (const QWeakPointer<CheckTask> &task : qAsConst(readyTasks)) {
        if (const QSharedPointer<CheckTask> strong = task.toStrongRef())
            LOG_DEBUG() << strong->toString();
        else
            LOG_DEBUG().noquote() << "NULL";
    }
}

QSharedPtrList<PeriodicCheckTask> WorkerThread::getQueuedTasks()
{
    QMutexLocker locker(&mutex);
    return queuedTasks;
}

QList<QWeakPointer<CheckTask>> WorkerThread::getReadyTasks()
{
    QMutexLocker locker(&mutex);
    return readyTasks;
}

QThread *WorkerThread::getCheckThread()
{
    QMutexLocker locker(&mutex);
    return checkThread;
}

void WorkerThread::dropQueued(const QSharedPointer<CheckTask> &task)
{
    // When accountOf finds an account for the task, that account is told its queued check was
    // dropped.
    if (const QSharedPointer<TimeoutPlugin> account = PluginCheckTask::accountOf(task.data()))
        account->dropQueuedCheck();
}

void WorkerThread::forgetIfSpent(const QSharedPointer<CheckTask> &task)
{
    // Only periodic wrappers can be spent; any other task is left alone.
    const QSharedPointer<PeriodicCheckTask> wrapper = task.objectCast<PeriodicCheckTask>();
    if (!wrapper || !wrapper->isSpent())
        return;
    readyTasks.removeAll(task.toWeakRef());
    queuedTasks.removeAll(wrapper);
}
