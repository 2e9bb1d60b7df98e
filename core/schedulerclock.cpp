/*
 * Every instance that does not override msecsNow() reads one shared timer, started on the first
 * call, so they all share a zero point.
 */
#include "schedulerclock.h"

#include <QElapsedTimer>

SchedulerClock::~SchedulerClock() = default;

qint64 SchedulerClock::msecsNow() const
{
    static const QElapsedTimer reference = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return reference.elapsed();
}

const SchedulerClock *SchedulerClock::system()
{
    static const SchedulerClock clock;
    return &clock;
}
