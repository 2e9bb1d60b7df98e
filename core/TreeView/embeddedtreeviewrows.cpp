// Row bookkeeping: linking rows under parents, moving and redrawing them, taking them out,
// lookups by node id and the page's selection.

#include "embeddedtreeview.h"

#include <QHash>
#include <QSet>

#include <baseutils.h>

#include "TreeView/communityitem.h"
#include "TreeView/grouptreeitem.h"
#include "TreeView/webtreeitem.h"

QList<WebTreeItem *> EmbeddedTreeView::getAllItems() const
{
    return rows;
}

// Only the parent's side: its counter grows, a new notification carries up to it and its first
// node is redrawn; callers link the item with appendParent themselves.
void EmbeddedTreeView::linkUnder(WebTreeItem *item, WebTreeItem *parent)
{
    parent->incrementCounter();
    if (item->isNewNotification())
        parent->setNewNotification(true);
    redraw(parent);
}

void EmbeddedTreeView::appendItem(WebTreeItem *item, WebTreeItem *parent)
{
    // Without a parent the row is only sorted in; appendSorted ignores a row already listed in
    // this view.
    if (parent) {
        linkUnder(item, parent);
        item->appendParent(parent);
    }
    appendSorted(item);
}

bool EmbeddedTreeView::appendItem(WebTreeItem *item, QString parentId)
{
    // A parentId that names no listed row changes nothing and returns false. When the parent is
    // the notification group, newNotification carries the row's flag.
    WebTreeItem *parent = getGroupByName(parentId);
    if (!parent)
        return false;
    linkUnder(item, parent);
    if (parentId == notificationGroupName())
        emit newNotification(item->isNewNotification());
    item->appendParent(parent);
    appendSorted(item);
    return true;
}

WebNodeIter EmbeddedTreeView::placeUnder(WebTreeItem *item, const WebNodeIter &parent)
{
    const WebNodeIter next = findNextIter(item, parent);
    // The sibling found is the node the row goes before; an empty id means none stands behind it,
    // so the row is appended under parent.
    if (next.getId().isEmpty())
        return appendItem(item, parent);
    return insertItem(item, next, parent);
}

void EmbeddedTreeView::updateAll(WebTreeItem *item)
{
    // The node ids are read before the row is taken out and sorted in again, so findNextIter then
    // sees the row at its new index. Each node is removed and the row placed afresh under the node
    // removeItem returns. A row shown nowhere goes to the root if it has no parents, else under
    // the first node of each parent.
    const QStringList shown = nodes.nodes(item);
    takeRow(item);
    appendSorted(item);
    for (const QString &node : shown)
        placeUnder(item, removeItem(WebNodeIter(node)));
    if (!shown.isEmpty())
        return;
    if (!item->hasParents()) {
        appendItem(item, WebNodeIter::root);
        return;
    }
    for (WebTreeItem *parent : item->getParents())
        placeUnder(item, WebNodeIter(nodes.firstNode(parent)));
}

WebNodeIter EmbeddedTreeView::findNextIter(WebTreeItem *item, const WebNodeIter &parent)
{
    // Returns the node of the first sibling under the same parent row, searching behind the item
    // in row order, or from the first row when the item is not listed. A sibling shown in several
    // places counts only by its node recorded under this very parent node. An unknown parent node
    // gives an empty iter.
    WebTreeItem *parentRow = nodes.row(parent.getId());
    if (!parentRow)
        return WebNodeIter();
    const int at = rows.indexOf(item);
    for (int i = at < 0 ? 0 : at + 1; i < rows.size(); ++i) {
        WebTreeItem *sibling = rows.at(i);
        if (!sibling->hasParent(parentRow))
            continue;
        for (const QString &node : nodes.nodes(sibling)) {
            const auto recorded = parentNodes.constFind(node);
            if (recorded != parentNodes.cend() && *recorded == parent.getId())
                return WebNodeIter(node);
        }
    }
    return WebNodeIter();
}

void EmbeddedTreeView::updateAll()
{
    // Rebuilds the page list row by row: roots first at the root, then each row under the node its
    // parent got. shownAt keeps one node per row, the last one, so a row placed under several
    // parents passes on only that node.
    clearList();
    QHash<WebTreeItem *, WebNodeIter> shownAt;
    const QList<WebTreeItem *> listed = rows;
    for (WebTreeItem *item : listed) {
        if (item->hasParents())
            continue;
        shownAt.insert(item, appendItem(item, WebNodeIter::root));
        if (!item->isShowAdditional())
            expandGroup(item);
    }
    for (WebTreeItem *item : listed) {
        for (WebTreeItem *parent : item->getParents())
            shownAt.insert(item, appendItem(item, shownAt.value(parent)));
    }
}

void EmbeddedTreeView::updateItems(QList<WebTreeItem *> items)
{
    // One script is gathered for all rows so the page is called once; each row updates at its
    // first node only, rows with no node are skipped, and nothing runs when none is left.
    QString script;
    for (WebTreeItem *item : qAsConst(items)) {
        const QString node = nodes.firstNode(item);
        if (node.isEmpty())
            continue;
        script += QStringLiteral("CPlusPlus.updateItem ('%1', %2, %3, %4);")
                      .arg(listName, BaseUtils::escapeJsString(toXml(item)),
                           BaseUtils::escapeJsString(node),
                           BaseUtils::escapeJsString(item->htmlClass()));
    }
    if (!script.isEmpty())
        run(script);
}

void EmbeddedTreeView::updateItem(WebTreeItem *item)
{
    redraw(item);
}

void EmbeddedTreeView::redraw(WebTreeItem *item)
{
    // Only the first node is redrawn; updateAllSimple redraws every node of the row.
    const QString node = nodes.firstNode(item);
    if (!node.isEmpty())
        updateItem(item, WebNodeIter(node));
}

void EmbeddedTreeView::updateItemById(QString id)
{
    if (WebTreeItem *item = nodes.row(id))
        updateItem(item, WebNodeIter(id));
}

void EmbeddedTreeView::updateMetaItemById(QString id)
{
    WebTreeItem *item = nodes.row(id);
    // Rows of the MetaContactTreeItem class are skipped.
    if (item && !item->inherits("MetaContactTreeItem"))
        updateItem(item, WebNodeIter(id));
}

void EmbeddedTreeView::updateAllSimple(WebTreeItem *item)
{
    for (const QString &node : nodes.nodes(item))
        updateItemById(node);
}

WebTreeItem *EmbeddedTreeView::convertId2Item(QString id) const
{
    return nodes.row(id);
}

WebTreeItem *EmbeddedTreeView::getGroupByChildId(WebTreeItem *item, QString id) const
{
    // The node's recorded parent is returned only while the item still lists it as a parent;
    // otherwise null.
    const auto parentNode = parentNodes.constFind(id);
    if (parentNode == parentNodes.cend())
        return nullptr;
    WebTreeItem *parent = nodes.row(*parentNode);
    return parent && item->hasParent(parent) ? parent : nullptr;
}

int EmbeddedTreeView::remove(WebTreeItem *item)
{
    // Returns how many times the row stood in the list, zero when it was not listed. Hiding the
    // notification group is signalled when that group leaves.
    forgetNodes(item);
    const auto *group = qobject_cast<const GroupTreeItem *>(item);
    if (group && group->getName() == notificationGroupName())
        emit notificationGroupShow(false);
    return takeRow(item);
}

int EmbeddedTreeView::remove(const QList<WebTreeItem *> &items)
{
    // Duplicates in items are handled once. The rows are filtered in one pass instead of a takeRow
    // per item, and the sorted runs are dropped rather than adjusted; the count returned is of
    // rows taken, as in remove(item).
    QSet<WebTreeItem *> leaving;
    for (WebTreeItem *item : items) {
        if (leaving.contains(item))
            continue;
        leaving.insert(item);
        forgetNodes(item);
        const auto *group = qobject_cast<const GroupTreeItem *>(item);
        if (group && group->getName() == notificationGroupName())
            emit notificationGroupShow(false);
    }
    if (leaving.isEmpty())
        return 0;
    const auto stays = [&leaving](WebTreeItem *row) { return !leaving.contains(row); };
    QList<WebTreeItem *> kept;
    kept.reserve(rows.size());
    int taken = 0;
    for (WebTreeItem *row : qAsConst(rows)) {
        if (stays(row)) {
            kept.append(row);
            continue;
        }
        row->listedIn.removeOne(this);
        ++taken;
    }
    rows.swap(kept);
    // Dropping members joins new neighbours: the runs are counted afresh when next needed.
    for (SortedRun &run : sortedRuns)
        run.valid = false;
    return taken;
}

void EmbeddedTreeView::removeWithChildren(WebTreeItem *group)
{
    // Rows whose only parent is the group are taken out and deleted later; rows under other
    // parents too only lose this parent. The group itself is forgotten and taken out but not
    // deleted.
    const QList<WebTreeItem *> listed = rows;
    for (WebTreeItem *item : listed) {
        if (item->parents.size() == 1 && item->parents.first() == group) {
            if (orderGroups.value(listName).contains(group->getId()))
                removeFromOrderGroups(listName, group->getId());
            forgetNodes(item);
            takeRow(item);
            item->deleteLater();
        } else if (item->hasParent(group)) {
            item->removeParent(group);
        }
    }
    forgetNodes(group);
    takeRow(group);
}

void EmbeddedTreeView::limitNumberOfItems(QString groupName, QString sourceId, int limit)
{
    WebTreeItem *group = getGroupByName(groupName);
    if (!group)
        return;
    // Community rows under the group from sourceId are counted in row order, and those past limit
    // are removed and deleted later: with limit 2 and five such rows, the last three go. An
    // unknown group changes nothing.
    QList<WebTreeItem *> beyond;
    int counted = 0;
    for (WebTreeItem *item : qAsConst(rows)) {
        auto *community = qobject_cast<CommunityItem *>(item);
        if (!community || !community->hasParent(group) || community->getSourceId() != sourceId)
            continue;
        if (++counted > limit)
            beyond << item;
    }
    for (WebTreeItem *item : qAsConst(beyond)) {
        removeItem(item);
        item->deleteLater();
    }
}

QList<WebTreeItem *> EmbeddedTreeView::getSelection()
{
    QList<WebTreeItem *> selected;
    for (const auto &entry : getSelectionIds())
        selected << entry.second;
    return selected;
}

QList<QPair<QString, WebTreeItem *>> EmbeddedTreeView::getSelectionIds()
{
    // The page answers with a comma-separated list of node ids; empty pieces and ids with no row
    // are dropped, and the rest keep the page's order.
    const QString answer =
        run(QStringLiteral("CPlusPlus.getSelection ('%1');").arg(listName)).toString();
    QList<QPair<QString, WebTreeItem *>> selected;
    for (const QString &node : answer.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (WebTreeItem *item = nodes.row(node))
            selected << qMakePair(node, item);
    }
    return selected;
}
