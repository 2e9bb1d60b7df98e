#ifndef HOLLET_CONTACTSGROUPTREEITEM_H
#define HOLLET_CONTACTSGROUPTREEITEM_H

// The contact list's header above one user-made group: it keeps the group alive, and its
// menu adds a group, renames this one or, after its checks and the user's answer, deletes
// it through the contact list's controller.

#include <QSharedPointer>

#include "TreeView/grouptreeitem.h"

class Group;

class ContactsGroupTreeItem : public GroupTreeItem
{
    Q_OBJECT
public:
    ContactsGroupTreeItem();
    ContactsGroupTreeItem(const QSharedPointer<Group> &group, const QString &name,
                          const QString &listName);
    ~ContactsGroupTreeItem() override;

    void doubleClick(WebTreeActionHelper *helper) override;
    // Built once, three entries.
    void createContextMenu() override;
    virtual QSharedPointer<Group> getGroup() const;

    // Without a stored helper or a group the slots do nothing.
public slots:
    void actionAdd();
    // Refused while the group has living members or the host edits it; asks first.
    void actionDelete();
    void actionRename();

private:
    QSharedPointer<Group> group;
};

#endif
