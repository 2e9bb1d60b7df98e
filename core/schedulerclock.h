#ifndef HOLLET_SCHEDULERCLOCK_H
#define HOLLET_SCHEDULERCLOCK_H

// Monotonic milliseconds for the scheduler's stopwatches; tests hand in a clock they drive.

#include <QtGlobal>

class SchedulerClock
{
public:
    virtual ~SchedulerClock();

    // Milliseconds since an arbitrary fixed point; never goes back and never wraps.
    virtual qint64 msecsNow() const;

    // The steady clock of the machine.
    static const SchedulerClock *system();
};

#endif
