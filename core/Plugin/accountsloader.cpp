/*
 * Implements the process-wide registry of loaded accounts, one list for each of five kinds. A
 * single mutex guards every list. Readers get copies, so they can iterate without holding the
 * lock. The registry is made on first use and deleted by a post routine when the application
 * object is destroyed. Because the instance is held in a QPointer, getInstance makes a new one
 * after a deletion.
 */
#include "Plugin/accountsloader.h"

#include "Plugin/blogplugin.h"
#include "Plugin/communityplugin.h"
#include "Plugin/feedplugin.h"
#include "Plugin/mailboxplugin.h"
#include "Plugin/protocolplugin.h"

#include <QCoreApplication>

namespace {

// The first account whose key equals value exactly.
template <class T, class Key>
QSharedPointer<T> findFirst(const QSharedPtrList<T> &accounts, Key key, const QString &value)
{
    for (const QSharedPointer<T> &account : accounts) {
        // A call through the member-function pointer. The comparison is exact and case-sensitive.
        if ((account.data()->*key)() == value)
            return account;
    }
    return QSharedPointer<T>();
}

// Upcasts each account to the common Plugin base while appending.
template <class T>
void appendAll(QSharedPtrList<Plugin> &into, const QSharedPtrList<T> &accounts)
{
    for (const QSharedPointer<T> &account : accounts)
        into.append(account);
}

void deleteAtExit()
{
    AccountsLoader::deleteInstance();
}

} // namespace

// Becomes null when the object is deleted, which is how hasInstance reports a deletion.
QPointer<AccountsLoader> AccountsLoader::instance;

AccountsLoader::AccountsLoader() = default;

AccountsLoader::~AccountsLoader() = default;

AccountsLoader *AccountsLoader::getInstance()
{
    if (!instance) {
        // The static initializer runs once per process, so the post routine is registered once
        // even if the instance is made again.
        static const bool cleanupRegistered = [] {
            qAddPostRoutine(deleteAtExit);
            return true;
        }();
        Q_UNUSED(cleanupRegistered)
        instance = new AccountsLoader();
    }
    // The creation itself is not done under any lock.
    return instance.data();
}

bool AccountsLoader::hasInstance()
{
    return !instance.isNull();
}

void AccountsLoader::deleteInstance()
{
    delete instance.data();
}

template <class T>
void AccountsLoader::add(QSharedPtrList<T> &list, const QSharedPointer<T> &plugin)
{
    // An account whose "temporary" property is true is never registered. The check runs before the
    // lock is taken.
    if (plugin->property(QStringLiteral("temporary")).toBool())
        return;
    // There is no duplicate check, so adding one account twice lists it twice.
    QMutexLocker locker(&mutex);
    list.append(plugin);
}

template <class T>
void AccountsLoader::remove(QSharedPtrList<T> &list, const QSharedPointer<T> &plugin)
{
    QMutexLocker locker(&mutex);
    for (int i = 0; i < list.size(); ++i) {
        // Matches by pointer identity and removes only the first occurrence. An account that is
        // not listed is ignored.
        if (list.at(i).data() == plugin.data()) {
            list.removeAt(i);
            return;
        }
    }
}

template <class T>
QSharedPtrList<T> AccountsLoader::snapshot(const QSharedPtrList<T> &list) const
{
    QMutexLocker locker(&mutex);
    return list;
}

QSharedPtrList<Plugin> AccountsLoader::getAllAccounts()
{
    // Order: protocol, mailbox, community, feed, then blog accounts, each kind in the order it was
    // added.
    QMutexLocker locker(&mutex);
    QSharedPtrList<Plugin> all;
    appendAll(all, protocolAccounts);
    appendAll(all, mailboxAccounts);
    appendAll(all, communityAccounts);
    appendAll(all, feedAccounts);
    appendAll(all, blogAccounts);
    return all;
}

QSharedPtrList<ProtocolPlugin> AccountsLoader::getProtocolAccounts(bool all)
{
    const QSharedPtrList<ProtocolPlugin> accounts = snapshot(protocolAccounts);
    // all=true returns every protocol account. Otherwise, hidden accounts are left out.
    if (all)
        return accounts;
    QSharedPtrList<ProtocolPlugin> visible;
    for (const QSharedPointer<ProtocolPlugin> &account : accounts) {
        if (!account->isHidden())
            visible.append(account);
    }
    return visible;
}

QSharedPtrList<ProtocolPlugin> AccountsLoader::getProtocolAccounts(QString protocol)
{
    QSharedPtrList<ProtocolPlugin> matching;
    for (const QSharedPointer<ProtocolPlugin> &account : snapshot(protocolAccounts)) {
        if (account->getProtocol() == protocol)
            matching.append(account);
    }
    return matching;
}

QSharedPointer<ProtocolPlugin> AccountsLoader::getProtocolAccountById(QString id)
{
    // Returns the first account whose id equals id, or null when there is none.
    return findFirst(snapshot(protocolAccounts), &ProtocolPlugin::getId, id);
}

QSharedPtrList<FeedPlugin> AccountsLoader::getFeedAccounts()
{
    return snapshot(feedAccounts);
}

QSharedPointer<FeedPlugin> AccountsLoader::getFeedAccountByUrl(QString url)
{
    // Returns the first feed whose URL equals url exactly, or null.
    return findFirst(snapshot(feedAccounts), &FeedPlugin::getUrl, url);
}

QSharedPtrList<MailboxPlugin> AccountsLoader::getMailboxAccounts()
{
    return snapshot(mailboxAccounts);
}

QSharedPtrList<CommunityPlugin> AccountsLoader::getCommunityAccounts()
{
    return snapshot(communityAccounts);
}

QSharedPointer<CommunityPlugin> AccountsLoader::getCommunityAccountById(QString id)
{
    return findFirst(snapshot(communityAccounts), &CommunityPlugin::getId, id);
}

QSharedPtrList<BlogPlugin> AccountsLoader::getBlogAccounts()
{
    return snapshot(blogAccounts);
}

QSharedPointer<BlogPlugin> AccountsLoader::getBlogAccountByUrl(QString url)
{
    return findFirst(snapshot(blogAccounts), &BlogPlugin::getUrl, url);
}

void AccountsLoader::addAccount(QSharedPointer<ProtocolPlugin> plugin)
{
    add(protocolAccounts, plugin);
}

void AccountsLoader::addMailboxAccount(QSharedPointer<MailboxPlugin> plugin)
{
    add(mailboxAccounts, plugin);
}

void AccountsLoader::addCommunityAccount(QSharedPointer<CommunityPlugin> plugin)
{
    add(communityAccounts, plugin);
}

void AccountsLoader::addFeedAccount(QSharedPointer<FeedPlugin> plugin)
{
    add(feedAccounts, plugin);
}

void AccountsLoader::addBlogAccount(QSharedPointer<BlogPlugin> plugin)
{
    add(blogAccounts, plugin);
}

void AccountsLoader::removeAccount(QSharedPointer<ProtocolPlugin> plugin)
{
    remove(protocolAccounts, plugin);
}

void AccountsLoader::removeMailboxAccount(QSharedPointer<MailboxPlugin> plugin)
{
    remove(mailboxAccounts, plugin);
}

void AccountsLoader::removeCommunityAccount(QSharedPointer<CommunityPlugin> plugin)
{
    remove(communityAccounts, plugin);
}

void AccountsLoader::removeFeedAccount(QSharedPointer<FeedPlugin> plugin)
{
    remove(feedAccounts, plugin);
}

void AccountsLoader::removeBlogAccount(QSharedPointer<BlogPlugin> plugin)
{
    remove(blogAccounts, plugin);
}
