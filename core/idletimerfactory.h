#ifndef HOLLET_IDLETIMERFACTORY_H
#define HOLLET_IDLETIMERFACTORY_H

// Hands out the process-wide idle timer, made on first use in the GUI thread.

#include <memory>

class IdleTimer;

class IdleTimerFactory
{
public:
    IdleTimerFactory() = delete;

    static IdleTimer *getInstance();

private:
    static std::unique_ptr<IdleTimer> instance;
};

#endif
