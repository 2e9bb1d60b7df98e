#ifndef HOLLET_STOPWATCH_H
#define HOLLET_STOPWATCH_H

// A millisecond stopwatch on a scheduler clock that one thread may restart while another reads it.

#include <QAtomicInteger>

class SchedulerClock;

class Stopwatch
{
public:
    explicit Stopwatch(const SchedulerClock *clock);

    void start();
    // Milliseconds since the last start; 0 while it was never started.
    qint64 elapsed() const;
    bool isValid() const;

private:
    const SchedulerClock *clock;
    QAtomicInteger<qint64> startedAt;
};

#endif
