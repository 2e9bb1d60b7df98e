#ifndef UPDATER_PROGRESSCLOCK_H
#define UPDATER_PROGRESSCLOCK_H

// The numbers of one running transfer as the progress pages show them: the percentage, the
// bar's value and the time left at the rate so far.

#include <QString>

#include <functional>

class ProgressClock
{
public:
    // Stores one report; total is above 0.
    void report(qint64 done, qint64 total);
    // The run's rate is measured from now on.
    void start();

    int percentage() const { return percent; }
    // The bar never shows an empty state during a run.
    int barValue() const { return percent == 0 ? 1 : percent; }
    qint64 total() const { return totalBytes; }
    bool isComplete() const { return doneBytes == totalBytes; }
    // The time left as "hh:mm:ss", modulo a day; "00:00:00" while no rate can be measured.
    QString remainingText() const;

    // Milliseconds on a monotonic clock; a steady clock unless set (tests).
    static void setTimeSource(const std::function<qint64()> &source);

private:
    qint64 startTime = -1;
    qint64 doneBytes = 0;
    qint64 totalBytes = 0;
    int percent = 0;
};

#endif
