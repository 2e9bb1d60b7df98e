#ifndef BENCH_FASTESTRUN_H
#define BENCH_FASTESTRUN_H

// The fastest of several runs of a step, in milliseconds: the figure the machine disturbed
// least.

#include <QElapsedTimer>

#include <algorithm>
#include <limits>

template <class Step>
double fastestRun(int rounds, const Step &step)
{
    double fastest = std::numeric_limits<double>::max();
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        fastest = std::min(fastest, timer.nsecsElapsed() / 1e6);
    }
    return fastest;
}

#endif
