#ifndef HOLLET_OTHERGROUPTREEITEM_H
#define HOLLET_OTHERGROUPTREEITEM_H

// The contact list's header above the other contacts, those in no group; it has no menu.

#include "TreeView/grouptreeitem.h"

class OtherGroupTreeItem : public GroupTreeItem
{
    Q_OBJECT
public:
    using GroupTreeItem::GroupTreeItem;

    void createContextMenu() override {}
};

#endif
