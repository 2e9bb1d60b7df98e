#include "publicqthread.h"

void PublicQThread::publicMSleep(unsigned long milliseconds)
{
    QThread::msleep(milliseconds);
}
