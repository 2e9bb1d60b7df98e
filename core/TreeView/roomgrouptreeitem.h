#ifndef HOLLET_ROOMGROUPTREEITEM_H
#define HOLLET_ROOMGROUPTREEITEM_H

// The contact list's header above the chat rooms; it has no menu.

#include "TreeView/grouptreeitem.h"

class RoomGroupTreeItem : public GroupTreeItem
{
    Q_OBJECT
public:
    using GroupTreeItem::GroupTreeItem;

    void createContextMenu() override {}
};

#endif
