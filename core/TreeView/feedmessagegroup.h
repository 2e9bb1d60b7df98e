#ifndef HOLLET_FEEDMESSAGEGROUP_H
#define HOLLET_FEEDMESSAGEGROUP_H

// The header row of an RSS or Atom feed in its list, whose menu hands the account to the host
// for deletion or editing.

#include "TreeView/messagegroup.h"

class FeedMessageGroup : public MessageGroup
{
    Q_OBJECT
public:
    FeedMessageGroup(const QString &name, const QString &login, const QString &listName);
    FeedMessageGroup(const QString &login, bool mailbox);
    ~FeedMessageGroup() override;

    // Delete, then edit; made once.
    void createContextMenu() override;

public slots:
    // Both do nothing without a stored action helper.
    void actionDelete();
    void actionEdit();
};

#endif
