#ifndef HOLLET_GROUPTREEITEM_H
#define HOLLET_GROUPTREEITEM_H

// The base of the contact list's group headers: the group's name, its list's key in the
// group order table, its place and expansion taken from that table, its markup with a star
// for news, and the double click reported to the host.

#include <QString>

#include "TreeView/webtreeitem.h"

class GroupTreeItem : public WebTreeItem
{
    Q_OBJECT
public:
    // Order number 0 and no table entry.
    GroupTreeItem();
    // The name is the row id; a group the list's table lacks is registered at its end,
    // expanded.
    GroupTreeItem(const QString &name, const QString &listName);
    ~GroupTreeItem() override;

    void doubleClick(WebTreeActionHelper *helper) override;
    void handleLink(WebTreeActionHelper *helper, QString action, QString argument) override;
    QString toXML() override;
    // By ascending order number.
    bool operator<(const WebTreeItem &other) const override;

    QString &getName();
    QString getName() const;
    QString &getListName();
    QString getListName() const;
    // Changes the shown name only: the row id and the table entry keep the old one.
    void setName(const QString &name);

private:
    QString name;
    QString listName;
};

#endif
