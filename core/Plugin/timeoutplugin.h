#ifndef HOLLET_TIMEOUTPLUGIN_H
#define HOLLET_TIMEOUTPLUGIN_H

// The base of accounts that are checked again and again in the background: their check
// timing, their check and validation tasks, and how a run of a check is announced.

#include "Plugin/plugin.h"

class CheckTask;

class TimeoutPlugin : public Plugin
{
    Q_OBJECT
    Q_INTERFACES(Plugin)
public:
    static constexpr int defaultFirstCheckDelay = 60000;
    static constexpr int defaultCheckInterval = 300000;

    TimeoutPlugin(QPointer<IPluginHelper> helper, QObject *parent = nullptr);
    ~TimeoutPlugin() override;

    void dispose() override;
    void connectToEventProxy(QPointer<IEventProxy> proxy) override;
    void disconnectFromEventProxy(QPointer<IEventProxy> proxy) override;

    virtual QString getOldName() const;
    virtual void setOldName(const QString &name);
    // A run of the check task reports one start, then exactly one of the three endings;
    // each ending is followed by checkEnded.
    virtual void startCheck();
    virtual void finishCheckOK();
    virtual void finishCheckError(const QString &message);
    virtual void finishCheckWithoutStatus();
    // The same task object for the whole life of the plugin.
    virtual QSharedPointer<CheckTask> getCheckTask() = 0;
    virtual QSharedPointer<CheckTask> getValidateTask() = 0;

    // Milliseconds from scheduling to the first check, and between the end of one check and
    // the next; set by init().
    int getFirstCheckDelay() const;
    int getCheckInterval() const;

    // Whether the event hub compares retrieved community events only with the newest
    // stored event of each type.
    bool isOnlyLastEventToCompare() const;
    void setOnlyLastEventToCompare(bool only);

    // Called by the check thread as it cancels the run in progress to give way to an urgent
    // request, with the run's task queued again: that run's end tells checkEnded with
    // postponed set. The next run's start clears it, so no later run inherits it.
    void postponeCheck();
    // Called by the scheduler when a check queued for the account will not run after all
    // (the account is switched off, its task is unscheduled, the check thread is gone):
    // tells checkEnded without a run.
    void dropQueuedCheck();

public slots:
    // Asks the scheduler for an urgent run of the validation task.
    void validateConnection() override;
    // Reads the check timing from the account's properties and prepares both tasks.
    void init() override;

signals:
    void checkStarted(QSharedPointer<TimeoutPlugin> plugin);
    void checkFinished(QSharedPointer<TimeoutPlugin> plugin);
    void checkCancelled(QSharedPointer<TimeoutPlugin> plugin);
    // The account's check is over for whoever waits for it: after each run's end, and for a
    // queued check that will not run. Postponed: the run gave way and its task waits to run
    // again, so the check goes on in that run.
    void checkEnded(QSharedPointer<TimeoutPlugin> plugin, bool postponed);

private:
    QSharedPointer<TimeoutPlugin> toTimeoutPointer();
    int readTiming(const QString &name, int fallback) const;
    void endCheck(const QSharedPointer<TimeoutPlugin> &self);

    std::atomic<int> firstCheckDelay{defaultFirstCheckDelay};
    std::atomic<int> checkInterval{defaultCheckInterval};
    std::atomic<bool> onlyLastEventToCompare{true};
    QString oldName;
    std::atomic<bool> givingWay{false};
};

#endif
