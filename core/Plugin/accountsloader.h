#ifndef HOLLET_ACCOUNTSLOADER_H
#define HOLLET_ACCOUNTSLOADER_H

// The registry of loaded accounts, one list per kind. Temporary accounts are never listed.
// One lock guards the lists: the worker thread and the contact-list import reach it too.

#include <QMutex>
#include <QPointer>

#include "iaccountsloader.h"

class AccountsLoader : public IAccountsLoader
{
    Q_OBJECT
public:
    static AccountsLoader *getInstance();
    // Whether the registry exists; never makes one.
    static bool hasInstance();
    static void deleteInstance();

    ~AccountsLoader() override;

    QSharedPtrList<Plugin> getAllAccounts() override;
    using IAccountsLoader::getProtocolAccounts;
    QSharedPtrList<ProtocolPlugin> getProtocolAccounts(bool all) override;
    QSharedPtrList<ProtocolPlugin> getProtocolAccounts(QString protocol) override;
    QSharedPointer<ProtocolPlugin> getProtocolAccountById(QString id) override;
    QSharedPtrList<FeedPlugin> getFeedAccounts() override;
    QSharedPointer<FeedPlugin> getFeedAccountByUrl(QString url) override;
    QSharedPtrList<MailboxPlugin> getMailboxAccounts() override;
    QSharedPtrList<CommunityPlugin> getCommunityAccounts() override;
    QSharedPointer<CommunityPlugin> getCommunityAccountById(QString id) override;
    QSharedPtrList<BlogPlugin> getBlogAccounts() override;
    QSharedPointer<BlogPlugin> getBlogAccountByUrl(QString url) override;

    void addAccount(QSharedPointer<ProtocolPlugin> plugin);
    void addMailboxAccount(QSharedPointer<MailboxPlugin> plugin);
    void addCommunityAccount(QSharedPointer<CommunityPlugin> plugin);
    void addFeedAccount(QSharedPointer<FeedPlugin> plugin);
    void addBlogAccount(QSharedPointer<BlogPlugin> plugin);
    // Each removes the first entry that is the same object; nothing when there is none.
    void removeAccount(QSharedPointer<ProtocolPlugin> plugin);
    void removeMailboxAccount(QSharedPointer<MailboxPlugin> plugin);
    void removeCommunityAccount(QSharedPointer<CommunityPlugin> plugin);
    void removeFeedAccount(QSharedPointer<FeedPlugin> plugin);
    void removeBlogAccount(QSharedPointer<BlogPlugin> plugin);

private:
    AccountsLoader();

    template <class T>
    void add(QSharedPtrList<T> &list, const QSharedPointer<T> &plugin);
    template <class T>
    void remove(QSharedPtrList<T> &list, const QSharedPointer<T> &plugin);
    template <class T>
    QSharedPtrList<T> snapshot(const QSharedPtrList<T> &list) const;

    static QPointer<AccountsLoader> instance;

    mutable QMutex mutex;
    QSharedPtrList<ProtocolPlugin> protocolAccounts;
    QSharedPtrList<MailboxPlugin> mailboxAccounts;
    QSharedPtrList<CommunityPlugin> communityAccounts;
    QSharedPtrList<FeedPlugin> feedAccounts;
    QSharedPtrList<BlogPlugin> blogAccounts;
};

#endif
