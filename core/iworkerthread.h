#ifndef HOLLET_IWORKERTHREAD_H
#define HOLLET_IWORKERTHREAD_H

// What plugins may call on the background scheduler; it has one implementer.

#include <QList>
#include <QObject>
#include <QWeakPointer>

class CheckTask;
class TimeoutPlugin;

class IWorkerThread : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~IWorkerThread() override = default;

    // Check now: schedules each plugin if needed and puts its periodic check at the head.
    virtual void enqueue(QWeakPointer<TimeoutPlugin> plugin) = 0;
    virtual void enqueue(QList<QWeakPointer<TimeoutPlugin>> plugins) = 0;
    // Queues tasks for the check thread; urgent ones go to the head and pre-empt the running one.
    virtual void enqueue(QWeakPointer<CheckTask> task, bool urgent) = 0;
    virtual void enqueue(QList<QWeakPointer<CheckTask>> tasks, bool urgent) = 0;
    virtual void schedule(QWeakPointer<TimeoutPlugin> plugin) = 0;
    virtual void schedule(QWeakPointer<CheckTask> task, int delay, int interval, bool singleShot) = 0;
    virtual void unschedule(QWeakPointer<TimeoutPlugin> plugin) = 0;
    virtual void unschedule(QWeakPointer<CheckTask> task) = 0;
};

#endif
