#ifndef HOLLET_WORKERTHREADPRIV_H
#define HOLLET_WORKERTHREADPRIV_H

// The worker thread itself: runs the scheduler's start and end hooks around its ticks.

#include "queuedthread.h"

class WorkerThread;

class WorkerThreadPriv : public QueuedThread
{
    Q_OBJECT
public:
    explicit WorkerThreadPriv(WorkerThread *owner);
    ~WorkerThreadPriv() override;

    void stop() override;

protected:
    void run() override;
    void loop() override;

private:
    WorkerThread *owner;
};

#endif
