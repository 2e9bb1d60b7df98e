#include "eventproxy.h"

#include "Community/cevent.h"
#include "Plugin/blogplugin.h"
#include "Plugin/communityplugin.h"
#include "Plugin/feedplugin.h"
#include "Plugin/mailboxplugin.h"
#include "Plugin/protocolplugin.h"

#include <logline.h>

EventProxy::EventProxy() = default;

EventProxy::~EventProxy() = default;

void EventProxy::onCheckStarted(QSharedPointer<TimeoutPlugin> plugin)
{
    if (!plugin)
        return;
    QMutexLocker locker(&mutex);
    retrievedEvents[plugin->getId()].clear();
}

void EventProxy::onCheckFinished(QSharedPointer<TimeoutPlugin> plugin)
{
    if (!plugin)
        return;
    QMutexLocker locker(&mutex);
    LOG_DEBUG() << "EventProxy::onCheckFinished" << plugin->getName();
    QList<QSharedPointer<CommunityEvent::Event>> &pending = retrievedEvents[plugin->getId()];
    const QList<QSharedPointer<CommunityEvent::Event>> reported = pending;
    pending.clear();
    LOG_DEBUG() << "EventProxy::onCheckFinished" << reported.size() << "events reported";
}

void EventProxy::onCheckCancelled(QSharedPointer<TimeoutPlugin> plugin)
{
    QMutexLocker locker(&mutex);
    LOG_DEBUG() << "EventProxy::onCheckCancelled" << !plugin.isNull();
    if (plugin)
        retrievedEvents.remove(plugin->getId());
}

void EventProxy::onRetrievedCommunityEvent(QSharedPointer<CommunityEvent::Event> event,
                                           QSharedPointer<CommunityPlugin> plugin)
{
    QMutexLocker locker(&mutex);
    LOG_DEBUG() << "EventProxy::onRetrievedCommunityEvent()"
                << static_cast<const void *>(event.data()) << !plugin.isNull();
    if (plugin)
        retrievedEvents[plugin->getId()].append(event);
}

#define HOLLET_RELAY(signal, slot, parameters, arguments)                                     \
    void EventProxy::slot parameters { emit signal arguments; }
HOLLET_EVENTPROXY_RELAYS(HOLLET_RELAY)
HOLLET_EVENTPROXY_HUB_RELAYS(HOLLET_RELAY)
#undef HOLLET_RELAY

void EventProxy::onCloseMainWindow(int code)
{
    closeMainWindow(code);
}
