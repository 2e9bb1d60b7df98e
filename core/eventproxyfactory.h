#ifndef HOLLET_EVENTPROXYFACTORY_H
#define HOLLET_EVENTPROXYFACTORY_H

// The access point of the event hub. The first call, made in the GUI thread, registers
// every type that crosses threads through the hub's signals and creates the hub.

class EventProxy;

class EventProxyFactory
{
public:
    EventProxyFactory() = delete;

    static EventProxy *getInstance();

private:
    static EventProxy *instance;
};

#endif
