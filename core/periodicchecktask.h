#ifndef HOLLET_PERIODICCHECKTASK_H
#define HOLLET_PERIODICCHECKTASK_H

// The scheduler's wrapper that makes another check task recur: due a delay after it is made,
// then one interval after each run ends; a single-shot one lets go after a definite result.

#include <QWeakPointer>

#include <atomic>

#include "checktask.h"
#include "stopwatch.h"

class SchedulerClock;

class PeriodicCheckTask : public CheckTask
{
    Q_OBJECT
public:
    static constexpr int minimumInterval = 180000;

    PeriodicCheckTask(QWeakPointer<CheckTask> task, int delay, int interval, bool singleShot,
                      const SchedulerClock *clock = nullptr);
    ~PeriodicCheckTask() override;

    QString toString() const override;
    void migrateToThread(QThread *thread) override;
    bool isEnabled() const override;
    void start() override;
    void abort() override;
    void cancel() override;
    bool isRunning() const override;
    quint64 startedRuns() const override;
    void afterFinish() override;
    void afterCancel() override;
    void afterAbort() override;

    // True once per waiting period, when the wait is over and the inner task can run.
    bool readyToInvoke();
    QWeakPointer<CheckTask> getTask() const { return task; }
    // A single-shot wrapper whose run ended with a result: it will never run again.
    bool isSpent() const;

private slots:
    void clearTaskAfterFinish();

private:
    enum class End { Finish, Cancel, Abort };
    void endRun(End end);

    Stopwatch startTime;
    int delay;
    const int interval;
    QWeakPointer<CheckTask> task;
    std::atomic<bool> armed{true};
    const bool singleShot;
    std::atomic<bool> clearTask{false};
};

#endif
