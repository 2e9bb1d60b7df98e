/*
 * Forwards to QThread's static sleeps, which block only the calling thread.
 */
#include "publicqthread.h"

void PublicQThread::publicSleep(unsigned long seconds)
{
    QThread::sleep(seconds);
}

void PublicQThread::publicMSleep(unsigned long milliseconds)
{
    QThread::msleep(milliseconds);
}
