/*
 * Builds the header row above one account's contacts. The constructor hands the name and list name
 * to GroupTreeItem, and keeps the account in a shared pointer that getAccount returns. A
 * double-click behaves as for a plain group.
 */
#include "accountgrouptreeitem.h"

#include "Plugin/protocolplugin.h"

AccountGroupTreeItem::AccountGroupTreeItem() = default;

AccountGroupTreeItem::AccountGroupTreeItem(const QSharedPointer<ProtocolPlugin> &account,
                                           const QString &name, const QString &listName)
    : GroupTreeItem(name, listName)
    , account(account)
{
}

AccountGroupTreeItem::~AccountGroupTreeItem() = default;

void AccountGroupTreeItem::doubleClick(WebTreeActionHelper *helper)
{
    GroupTreeItem::doubleClick(helper);
}

QSharedPointer<ProtocolPlugin> AccountGroupTreeItem::getAccount() const
{
    return account;
}
