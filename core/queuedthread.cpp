/*
 * Runs loop() from a timer on the thread's own event loop. A tick that arrives while a pass is
 * still running is dropped, and the first tick that completes after stop() quits the thread.
 */
#include "queuedthread.h"

#include <QTimerEvent>

QueuedThread::QueuedThread()
    : QThread(nullptr)
    , stopped(false)
    , inLoop(false)
{
    // Once the object lives in its own thread, the timer started in run() and timerEvent both run
    // on the new thread.
    moveToThread(this);
}

QueuedThread::~QueuedThread() = default;

int QueuedThread::getDefaultInterval() const
{
    return 100;
}

void QueuedThread::stop()
{
    QMutexLocker locker(&stopMutex);
    stopped = true;
}

void QueuedThread::run()
{
    const int timer = startTimer(getDefaultInterval());
    QThread::run();
    killTimer(timer);
}

void QueuedThread::timerEvent(QTimerEvent *)
{
    if (inLoop)
        return;
    inLoop = true;
    loop();
    inLoop = false;

    QMutexLocker locker(&stopMutex);
    if (stopped)
        quit();
}
