#ifndef HOLLET_PLUGINCHECKTASK_H
#define HOLLET_PLUGINCHECKTASK_H

// The base of every task that checks one account: turns the start and the end of a run into
// the account's check handlers, and reports a run given up on as a connection error.

#include <QSharedPointer>
#include <QWeakPointer>

#include <atomic>

#include "checktask.h"

class TimeoutPlugin;

class PluginCheckTask : public CheckTask
{
    Q_OBJECT
public:
    explicit PluginCheckTask(QWeakPointer<TimeoutPlugin> plugin);
    // Releases the weak account reference only; a running check is not reported.
    ~PluginCheckTask() override;

    void migrateToThread(QThread *thread) override;
    bool isEnabled() const override;
    bool isRunning() const override;
    void afterFinish() override;
    void afterAbort() override;
    quint64 startedRuns() const override;

    virtual void markAsStarted();
    // Each of the three ends a run that is in progress; outside a run they are refused.
    virtual void finishOK();
    virtual void finishError(QString message);
    virtual void finishWithoutStatus();
    // Ends the run silently: the account is not told.
    virtual void markAsFinished();

    QSharedPointer<TimeoutPlugin> getStrongPluginReference() const;
    // The account that the task checks, also through the scheduler's periodic wrapper; null
    // for a task that checks no account, or one that is gone.
    static QSharedPointer<TimeoutPlugin> accountOf(const CheckTask *task);

signals:
    void finishedOK();
    void finishedError();
    void finishedWithoutStatus();

protected:
    void checkUncleanFinish();

private:
    QWeakPointer<TimeoutPlugin> plugin;
    std::atomic<bool> running{false};
    std::atomic<bool> finished{true};
    std::atomic<quint64> runs{0};
};

#endif
