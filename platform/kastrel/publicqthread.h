#ifndef KASTREL_PUBLICQTHREAD_H
#define KASTREL_PUBLICQTHREAD_H

// Blocking sleeps for the calling thread, for code that waits on another thread's answer.

#include <QThread>

class PublicQThread : public QThread
{
public:
    PublicQThread() = delete;

    static void publicSleep(unsigned long seconds);
    static void publicMSleep(unsigned long milliseconds);
};

#endif
