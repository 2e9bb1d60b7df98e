#ifndef HOLLET_ACCOUNTGROUPTREEITEM_H
#define HOLLET_ACCOUNTGROUPTREEITEM_H

// The contact list's header above one instant-messaging account's contacts; it keeps the
// account alive and has no menu.

#include <QSharedPointer>

#include "TreeView/grouptreeitem.h"

class ProtocolPlugin;

class AccountGroupTreeItem : public GroupTreeItem
{
    Q_OBJECT
public:
    AccountGroupTreeItem();
    AccountGroupTreeItem(const QSharedPointer<ProtocolPlugin> &account, const QString &name,
                         const QString &listName);
    ~AccountGroupTreeItem() override;

    void doubleClick(WebTreeActionHelper *helper) override;
    void createContextMenu() override {}
    virtual QSharedPointer<ProtocolPlugin> getAccount() const;

private:
    QSharedPointer<ProtocolPlugin> account;
};

#endif
