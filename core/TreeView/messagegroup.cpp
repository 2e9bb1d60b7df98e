/*
 * Builds a list's header row for an account. The constructors set the name, login and list, place
 * the group through the embedded tree view's group table, and start with a zero counter and no
 * star. toXML renders the escaped name with its counter and, when flagged, a star image. Double
 * clicks go to the action helper; links are ignored.
 */
#include "messagegroup.h"

#include <baseutils.h>

#include "Plugin/accountsloader.h"
#include "Plugin/feedplugin.h"
#include "Plugin/mailboxplugin.h"
#include "TreeView/embeddedtreeview.h"
#include "TreeView/webtreeactionhelper.h"

MessageGroup::MessageGroup(const QString &name, const QString &login, const QString &listName)
    : name(name)
    , listName(listName)
    , login(login)
{
    // The name is also the row id. The group table then gives the order number and expansion for
    // that list and name.
    setId(name);
    setCounter(0);
    setNewNotification(false);
    takePlace(listName, name);
}

MessageGroup::MessageGroup(const QString &login, bool mailbox)
{
    const QString list = mailbox ? QStringLiteral("maillist") : QStringLiteral("rsslist");
    AccountsLoader *registry = AccountsLoader::getInstance();
    if (mailbox) {
        // The first matching account wins; null entries are skipped.
        for (const QSharedPointer<MailboxPlugin> &account : registry->getMailboxAccounts()) {
            if (account && account->getLogin() == login) {
                name = account->getDisplayName();
                this->login = login;
                break;
            }
        }
    } else {
        for (const QSharedPointer<FeedPlugin> &account : registry->getFeedAccounts()) {
            // Feeds match by URL, which this constructor keeps as the login.
            if (account && account->getUrl() == login) {
                name = account->getDisplayName();
                this->login = login;
                break;
            }
        }
    }
    // The table key is the login as passed in, even when no account matched.
    takePlace(list, login);
    // A matching account with an empty display name shows its login instead.
    if (name.isEmpty())
        name = this->login;
    listName = list;
    setId(this->login);
    setNewNotification(false);
    setCounter(0);
}

void MessageGroup::takePlace(const QString &list, const QString &group)
{
    const QPair<int, bool> place = EmbeddedTreeView::registerGroup(list, group);
    setOrderNumber(place.first);
    setShowAdditional(place.second);
}

QString MessageGroup::getName() const
{
    return name;
}

void MessageGroup::setName(QString name)
{
    this->name = std::move(name);
}

QString MessageGroup::getLogin() const
{
    return login;
}

void MessageGroup::setLogin(QString login)
{
    this->login = std::move(login);
}

QString MessageGroup::getListName() const
{
    return listName;
}

void MessageGroup::setListName(QString listName)
{
    this->listName = std::move(listName);
}

void MessageGroup::doubleClick(WebTreeActionHelper *helper)
{
    helper->groupDoubleClicked(this);
}

void MessageGroup::handleLink(WebTreeActionHelper *, QString, QString)
{
}

QString MessageGroup::toXML()
{
    QString visible = getName();
    visible.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
    // For example, the name "Inbox" with a counter of 3 gives "<html><div>Inbox (3)", and the
    // star, if any, follows.
    QString markup = QLatin1String("<html><div>") + BaseUtils::escapeHtmlString(visible, true)
        + QLatin1String(" (") + QString::number(getCounter()) + QLatin1Char(')');
    if (isNewNotification()) {
        // The star's id is "star" followed by the name, escaped without the flag used above.
        markup += QLatin1String("<img class='group_star' src='img/star.png' id='star")
            + BaseUtils::escapeHtmlString(getName(), false) + QLatin1String("' />");
    }
    return markup + QLatin1String("</div></html>");
}

bool MessageGroup::operator<(const MessageGroup &other) const
{
    // Equal order numbers compare false both ways.
    return getOrderNumber() < other.getOrderNumber();
}
