/*
 * Creates the single IdleTimer on the first getInstance() call and owns it in a static unique_ptr
 * until static destruction.
 */
#include "idletimerfactory.h"

#include "idletimer.h"

std::unique_ptr<IdleTimer> IdleTimerFactory::instance;

IdleTimer *IdleTimerFactory::getInstance()
{
    if (!instance)
        instance.reset(new IdleTimer);
    return instance.get();
}
