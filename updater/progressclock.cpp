/*
 * Derives the progress numbers from the stored reports and a replaceable millisecond clock, which
 * is kept in a function-local static.
 */
#include "progressclock.h"

#include <QElapsedTimer>
#include <QTime>

#include <cmath>

namespace {

constexpr qint64 Day = 24 * 60 * 60 * 1000;

qint64 steadyClock()
{
    // Started on first use, so the values count from that moment; only differences between them
    // are used.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

std::function<qint64()> &timeSource()
{
    static std::function<qint64()> source = steadyClock;
    return source;
}

} // namespace

void ProgressClock::setTimeSource(const std::function<qint64()> &source)
{
    // An empty function puts the steady clock back.
    timeSource() = source ? source : std::function<qint64()>(steadyClock);
}

void ProgressClock::report(qint64 done, qint64 total)
{
    doneBytes = done;
    totalBytes = total;
    percent = int(done * 100 / total);
}

void ProgressClock::start()
{
    startTime = timeSource()();
}

QString ProgressClock::remainingText() const
{
    // Before start has run, elapsed is 0, so no rate is measured and the text is "00:00:00".
    const qint64 elapsed = startTime < 0 ? 0 : timeSource()() - startTime;
    qint64 remaining = 0;
    // The rate is bytes per millisecond so far: 1000 of 5000 bytes after 2000 ms gives 0.5, so the
    // remaining 4000 bytes need 8000 ms and the text reads "00:00:08".
    if (doneBytes > 0 && elapsed > 0 && totalBytes > doneBytes) {
        const double rate = double(doneBytes) / double(elapsed);
        const double left = double(totalBytes - doneBytes) / rate;
        remaining = left < double(Day) ? qint64(left) : qint64(std::fmod(left, double(Day)));
    }
    return QTime::fromMSecsSinceStartOfDay(int(remaining % Day)).toString(QStringLiteral("hh:mm:ss"));
}
