/*
 * The base of group header rows. The constructor takes the row's place and expansion from
 * EmbeddedTreeView's group table, and toXML builds the escaped name with a star when there is
 * news. A double click goes to the helper, and community groups also send their notification
 * signal. Rows sort by order number.
 */
#include "grouptreeitem.h"

#include <baseutils.h>

#include "TreeView/communitygrouptreeitem.h"
#include "TreeView/embeddedtreeview.h"
#include "TreeView/webtreeactionhelper.h"

GroupTreeItem::GroupTreeItem() = default;

GroupTreeItem::GroupTreeItem(const QString &name, const QString &listName)
    : name(name)
    , listName(listName)
{
    setId(name);
    setCounter(0);
    setNewNotification(false);
    // The pair's first value is the group's order number, and its second is whether the row shows
    // its additional part.
    const QPair<int, bool> place = EmbeddedTreeView::registerGroup(listName, name);
    setOrderNumber(place.first);
    setShowAdditional(place.second);
}

GroupTreeItem::~GroupTreeItem() = default;

void GroupTreeItem::doubleClick(WebTreeActionHelper *helper)
{
    // A null helper skips only this call; the community signal below still goes out.
    if (helper)
        helper->groupDoubleClicked(this);
    // Only rows that are CommunityGroupTreeItem instances pass this cast.
    if (auto *community = qobject_cast<CommunityGroupTreeItem *>(this))
        community->notificationGroupSignal();
}

// Links in a group row have no effect.
void GroupTreeItem::handleLink(WebTreeActionHelper *, QString, QString)
{
}

QString GroupTreeItem::toXML()
{
    QString visible = name;
    visible.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
    QString markup = QLatin1String("<html><div>") + BaseUtils::escapeHtmlString(visible, true);
    if (isNewNotification()) {
        // The star's id is "star" followed by the escaped name.
        markup += QLatin1String("<img class='group_star' src='img/star.png' id='star")
            + BaseUtils::escapeHtmlString(name, false) + QLatin1String("' />");
    }
    return markup + QLatin1String("</div></html>");
}

bool GroupTreeItem::operator<(const WebTreeItem &other) const
{
    // Only order numbers count, so rows with equal numbers compare false both ways.
    return getOrderNumber() < other.getOrderNumber();
}

QString &GroupTreeItem::getName()
{
    return name;
}

QString GroupTreeItem::getName() const
{
    return name;
}

QString &GroupTreeItem::getListName()
{
    return listName;
}

QString GroupTreeItem::getListName() const
{
    return listName;
}

void GroupTreeItem::setName(const QString &name)
{
    this->name = name;
}
