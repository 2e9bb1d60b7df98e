#ifndef TESTS_OTHERTHREAD_H
#define TESTS_OTHERTHREAD_H

// Runs a piece of work in a thread of its own, as a plugin's thread would, and waits for it.

#include <QScopedPointer>
#include <QThread>

#include <functional>

namespace OtherThread {

// False when the work has not ended within the time limit.
inline bool run(const std::function<void()> &work, unsigned long milliseconds = 30000)
{
    QScopedPointer<QThread> thread(QThread::create(work));
    thread->start();
    return thread->wait(milliseconds);
}

} // namespace OtherThread

#endif
