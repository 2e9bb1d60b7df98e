#ifndef KASTREL_PROFILER_H
#define KASTREL_PROFILER_H

// Named time spans: stop writes a debug line with the span since the matching start in ms.

#include <QString>

class Profiler
{
public:
    Profiler() = delete;

    // Starts (or restarts) the span of that label.
    static void start(const QString &label);
    // Ends the span of that label and logs it; a label that was never started logs nothing.
    static void stop(const QString &label);
};

#endif
