/*
 * Forwards start, abort, cancel and the state queries to a check task held by weak pointer, and
 * acts as if the task were disabled and idle once it is gone. It adds the timing the scheduler
 * polls: readyToInvoke() says yes once when the wait is over. The end of each run restarts the
 * stopwatch, makes the interval the new wait and rearms the wrapper. A single-shot wrapper around
 * a task that has finishedOK() and finishedError() drops the inner task after such a run.
 */
#include "periodicchecktask.h"

#include <logline.h>

#include "Plugin/timeoutplugin.h"
#include "pluginchecktask.h"
#include "schedulerclock.h"

namespace {
QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

PeriodicCheckTask::PeriodicCheckTask(QWeakPointer<CheckTask> task, int delay, int interval,
                                     bool singleShot, const SchedulerClock *clock)
    : startTime(clock ? clock : SchedulerClock::system())
    , delay(delay)
    , interval(qMax(interval, minimumInterval))
    , task(task)
    , singleShot(singleShot)
{
    startTime.start();
    if (!singleShot)
        return;
    const QSharedPointer<CheckTask> inner = task.toStrongRef();
    // Only plugin check tasks report a definite result; other tasks simply keep recurring.
    if (inner && inner->metaObject()->indexOfSignal("finishedOK()") >= 0) {
        // Direct connections set the atomic flag in the emitting thread as the signal fires.
        // finishedWithoutStatus() is not connected, so a run ending that way does not spend the
        // wrapper.
        connect(inner.data(), SIGNAL(finishedOK()), this, SLOT(clearTaskAfterFinish()),
                Qt::DirectConnection);
        connect(inner.data(), SIGNAL(finishedError()), this, SLOT(clearTaskAfterFinish()),
                Qt::DirectConnection);
    }
}

PeriodicCheckTask::~PeriodicCheckTask()
{
    LOG_DEBUG() << "PeriodicCheckTask::~PeriodicCheckTask" << toString();
}

QString PeriodicCheckTask::toString() const
{
    const QSharedPointer<CheckTask> inner = task.toStrongRef();
    if (!inner)
        return QStringLiteral("PeriodicCheckTask(NULL)");
    return QStringLiteral("PeriodicCheckTask(") + inner->toString()
        + QLatin1String(inner->metaObject()->className()) + QStringLiteral(", readyToInvoke=")
        + flag(armed) + QStringLiteral(", singleShot=") + flag(singleShot) + QLatin1Char(')');
}

void PeriodicCheckTask::migrateToThread(QThread *thread)
{
    CheckTask::migrateToThread(thread);
    if (const QSharedPointer<CheckTask> inner = task.toStrongRef())
        inner->migrateToThread(thread);
}

bool PeriodicCheckTask::isEnabled() const
{
    const QSharedPointer<CheckTask> inner = task.toStrongRef();
    return inner && inner->isEnabled();
}

void PeriodicCheckTask::start()
{
    const QSharedPointer<CheckTask> inner = task.toStrongRef();
    if (inner && isEnabled()) {
        armed = false;
        inner->start();
        return;
    }
    // Rearmed without restarting the stopwatch or changing the delay, so the next tick may try
    // again at once.
    armed = true;
    // Whoever waits for this check learns that it will not come.
    if (const QSharedPointer<TimeoutPlugin> account = PluginCheckTask::accountOf(inner.data()))
        account->dropQueuedCheck();
}

void PeriodicCheckTask::abort()
{
    if (const QSharedPointer<CheckTask> inner = task.toStrongRef())
        inner->abort();
}

void PeriodicCheckTask::cancel()
{
    if (const QSharedPointer<CheckTask> inner = task.toStrongRef())
        inner->cancel();
}

bool PeriodicCheckTask::isRunning() const
{
    const QSharedPointer<CheckTask> inner = task.toStrongRef();
    return inner && inner->isRunning();
}

quint64 PeriodicCheckTask::startedRuns() const
{
    const QSharedPointer<CheckTask> inner = task.toStrongRef();
    return inner ? inner->startedRuns() : 0;
}

void PeriodicCheckTask::afterFinish()
{
    LOG_DEBUG() << "PeriodicCheckTask::afterFinish";
    endRun(End::Finish);
}

void PeriodicCheckTask::afterCancel()
{
    LOG_DEBUG() << "PeriodicCheckTask::afterCancel";
    endRun(End::Cancel);
}

void PeriodicCheckTask::afterAbort()
{
    LOG_DEBUG() << "PeriodicCheckTask::afterAbort();";
    endRun(End::Abort);
}

bool PeriodicCheckTask::readyToInvoke()
{
    // Every wrapper is asked on every tick: the cheap tests come first.
    if (!armed || startTime.elapsed() <= delay || isRunning() || !isEnabled())
        return false;
    // Disarmed so that later ticks cannot start the task again before endRun() rearms it.
    armed = false;
    return true;
}

bool PeriodicCheckTask::isSpent() const
{
    return singleShot && clearTask;
}

void PeriodicCheckTask::clearTaskAfterFinish()
{
    clearTask = true;
}

void PeriodicCheckTask::endRun(End end)
{
    startTime.start();
    // From now on the wait is the interval: a delay of 5000 and an interval of 600000 give a first
    // run 5000 after creation, then one 600000 after each run ends.
    delay = interval;
    armed = true;
    if (const QSharedPointer<CheckTask> inner = task.toStrongRef()) {
        switch (end) {
        case End::Finish:
            inner->afterFinish();
            break;
        case End::Cancel:
            inner->afterCancel();
            break;
        case End::Abort:
            inner->afterAbort();
            break;
        }
    } else {
        LOG_DEBUG() << "zadanie zniknelo";
    }
    // Clearing the weak pointer makes every forwarder treat the inner task as gone from here on.
    if (singleShot && clearTask)
        task.clear();
}
