#ifndef TESTS_SCHEDULERFAKES_H
#define TESTS_SCHEDULERFAKES_H

// A clock the test moves by hand and check tasks that write what happens to them into a journal.

#include <QMutex>
#include <QSemaphore>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>

#include "checktask.h"
#include "schedulerclock.h"

class ManualClock : public SchedulerClock
{
public:
    qint64 msecsNow() const override { return now.loadAcquire(); }
    void advance(qint64 msecs) { now.fetchAndAddOrdered(msecs); }

private:
    QAtomicInteger<qint64> now{1000};
};

// Lines written by several threads, read by the test.
class Journal
{
public:
    void write(const QString &line)
    {
        QMutexLocker locker(&mutex);
        lines.append(line);
    }
    QStringList read() const
    {
        QMutexLocker locker(&mutex);
        return lines;
    }
    QString joined() const { return read().join(QLatin1Char(',')); }
    int count(const QString &line) const { return read().count(line); }
    void clear()
    {
        QMutexLocker locker(&mutex);
        lines.clear();
    }

private:
    mutable QMutex mutex;
    QStringList lines;
};

class FakeTask : public CheckTask
{
    Q_OBJECT
public:
    FakeTask(const QString &name, Journal *journal)
        : name(name)
        , journal(journal)
    {
    }

    QString toString() const override { return name; }
    void migrateToThread(QThread *thread) override
    {
        if (movable)
            CheckTask::migrateToThread(thread);
    }
    bool isEnabled() const override { return enabled; }
    void start() override
    {
        QSemaphore *const hold = holdInStart;
        startThread = QThread::currentThread();
        if (beforeRunning)
            beforeRunning();
        running = !endsOnStart;
        ++runs;
        note(QStringLiteral("start()"));
        if (reportsOnStart)
            emit finishedOK();
        if (afterRunning)
            afterRunning();
        if (hold)
            hold->acquire();
    }
    void abort() override
    {
        note(QStringLiteral("abort()"));
        if (endsOnAbort)
            running = false;
    }
    void cancel() override
    {
        note(QStringLiteral("cancel()"));
        if (endsOnCancel)
            running = false;
    }
    bool isRunning() const override { return running; }
    quint64 startedRuns() const override
    {
        if (whenCounted)
            whenCounted();
        return countsRuns ? runs.load() : CheckTask::startedRuns();
    }
    void afterFinish() override
    {
        hookThread = QThread::currentThread();
        note(QStringLiteral("afterFinish()"));
    }
    void afterCancel() override { note(QStringLiteral("afterCancel()")); }
    void afterAbort() override { note(QStringLiteral("afterAbort()")); }

    std::atomic<bool> running{false};
    std::atomic<bool> enabled{true};
    std::atomic<bool> endsOnStart{false};
    std::atomic<bool> reportsOnStart{false};
    std::atomic<bool> endsOnAbort{false};
    std::atomic<bool> endsOnCancel{false};
    bool movable = true;
    // When set, start() waits for a permit of it before it returns, so the check thread
    // stays inside the run it has already marked as ended or running.
    std::atomic<QSemaphore *> holdInStart{nullptr};
    // Called inside start() before the task raises its running flag and counts the run, and
    // after it has; set before the task is handed to a check thread.
    std::function<void()> beforeRunning;
    std::function<void()> afterRunning;
    std::atomic<quint64> runs{0};
    // Off for a task that counts no runs, as a task without a count of its own.
    std::atomic<bool> countsRuns{true};
    // Called as the count of runs is read, before it is; set and read in one thread only.
    std::function<void()> whenCounted;
    std::atomic<QThread *> startThread{nullptr};
    std::atomic<QThread *> hookThread{nullptr};

signals:
    void finishedOK();
    void finishedError();
    void finishedWithoutStatus();

private:
    void note(const QString &what)
    {
        if (journal)
            journal->write(name + QLatin1Char('.') + what);
    }

    const QString name;
    Journal *journal;
};

#endif
