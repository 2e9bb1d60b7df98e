/*
 * Builds the single EventProxy on first request and, just before that, registers with Qt's
 * meta-type system the types its signals carry. This lets those types travel through queued
 * connections and be named in signal signatures. Pointer types are registered under the
 * spelled-out names the signals use, and event value classes under their own names.
 */
#include "eventproxyfactory.h"

#include "eventproxy.h"

#include "Blog/bcountevent.h"
#include "Blog/berrorevent.h"
#include "Blog/bevent.h"
#include "Blog/bfeedevent.h"
#include "Community/cevent.h"
#include "Community/cjubileeevent.h"
#include "Community/cmediaevent.h"
#include "Community/cmessageevent.h"
#include "ContactList/contact.h"
#include "ContactList/group.h"
#include "ContactList/metacontact.h"
#include "Feed/fcountevent.h"
#include "Feed/ferrorevent.h"
#include "Feed/fevent.h"
#include "Feed/ffeedevent.h"
#include "Mailbox/mcountevent.h"
#include "Mailbox/merrorevent.h"
#include "Mailbox/mevent.h"
#include "Mailbox/minfoevent.h"
#include "Mailbox/mmessageevent.h"
#include "Plugin/communityplugin.h"
#include "Plugin/pluginerror.h"
#include "Plugin/timeoutplugin.h"
#include "Protocol/pauthorizationevent.h"
#include "Protocol/pcomposingevent.h"
#include "Protocol/pconferenceevent.h"
#include "Protocol/pconnectionevent.h"
#include "Protocol/pcontactevent.h"
#include "Protocol/pdisconnectevent.h"
#include "Protocol/pevent.h"
#include "Protocol/pmenuevent.h"
#include "Protocol/pmessageevent.h"
#include "Protocol/pprogresstransferevent.h"
#include "Protocol/pprotocolevent.h"
#include "Protocol/pstateevent.h"
#include "Protocol/pstatetransferevent.h"
#include "Protocol/ptransferevent.h"

#include <QMetaType>

namespace {

// The shared, weak and list pointers of one class, under the names the signals use.
template <class T>
void registerPointers(const char *sharedName, const char *weakName, const char *listName)
{
    qRegisterMetaType<QSharedPointer<T>>(sharedName);
    qRegisterMetaType<QWeakPointer<T>>(weakName);
    qRegisterMetaType<QSharedPtrList<T>>(listName);
}

// #Type stringizes the argument. So HOLLET_REGISTER_POINTERS(CommunityEvent::Event) registers
// "QSharedPointer<CommunityEvent::Event>", "QWeakPointer<CommunityEvent::Event>" and
// "QSharedPtrList<CommunityEvent::Event>".
#define HOLLET_REGISTER_POINTERS(Type)                                                        \
    registerPointers<Type>("QSharedPointer<" #Type ">", "QWeakPointer<" #Type ">",            \
                           "QSharedPtrList<" #Type ">")

// A value class keeps the id it was first registered with.
template <class... T>
void registerValues()
{
    (qRegisterMetaType<T>(), ...);
}

} // namespace

// Null until the first getInstance call; every later call returns that same object.
EventProxy *EventProxyFactory::instance = nullptr;

EventProxy *EventProxyFactory::getInstance()
{
    // Later calls return at once without registering again.
    if (instance)
        return instance;

    // Registration comes before creation, so every type is known before any signal of the new
    // proxy can be connected or emitted.
    HOLLET_REGISTER_POINTERS(Plugin);
    HOLLET_REGISTER_POINTERS(TimeoutPlugin);
    HOLLET_REGISTER_POINTERS(CommunityPlugin);
    HOLLET_REGISTER_POINTERS(PluginError);
    HOLLET_REGISTER_POINTERS(CommunityEvent::Event);
    HOLLET_REGISTER_POINTERS(Contact);
    HOLLET_REGISTER_POINTERS(Group);
    HOLLET_REGISTER_POINTERS(MetaContact);

    // The fold expression in registerValues calls qRegisterMetaType once for each listed class,
    // from left to right.
    registerValues<CommunityEvent::JubileeEvent, CommunityEvent::MediaEvent,
                   CommunityEvent::MessageEvent>();
    registerValues<ProtocolEvent::Event, ProtocolEvent::AuthorizationEvent,
                   ProtocolEvent::ComposingEvent, ProtocolEvent::ContactEvent,
                   ProtocolEvent::ConferenceEvent, ProtocolEvent::ConnectionEvent,
                   ProtocolEvent::DisconnectEvent, ProtocolEvent::MenuEvent,
                   ProtocolEvent::MessageEvent, ProtocolEvent::ProtocolEvent,
                   ProtocolEvent::StateEvent, ProtocolEvent::TransferEvent,
                   ProtocolEvent::StateTransferEvent, ProtocolEvent::ProgressTransferEvent>();
    registerValues<FeedEvent::Event, FeedEvent::CountEvent, FeedEvent::ErrorEvent,
                   FeedEvent::FeedEvent>();
    registerValues<BlogEvent::FeedEvent, BlogEvent::CountEvent, BlogEvent::ErrorEvent,
                   BlogEvent::Event>();
    registerValues<MailboxEvent::Event, MailboxEvent::CountEvent, MailboxEvent::ErrorEvent,
                   MailboxEvent::InfoEvent, MailboxEvent::MessageEvent>();

    // The proxy is created without a parent object, and this static pointer is the only reference
    // kept here.
    instance = new EventProxy();
    return instance;
}
