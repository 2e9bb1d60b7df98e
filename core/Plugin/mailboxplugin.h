#ifndef HOLLET_MAILBOXPLUGIN_H
#define HOLLET_MAILBOXPLUGIN_H

// The base of mailbox accounts: checked periodically, they report mails, mailbox
// information and mail counts.

#include "Plugin/timeoutplugin.h"

#include "Mailbox/mcountevent.h"
#include "Mailbox/minfoevent.h"
#include "Mailbox/mmessageevent.h"

class MailboxPlugin : public TimeoutPlugin
{
    Q_OBJECT
    Q_INTERFACES(Plugin)
public:
    MailboxPlugin(QPointer<IPluginHelper> helper, QObject *parent = nullptr);
    ~MailboxPlugin() override;

    // Each plugin connects its own event signals, and calls the TimeoutPlugin versions for
    // the check bookkeeping.
    void connectToEventProxy(QPointer<IEventProxy> proxy) override = 0;
    void disconnectFromEventProxy(QPointer<IEventProxy> proxy) override = 0;

    // The e-mail address.
    virtual QString getLogin() const = 0;
    // "CUSTOM" for a server of the user's own choosing.
    virtual QString getProvider() const = 0;
    virtual QString getProtocol() const = 0;
    virtual QString getHost() const = 0;
    virtual QString getDisplayName() const = 0;

    QSharedPointer<MailboxPlugin> toSharedPointer();

signals:
    void mailboxMessage(MailboxEvent::MessageEvent event);
    void mailboxInfo(MailboxEvent::InfoEvent event);
    void mailboxCount(MailboxEvent::CountEvent event);
};

#endif
