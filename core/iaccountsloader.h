#ifndef HOLLET_IACCOUNTSLOADER_H
#define HOLLET_IACCOUNTSLOADER_H

// What plugins see of the registry of loaded accounts: the accounts of each kind and the
// lookups by id or address. Every list is a copy.

#include <QObject>

#include "qsharedptrlist.h"

class BlogPlugin;
class CommunityPlugin;
class FeedPlugin;
class MailboxPlugin;
class Plugin;
class ProtocolPlugin;

class IAccountsLoader : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~IAccountsLoader() override = default;

    // Protocol, mailbox, community, feed and blog accounts, each kind in registration order.
    virtual QSharedPtrList<Plugin> getAllAccounts() = 0;
    // With all false, only the accounts that are not hidden.
    virtual QSharedPtrList<ProtocolPlugin> getProtocolAccounts(bool all) = 0;
    virtual QSharedPtrList<ProtocolPlugin> getProtocolAccounts(QString protocol) = 0;
    // A text literal would choose the bool overload; name the protocol as a QString.
    QSharedPtrList<ProtocolPlugin> getProtocolAccounts(const char *protocol) = delete;
    virtual QSharedPointer<ProtocolPlugin> getProtocolAccountById(QString id) = 0;
    virtual QSharedPtrList<FeedPlugin> getFeedAccounts() = 0;
    virtual QSharedPointer<FeedPlugin> getFeedAccountByUrl(QString url) = 0;
    virtual QSharedPtrList<MailboxPlugin> getMailboxAccounts() = 0;
    virtual QSharedPtrList<CommunityPlugin> getCommunityAccounts() = 0;
    virtual QSharedPointer<CommunityPlugin> getCommunityAccountById(QString id) = 0;
    virtual QSharedPtrList<BlogPlugin> getBlogAccounts() = 0;
    virtual QSharedPointer<BlogPlugin> getBlogAccountByUrl(QString url) = 0;
};

#endif
