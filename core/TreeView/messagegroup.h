#ifndef HOLLET_MESSAGEGROUP_H
#define HOLLET_MESSAGEGROUP_H

// The header row of one mailbox, feed or blog account above the account's rows: its name,
// the number of rows under it and a star for new ones. Each account kind gives it its menu.

#include <QString>

#include "TreeView/webtreeitem.h"

class MessageGroup : public WebTreeItem
{
    Q_OBJECT
public:
    // The name is the row id and the group's key in the list's order table.
    MessageGroup(const QString &name, const QString &login, const QString &listName);
    // From the login of a loaded mailbox (mailbox true, list "maillist") or the address of
    // a loaded feed ("rsslist"), named after that account; the login is the row id and the
    // order table key. No such account leaves name, login and row id empty.
    MessageGroup(const QString &login, bool mailbox);

    QString getName() const;
    void setName(QString name);
    QString getLogin() const;
    void setLogin(QString login);
    QString getListName() const;
    void setListName(QString listName);

    // Reported to the host as a double-clicked group.
    void doubleClick(WebTreeActionHelper *helper) override;
    void handleLink(WebTreeActionHelper *helper, QString action, QString argument) override;
    QString toXML() override;

    using WebTreeItem::operator<;
    // By ascending order number.
    bool operator<(const MessageGroup &other) const;

private:
    // Takes the group's place and expansion from the order table, registering it there.
    void takePlace(const QString &list, const QString &group);

    QString name;
    QString listName;
    QString login;
};

#endif
