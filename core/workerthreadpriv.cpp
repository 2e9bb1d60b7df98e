/*
 * Wraps the queued thread's run and stop in the owner's pre and post hooks, and hands each tick of
 * its loop to the owner.
 */
#include "workerthreadpriv.h"

#include "workerthread.h"

WorkerThreadPriv::WorkerThreadPriv(WorkerThread *owner)
    : owner(owner)
{
}

WorkerThreadPriv::~WorkerThreadPriv() = default;

void WorkerThreadPriv::stop()
{
    owner->preStop();
    QueuedThread::stop();
    owner->postStop();
}

void WorkerThreadPriv::run()
{
    owner->preRun();
    QueuedThread::run();
    owner->postRun();
}

void WorkerThreadPriv::loop()
{
    owner->loop();
}
