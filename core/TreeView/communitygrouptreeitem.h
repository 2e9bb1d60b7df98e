#ifndef HOLLET_COMMUNITYGROUPTREEITEM_H
#define HOLLET_COMMUNITYGROUPTREEITEM_H

// The contact list's header above the community notifications; it has no menu. A double
// click on the header named "Powiadomienia" is also signalled.

#include "TreeView/grouptreeitem.h"

class CommunityGroupTreeItem : public GroupTreeItem
{
    Q_OBJECT
public:
    using GroupTreeItem::GroupTreeItem;

    void createContextMenu() override {}
    // Emits notificationGroupClicked when the row is the notifications header.
    void notificationGroupSignal();

signals:
    void notificationGroupClicked();
};

#endif
