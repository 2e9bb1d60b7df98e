/*
 * Declares the abstract event hub that plugins call into. Four pure virtual slots let timeout
 * plugins report a check's start, finish or cancellation and let community plugins hand in
 * retrieved events. One pure virtual comes from each entry of the relay list, and
 * closeMainWindow() is added last.
 */
#ifndef HOLLET_IEVENTPROXY_H
#define HOLLET_IEVENTPROXY_H

// What plugins see of the event hub: the community-check slots and the relays through which
// they announce events.

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include "eventproxyrelays.h"

class BlogPlugin;
class CommunityPlugin;
class Contact;
class ContactItem;
class FeedPlugin;
class ImContactItem;
class MailboxPlugin;
class ProtocolPlugin;
class TimeoutPlugin;

namespace BlogEvent {
class CountEvent;
class FeedEvent;
}
namespace CommunityEvent {
class Event;
}
namespace FeedEvent {
class CountEvent;
class FeedEvent;
}
namespace MailboxEvent {
class CountEvent;
class InfoEvent;
class MessageEvent;
}
namespace ProtocolEvent {
class AuthorizationEvent;
class ComposingEvent;
class ConferenceEvent;
class ConnectionEvent;
class ContactEvent;
class DisconnectEvent;
class MenuEvent;
class MessageEvent;
class ProgressTransferEvent;
class ProtocolEvent;
class StateEvent;
class StateTransferEvent;
class TransferEvent;
}

class IEventProxy : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~IEventProxy() override = default;

    virtual void onCheckStarted(QSharedPointer<TimeoutPlugin> plugin) = 0;
    virtual void onCheckFinished(QSharedPointer<TimeoutPlugin> plugin) = 0;
    virtual void onCheckCancelled(QSharedPointer<TimeoutPlugin> plugin) = 0;
    virtual void onRetrievedCommunityEvent(QSharedPointer<CommunityEvent::Event> event,
                                           QSharedPointer<CommunityPlugin> plugin) = 0;

// Each relay entry expands to a pure virtual named by its slot, with its parameter list. The
// signal and argument columns are dropped here, and the macro is undefined right after so it
// cannot clash elsewhere.
#define HOLLET_RELAY(signal, slot, parameters, arguments) virtual void slot parameters = 0;
    HOLLET_EVENTPROXY_RELAYS(HOLLET_RELAY)
#undef HOLLET_RELAY

    // Emits the hub's signal of that name.
    virtual void closeMainWindow(int code) = 0;
};

#endif
