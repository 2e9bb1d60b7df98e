/*
 * Relays signals between plugins and the rest of the program, and collects the community events
 * each account's check finds. A check runs onCheckStarted, then any number of
 * onRetrievedCommunityEvent calls, then onCheckFinished or onCheckCancelled. Events wait in
 * retrievedEvents under the account id until the check finishes. At that point newEvents filters
 * them against the database, and the survivors are stored and announced. One recursive mutex
 * guards retrievedEvents and stays locked while signals are emitted, so a directly connected slot
 * on the same thread can call back in.
 */
#include "eventproxy.h"

#include "Community/cevent.h"
#include "Community/cjubileeevent.h"
#include "Community/cmediaevent.h"
#include "Community/cmessageevent.h"
#include "database.h"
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
    // operator[] creates the account's list if it is missing, so events left over from an earlier
    // unfinished check are dropped here.
    retrievedEvents[plugin->getId()].clear();
}

void EventProxy::onCheckFinished(QSharedPointer<TimeoutPlugin> plugin)
{
    if (!plugin)
        return;
    QMutexLocker locker(&mutex);
    LOG_DEBUG() << "EventProxy::onCheckFinished" << plugin->getName();
    const QString id = plugin->getId();
    QList<QSharedPointer<CommunityEvent::Event>> &pending = retrievedEvents[id];
    QMap<int, QList<QSharedPointer<CommunityEvent::Event>>> reported;
    for (const QSharedPointer<CommunityEvent::Event> &event : qAsConst(pending))
        reported[event->getNotificationType()].append(event);
    // The list is emptied but its hash entry is kept. A non-community account stops right after
    // this, and its events are discarded.
    pending.clear();

    // Only community accounts store events: the others cost no statement at all.
    const QSharedPointer<CommunityPlugin> community = plugin.objectCast<CommunityPlugin>();
    if (!community)
        return;
    Database *database = Database::hasInstance() ? Database::getInstance() : nullptr;

    const QSharedPtrList<CommunityEvent::Event> fresh =
        newEvents(reported, id, plugin->isOnlyLastEventToCompare(), database);
    for (const QSharedPointer<CommunityEvent::Event> &event : fresh) {
        LOG_DEBUG() << static_cast<const void *>(event.data());
        if (database)
            event->addToDatabase();
        emit communityEventRetrieved(event, community);
    }
    if (database)
        database->deleteOldEvents(id);
    if (!fresh.isEmpty())
        emit communityEventsRetrieved(fresh, community);
}

// For each type, the stored candidates are the last getNumberOfEventsToDisplay events of the
// portal. When onlyLast is set, or that window holds none of the type, only the single last stored
// event of that type is used instead. A reported event counts as new when no known event compares
// >= to it: with stored A and reported E, *A >= *E drops E.
QSharedPtrList<CommunityEvent::Event> EventProxy::newEvents(
    const QMap<int, QList<QSharedPointer<CommunityEvent::Event>>> &reported, const QString &id,
    bool onlyLast, Database *database)
{
    using CommunityEvent::Event;
    QHash<int, QSharedPtrList<Event>> candidates;
    if (!onlyLast && database) {
        const QSharedPtrList<Event> window =
            database->getLastEventsForPortal(id, Event::getNumberOfEventsToDisplay());
        for (const QSharedPointer<Event> &stored : window)
            candidates[stored->getNotificationType()].append(stored);
    }

    QSharedPtrList<Event> fresh;
    // QMap walks the types in ascending order.
    for (auto type = reported.constBegin(); type != reported.constEnd(); ++type) {
        const Event::NotificationType notificationType =
            static_cast<Event::NotificationType>(type.key());
        QSharedPtrList<Event> known;
        if (onlyLast || !candidates.contains(type.key())) {
            const QSharedPointer<Event> last =
                database ? database->getLastEventForPortal(id, notificationType)
                         : QSharedPointer<Event>();
            if (last)
                known.append(last);
        } else {
            known = candidates.value(type.key());
        }
        for (const QSharedPointer<Event> &event : type.value()) {
            bool isNew = true;
            for (const QSharedPointer<Event> &stored : qAsConst(known)) {
                if (*stored >= *event)
                    isNew = false;
            }
            if (isNew) {
                LOG_DEBUG() << "Dodaję";
                fresh.append(event);
            }
        }
    }
    return fresh;
}

void EventProxy::onCheckCancelled(QSharedPointer<TimeoutPlugin> plugin)
{
    QMutexLocker locker(&mutex);
    LOG_DEBUG() << "EventProxy::onCheckCancelled" << !plugin.isNull();
    // Removing the entry discards everything collected for the cancelled check.
    if (plugin)
        retrievedEvents.remove(plugin->getId());
}

void EventProxy::onRetrievedCommunityEvent(QSharedPointer<CommunityEvent::Event> event,
                                           QSharedPointer<CommunityPlugin> plugin)
{
    QMutexLocker locker(&mutex);
    LOG_DEBUG() << "EventProxy::onRetrievedCommunityEvent()"
                << static_cast<const void *>(event.data()) << !plugin.isNull();
    if (!plugin || !event)
        return;
    const QString id = plugin->getId();
    // An account reports only what it found itself.
    if (event->getSource() != id) {
        LOG_WARNING() << "!!! Dropping a community event of" << event->getSource()
                      << "reported by" << id;
        return;
    }
    retrievedEvents[id].append(event);
}

// Each relay entry expands to a slot whose body emits the matching signal with the given
// arguments.
#define HOLLET_RELAY(signal, slot, parameters, arguments)                                     \
    void EventProxy::slot parameters { emit signal arguments; }
HOLLET_EVENTPROXY_RELAYS(HOLLET_RELAY)
HOLLET_EVENTPROXY_HUB_RELAYS(HOLLET_RELAY)
#undef HOLLET_RELAY

void EventProxy::onCloseMainWindow(int code)
{
    closeMainWindow(code);
}
