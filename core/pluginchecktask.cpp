/*
 * Runs a timeout plugin's check as a scheduler task, holding the plugin by weak pointer.
 * markAsStarted() flags the run, counts it and calls the plugin's startCheck(). One of the three
 * finish methods then ends the run, reports to the plugin and emits the matching signal, but only
 * while a run is open. afterFinish() and afterAbort() also close the run, reporting a connection
 * error to the plugin when no finish came.
 */
#include "pluginchecktask.h"

#include <QCoreApplication>

#include <logline.h>

#include "Plugin/timeoutplugin.h"
#include "periodicchecktask.h"

PluginCheckTask::PluginCheckTask(QWeakPointer<TimeoutPlugin> plugin)
    : plugin(plugin)
{
}

PluginCheckTask::~PluginCheckTask() = default;

void PluginCheckTask::migrateToThread(QThread *thread)
{
    // The plugin moves along with the task; when the plugin is gone, only the task moves.
    if (const QSharedPointer<TimeoutPlugin> account = getStrongPluginReference())
        account->moveToThread(thread);
    CheckTask::migrateToThread(thread);
}

bool PluginCheckTask::isEnabled() const
{
    const QSharedPointer<TimeoutPlugin> account = getStrongPluginReference();
    return account && account->isEnabled();
}

bool PluginCheckTask::isRunning() const
{
    return running;
}

quint64 PluginCheckTask::startedRuns() const
{
    return runs;
}

void PluginCheckTask::afterFinish()
{
    checkUncleanFinish();
}

void PluginCheckTask::afterAbort()
{
    checkUncleanFinish();
}

void PluginCheckTask::markAsStarted()
{
    const QSharedPointer<TimeoutPlugin> account = getStrongPluginReference();
    // With the plugin gone, nothing is flagged or counted, so no run opens.
    if (!account)
        return;
    finished = false;
    // Raised before it is counted: a run seen counted, then not running, has ended.
    running = true;
    ++runs;
    account->startCheck();
}

void PluginCheckTask::finishOK()
{
    // A run the check thread has given up on was already reported as failed; a late
    // success must not clear that error.
    if (!isRunning()) {
        LOG_WARNING() << toString() << "::finishOK, but checkTask is not running !!!!";
        return;
    }
    // The signal is emitted even when the plugin is gone, so a wrapper connected to it still
    // learns the result.
    const QSharedPointer<TimeoutPlugin> account = getStrongPluginReference();
    markAsFinished();
    if (account)
        account->finishCheckOK();
    emit finishedOK();
}

void PluginCheckTask::finishError(QString message)
{
    if (!isRunning()) {
        LOG_WARNING() << toString() << "::finishError with error message: " << message
                      << ", but checkTask is not running !!!!";
        return;
    }
    const QSharedPointer<TimeoutPlugin> account = getStrongPluginReference();
    markAsFinished();
    if (account)
        account->finishCheckError(message);
    emit finishedError();
}

void PluginCheckTask::finishWithoutStatus()
{
    if (!isRunning()) {
        LOG_WARNING() << toString() << "::finishWithoutStatus, but checkTask is not running !!!!";
        return;
    }
    const QSharedPointer<TimeoutPlugin> account = getStrongPluginReference();
    markAsFinished();
    if (account)
        account->finishCheckWithoutStatus();
    emit finishedWithoutStatus();
}

void PluginCheckTask::markAsFinished()
{
    running = false;
    finished = true;
}

QSharedPointer<TimeoutPlugin> PluginCheckTask::getStrongPluginReference() const
{
    return plugin.toStrongRef();
}

QSharedPointer<TimeoutPlugin> PluginCheckTask::accountOf(const CheckTask *task)
{
    QSharedPointer<CheckTask> inner;
    if (const auto *wrapper = qobject_cast<const PeriodicCheckTask *>(task)) {
        // inner keeps the wrapped task alive until the return, since task then points into it.
        inner = wrapper->getTask().toStrongRef();
        task = inner.data();
    }
    const auto *check = qobject_cast<const PluginCheckTask *>(task);
    return check ? check->getStrongPluginReference() : QSharedPointer<TimeoutPlugin>();
}

void PluginCheckTask::checkUncleanFinish()
{
    const QSharedPointer<TimeoutPlugin> account = getStrongPluginReference();
    // Example: after finishOK(), finished is true and nothing more is reported; after an abort
    // with no finish, the plugin gets the connection error.
    if (!finished && account)
        account->finishCheckError(QCoreApplication::translate("QObject", "Błąd połączenia"));
    running = false;
    finished = true;
}
