#ifndef HOLLET_EVENTPROXY_H
#define HOLLET_EVENTPROXY_H

// The event hub: re-emits everything that plugins and the main program announce, and
// collects the community events that a running check finds.

#include <QHash>
#include <QMap>
#include <QRecursiveMutex>

#include "ieventproxy.h"
#include "qsharedptrlist.h"

#include "Blog/bcountevent.h"
#include "Blog/bfeedevent.h"
#include "Feed/fcountevent.h"
#include "Feed/ffeedevent.h"
#include "Mailbox/mcountevent.h"
#include "Mailbox/minfoevent.h"
#include "Mailbox/mmessageevent.h"
#include "Protocol/pauthorizationevent.h"
#include "Protocol/pcomposingevent.h"
#include "Protocol/pconferenceevent.h"
#include "Protocol/pconnectionevent.h"
#include "Protocol/pcontactevent.h"
#include "Protocol/pdisconnectevent.h"
#include "Protocol/pmenuevent.h"
#include "Protocol/pmessageevent.h"
#include "Protocol/pprogresstransferevent.h"
#include "Protocol/pprotocolevent.h"
#include "Protocol/pstateevent.h"
#include "Protocol/pstatetransferevent.h"
#include "Protocol/ptransferevent.h"

class Database;
class Plugin;
class PluginError;

class EventProxy : public IEventProxy
{
    Q_OBJECT
public:
    EventProxy();
    ~EventProxy() override;

public slots:
    void onCheckStarted(QSharedPointer<TimeoutPlugin> plugin) override;
    void onCheckFinished(QSharedPointer<TimeoutPlugin> plugin) override;
    void onCheckCancelled(QSharedPointer<TimeoutPlugin> plugin) override;
    void onRetrievedCommunityEvent(QSharedPointer<CommunityEvent::Event> event,
                                   QSharedPointer<CommunityPlugin> plugin) override;

#define HOLLET_RELAY(signal, slot, parameters, arguments) void slot parameters override;
    HOLLET_EVENTPROXY_RELAYS(HOLLET_RELAY)
#undef HOLLET_RELAY
#define HOLLET_RELAY(signal, slot, parameters, arguments) void slot parameters;
    HOLLET_EVENTPROXY_HUB_RELAYS(HOLLET_RELAY)
#undef HOLLET_RELAY
    void onCloseMainWindow(int code);

signals:
    void connectionOK(QSharedPointer<Plugin> plugin);
    void connectionError(QSharedPointer<Plugin> plugin, QSharedPointer<PluginError> error);
    void communityEventRetrieved(QSharedPointer<CommunityEvent::Event> event,
                                 QSharedPointer<CommunityPlugin> plugin);
    void communityEventsRetrieved(QSharedPtrList<CommunityEvent::Event> events,
                                  QSharedPointer<CommunityPlugin> plugin);
    void protocolAvatar(ProtocolEvent::ProtocolEvent event);

#define HOLLET_RELAY(signal, slot, parameters, arguments) void signal parameters;
    HOLLET_EVENTPROXY_RELAYS(HOLLET_RELAY)
    HOLLET_EVENTPROXY_HUB_RELAYS(HOLLET_RELAY)
#undef HOLLET_RELAY

    void closeMainWindow(int code) override;

private:
    // The reported events, by type, that the stored ones do not make redundant, in the
    // order they are announced. Without a database every event is new.
    static QSharedPtrList<CommunityEvent::Event>
    newEvents(const QMap<int, QList<QSharedPointer<CommunityEvent::Event>>> &reported,
              const QString &id, bool onlyLast, Database *database);

    // Community events reported by each account's running check, keyed by account id.
    QHash<QString, QList<QSharedPointer<CommunityEvent::Event>>> retrievedEvents;
    QRecursiveMutex mutex;
};

#endif
