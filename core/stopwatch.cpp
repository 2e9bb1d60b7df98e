/*
 * Measures milliseconds since the last start on the given clock; one atomic start time, stored
 * with release and read with acquire, uses its lowest value for never started.
 */
#include "stopwatch.h"

#include "schedulerclock.h"

#include <limits>

namespace {
constexpr qint64 notStarted = std::numeric_limits<qint64>::min();
}

Stopwatch::Stopwatch(const SchedulerClock *clock)
    : clock(clock)
    , startedAt(notStarted)
{
}

void Stopwatch::start()
{
    startedAt.storeRelease(clock->msecsNow());
}

qint64 Stopwatch::elapsed() const
{
    const qint64 started = startedAt.loadAcquire();
    return started == notStarted ? 0 : clock->msecsNow() - started;
}

bool Stopwatch::isValid() const
{
    return startedAt.loadAcquire() != notStarted;
}
