#ifndef HOLLET_MAILMESSAGEGROUP_H
#define HOLLET_MAILMESSAGEGROUP_H

// The header row of a mailbox in its list, whose menu hands the account to the host
// for deletion or editing.

#include "TreeView/messagegroup.h"

class MailMessageGroup : public MessageGroup
{
    Q_OBJECT
public:
    MailMessageGroup(const QString &name, const QString &login, const QString &listName);
    MailMessageGroup(const QString &login, bool mailbox);
    ~MailMessageGroup() override;

    // Delete, then edit; made once.
    void createContextMenu() override;

public slots:
    // Both do nothing without a stored action helper.
    void actionDelete();
    void actionEdit();
};

#endif
