// The group order table: every list's root groups with their position and expansion.

#include "embeddedtreeview.h"

#include <QSet>

#include "TreeView/webtreeitem.h"

// One table for every view, keyed by list name: each list maps its root groups' ids to a position
// counted from zero and the flag that updateGroupsOrder hands to setShowAdditional.
EmbeddedTreeView::GroupOrder EmbeddedTreeView::orderGroups;

EmbeddedTreeView::GroupOrder &EmbeddedTreeView::getOrderGroups()
{
    return orderGroups;
}

void EmbeddedTreeView::insertInOrderGroups(QString list, QString group, bool expanded, int position)
{
    // An existing entry is removed first, which closes its gap, so count below is the size without
    // it.
    if (orderGroups.value(list).contains(group))
        removeFromOrderGroups(list, group);
    QHash<QString, QPair<int, bool>> groups = orderGroups.value(list);
    const int count = groups.size();
    // A position from 0 to count moves every entry at or behind it back by one: with a0, b1, c2,
    // inserting d at 1 gives a0, d1, b2, c3. Any other position, such as -1, appends the group at
    // count.
    if (position >= 0 && position <= count) {
        for (auto it = groups.begin(); it != groups.end(); ++it) {
            if (it->first >= position)
                ++it->first;
        }
        groups.insert(group, qMakePair(position, expanded));
    } else {
        groups.insert(group, qMakePair(count, expanded));
    }
    orderGroups.insert(list, groups);
}

void EmbeddedTreeView::removeFromOrderGroups(QString list, QString group)
{
    const auto found = orderGroups.constFind(list);
    if (found == orderGroups.cend() || !found->contains(group))
        return;
    QHash<QString, QPair<int, bool>> groups = *found;
    // Taking the group and moving every later entry forward keeps the positions gapless: removing
    // b from a0, b1, c2 leaves a0, c1. An unknown list or group changes nothing.
    const int position = groups.take(group).first;
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        if (it->first > position)
            --it->first;
    }
    orderGroups.insert(list, groups);
}

QPair<int, bool> EmbeddedTreeView::registerGroup(QString list, QString group)
{
    // A known group keeps its stored place; a new one is appended behind the others with the flag
    // set, and the entry is written back since groups is a copy.
    QHash<QString, QPair<int, bool>> groups = orderGroups.value(list);
    const auto stored = groups.constFind(group);
    if (stored != groups.cend())
        return *stored;
    const QPair<int, bool> place(groups.size(), true);
    groups.insert(group, place);
    orderGroups.insert(list, groups);
    return place;
}

void EmbeddedTreeView::changeNameOfOrderGroup(QString list, QString oldName, QString newName)
{
    QHash<QString, QPair<int, bool>> groups = orderGroups.value(list);
    // The renamed entry keeps its position and flag.
    const QPair<int, bool> entry = groups.take(oldName);
    groups.insert(newName, entry);
    orderGroups.insert(list, groups);
}

void EmbeddedTreeView::changeOrderGroups(QString order)
{
    // order holds the list name, then group names separated by '|', in the wanted order.
    const QStringList pieces = order.split(QLatin1Char('|'));
    const QString list = pieces.first();
    const auto table = orderGroups.constFind(list);
    if (table == orderGroups.cend())
        return;
    // Only names the list holds, each once: with those the passes below always end.
    QStringList names;
    QSet<QString> seen;
    for (int i = 1; i < pieces.size(); ++i) {
        const QString &name = pieces.at(i);
        if (table->contains(name) && !seen.contains(name)) {
            seen.insert(name);
            names << name;
        }
    }
    // Whenever two neighbouring names stand in the wrong order, the first is moved to the second's
    // position, which pushes the second and those behind it back, and the walk restarts. With a2,
    // b0 and the order a|b, a goes to 0 and b to 1. Groups not named keep their relative order.
    for (int i = 0; i + 1 < names.size();) {
        const QHash<QString, QPair<int, bool>> groups = orderGroups.value(list);
        const QPair<int, bool> current = groups.value(names.at(i));
        // next is read before the move; as it stands ahead of current, removing current does not
        // shift it.
        const int next = groups.value(names.at(i + 1)).first;
        if (next < current.first) {
            insertInOrderGroups(list, names.at(i), current.second, next);
            i = 0;
        } else {
            ++i;
        }
    }
}

void EmbeddedTreeView::updateGroupsOrder(QString list)
{
    const QHash<QString, QPair<int, bool>> groups = orderGroups.value(list);
    // Roots with an entry get its position and flag, are all taken out first and then added again,
    // so appendSorted places each by the group pass; roots without an entry stay where they are.
    QList<WebTreeItem *> moved;
    // rows is copied because takeRow changes it during the walk.
    const QList<WebTreeItem *> listed = rows;
    for (WebTreeItem *item : listed) {
        if (item->hasParents())
            continue;
        const auto entry = groups.constFind(item->getId());
        if (entry == groups.cend())
            continue;
        item->setOrderNumber(entry->first);
        item->setShowAdditional(entry->second);
        moved << item;
        takeRow(item);
    }
    for (WebTreeItem *item : qAsConst(moved))
        appendSorted(item);
}

void EmbeddedTreeView::setOrderGroups(bool meta)
{
    QString list = listName;
    if (meta && listName == QLatin1String("chatlist"))
        list += QLatin1String("meta");
    // The table is rebuilt from the root rows' current order, numbered from zero; a group's flag
    // comes from the old table, a new group gets false, and groups no longer listed drop out. The
    // chat list in meta mode keeps its own table under chatlistmeta.
    const QHash<QString, QPair<int, bool>> old = orderGroups.value(list);
    QHash<QString, QPair<int, bool>> groups;
    int position = 0;
    for (WebTreeItem *item : qAsConst(rows)) {
        if (item->hasParents())
            continue;
        const QString id = item->getId();
        groups.insert(id, qMakePair(position++, old.value(id).second));
    }
    orderGroups.insert(list, groups);
}

QList<QPair<QString, bool>> EmbeddedTreeView::getOrderedGroups()
{
    QList<QPair<QString, bool>> groups;
    const QList<WebTreeItem *> listed = rows;
    for (WebTreeItem *item : listed) {
        // Unlike the table, the flag here comes from isExpandedGroup for the row as listed now.
        if (!item->hasParents())
            groups << qMakePair(item->getId(), isExpandedGroup(item));
    }
    return groups;
}

QStringList EmbeddedTreeView::getGroups() const
{
    QStringList groups;
    for (WebTreeItem *item : rows) {
        if (!item->hasParents())
            groups << item->getId();
    }
    return groups;
}

WebTreeItem *EmbeddedTreeView::getGroupByName(QString name) const
{
    // Matches any listed row, child rows included, and returns the first in row order; null when
    // none has the id.
    for (WebTreeItem *item : rows) {
        if (item->getId() == name)
            return item;
    }
    return nullptr;
}
