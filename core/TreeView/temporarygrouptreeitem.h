#ifndef HOLLET_TEMPORARYGROUPTREEITEM_H
#define HOLLET_TEMPORARYGROUPTREEITEM_H

// The contact list's header above the temporary group; it has no menu.

#include "TreeView/grouptreeitem.h"

class TemporaryGroupTreeItem : public GroupTreeItem
{
    Q_OBJECT
public:
    using GroupTreeItem::GroupTreeItem;

    void createContextMenu() override {}
};

#endif
