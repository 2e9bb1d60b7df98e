/*
 * Declares the abstract base for instant-messaging accounts. Subclasses provide identity, contact
 * handling and connection control as pure virtual methods, and they report network activity
 * through the protocol signals, most of which carry one typed event. validateConnection is the
 * only slot with a body here: it turns the account on and then calls connect. getInfo and
 * toSharedPointer return the base versions retyped to protocol types. Contacts move in both
 * directions as shared pointers to contact items.
 */
#ifndef HOLLET_PROTOCOLPLUGIN_H
#define HOLLET_PROTOCOLPLUGIN_H

// The base of instant-messaging accounts: kept connected rather than checked, they report
// what happens on their network through typed protocol events.

#include "Plugin/plugin.h"

#include <QList>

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

class ImContactItem;
class ProtocolContactItem;
class ProtocolInfo;
class ProtocolPluginInfo;
class RoomContactItem;

class ProtocolPlugin : public Plugin
{
    Q_OBJECT
    Q_INTERFACES(Plugin)
public:
    ProtocolPlugin(QPointer<IPluginHelper> helper, QObject *parent = nullptr);
    ~ProtocolPlugin() override;

    // Redeclared as pure, so every account type must define how it switches on. validateConnection
    // calls it before connect.
    void setEnabled(bool enabled) override = 0;

    virtual QString getLogin() const = 0;
    virtual QString getProtocol() const = 0;
    virtual QString getDisplayName() const = 0;
    virtual QSharedPointer<ImContactItem> getOwnContact() = 0;
    virtual void addContactItem(QSharedPointer<ProtocolContactItem> item, bool notify) = 0;
    virtual void removeContactItem(QSharedPointer<ProtocolContactItem> item) = 0;
    // The account's protocol kind, or null.
    virtual ProtocolInfo *getProtocolInfo() = 0;
    virtual bool isConnected() const = 0;
    // Returns a list rather than a single item, so callers must handle zero or more matches.
    virtual QList<QSharedPointer<ImContactItem>> findContactItemsByAlias(QString alias) = 0;
    virtual bool isAuthorized(const QString &login) = 0;
    virtual bool canSendFile(const QString &login) = 0;
    virtual void authorize(QSharedPointer<ImContactItem> item) = 0;
    virtual void startChat(QSharedPointer<ImContactItem> item) = 0;
    virtual void startConference(QList<QSharedPointer<ImContactItem>> items) = 0;
    virtual void joinRoom(QSharedPointer<RoomContactItem> room) = 0;
    virtual bool isNewAccount() const = 0;
    // Hidden accounts are left out of the lists of visible accounts.
    virtual bool isHidden() const = 0;

    ProtocolPluginInfo *getInfo() const;
    // Returns the base's shared pointer retyped, sharing the same ownership. It does not make a
    // new owner.
    QSharedPointer<ProtocolPlugin> toSharedPointer();

public slots:
    // As slots, connect and disconnect can be wired to signals. validateConnection calls connect
    // directly after setEnabled(true).
    virtual void connect() = 0;
    virtual void disconnect() = 0;
    virtual void deleteContactFromConference(QSharedPointer<ProtocolPlugin> account, QString alias,
                                             QList<QSharedPointer<ImContactItem>> item) = 0;
    // Switches the account on, then asks it to connect.
    void validateConnection() override;
    virtual void composing(QString alias, bool typing) = 0;

signals:
    // One event type can feed several signals. MessageEvent serves admin messages and ordinary
    // messages, and StateEvent serves contact state and account state.
    void protocolAdminMessage(ProtocolEvent::MessageEvent event);
    void protocolAuthorization(ProtocolEvent::AuthorizationEvent event);
    void protocolAvatar(ProtocolEvent::ProtocolEvent event);
    void protocolComposing(ProtocolEvent::ComposingEvent event);
    // Conference and conversation both carry ConferenceEvent, as do the added-to and deleted-from
    // conference signals below.
    void protocolConference(ProtocolEvent::ConferenceEvent event);
    void protocolConversation(ProtocolEvent::ConferenceEvent event);
    void protocolConnection(ProtocolEvent::ConnectionEvent event);
    void protocolContact(ProtocolEvent::ContactEvent event);
    void protocolGroup(ProtocolEvent::ContactEvent event);
    void protocolDisconnect(ProtocolEvent::DisconnectEvent event);
    void protocolMessage(ProtocolEvent::MessageEvent event);
    void protocolState(ProtocolEvent::StateEvent event);
    void protocolAccountState(ProtocolEvent::StateEvent event);
    void protocolTransfer(ProtocolEvent::TransferEvent event);
    void protocolTransferProgress(ProtocolEvent::ProgressTransferEvent event);
    void protocolTransferStateChanged(ProtocolEvent::StateTransferEvent event);
    // The start and the timeout of a contact download carry no event, while a finished download
    // carries a ProtocolEvent.
    void protocolDownloadContactStart();
    void protocolDownloadContactTimeout();
    void protocolContactAddedToConference(ProtocolEvent::ConferenceEvent event);
    void protocolContactDeletedFromConference(ProtocolEvent::ConferenceEvent event);
    void protocolContactDownloaded(ProtocolEvent::ProtocolEvent event);
    void protocolListRefresh();
    // The menu signals all carry MenuEvent and differ only in the action asked for.
    void protocolMenuAuthorize(ProtocolEvent::MenuEvent event);
    void protocolMenuStartChat(ProtocolEvent::MenuEvent event);
    void protocolMenuSendFile(ProtocolEvent::MenuEvent event);
    void protocolMenuConference(ProtocolEvent::MenuEvent event);
    // Carries plain title, message and link texts instead of an event type.
    void protocolNotifyMessage(QString title, QString message, QString link);
};

#endif
