#ifndef HOLLET_BLOGMESSAGEGROUP_H
#define HOLLET_BLOGMESSAGEGROUP_H

// The header row of a blog in its list, whose menu hands the account to the host
// for deletion or editing.

#include "TreeView/messagegroup.h"

class BlogMessageGroup : public MessageGroup
{
    Q_OBJECT
public:
    BlogMessageGroup(const QString &name, const QString &login, const QString &listName);
    BlogMessageGroup(const QString &login, bool mailbox);
    ~BlogMessageGroup() override;

    // Delete, then edit; made once.
    void createContextMenu() override;

public slots:
    // Both do nothing without a stored action helper.
    void actionDelete();
    void actionEdit();
};

#endif
