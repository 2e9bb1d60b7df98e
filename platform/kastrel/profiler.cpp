/*
 * Keeps a mutex-guarded table of running timers keyed by label. Start puts a timer in, and stop
 * takes it out and logs the elapsed time.
 */
#include "profiler.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>

#include "logline.h"

namespace {

QMutex spansLock;

QHash<QString, QElapsedTimer> &spans()
{
    static QHash<QString, QElapsedTimer> started;
    return started;
}

} // namespace

void Profiler::start(const QString &label)
{
    QElapsedTimer clock;
    // The clock starts before the lock is taken, so any wait for the lock counts in the span.
    clock.start();
    QMutexLocker lock(&spansLock);
    spans().insert(label, clock);
}

void Profiler::stop(const QString &label)
{
    qint64 nanoseconds = 0;
    {
        QMutexLocker lock(&spansLock);
        const auto span = spans().constFind(label);
        if (span == spans().cend())
            return;
        nanoseconds = span->nsecsElapsed();
        spans().erase(span);
    }
    // Logs after the lock is released; 1234567 ns shows as "1.235 ms".
    LOG_DEBUG() << "Profiler:" << label << QString::number(nanoseconds / 1e6, 'f', 3) + QStringLiteral(" ms");
}
