#ifndef HOLLET_CHECKTASK_H
#define HOLLET_CHECKTASK_H

// One unit of background work that the scheduler queues and the check thread runs and watches.

#include <QObject>

class CheckTask : public QObject
{
    Q_OBJECT
public:
    CheckTask();
    ~CheckTask() override;

    // Short name of the task for log lines; may be called from any thread while it runs.
    virtual QString toString() const = 0;
    virtual void init();
    // Moves the task and every object that must run beside it; only works from its own thread.
    virtual void migrateToThread(QThread *thread);
    virtual bool isEnabled() const;
    virtual void start() = 0;
    virtual void abort() = 0;
    // Called with the check thread's lock held: must not call back into the check thread.
    virtual void cancel() = 0;
    virtual bool isRunning() const = 0;
    virtual void afterFinish();
    virtual void afterCancel();
    virtual void afterAbort();
    virtual void afterKill();
    // How many runs the task has begun, counted as it raises its running flag: the check
    // thread tells by it a run that is still starting from one that has already ended.
    virtual quint64 startedRuns() const;
};

#endif
