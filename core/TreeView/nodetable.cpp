/*
 * Keeps two hashes in step: node id to row, and row to its node ids in filing order. insert, take
 * and takeRow each change both, so a row's list holds exactly the nodes that map to it.
 */
#include "nodetable.h"

WebTreeItem *NodeTable::row(const QString &node) const
{
    return rows.value(node);
}

bool NodeTable::contains(const QString &node) const
{
    return rows.contains(node);
}

void NodeTable::insert(const QString &node, WebTreeItem *row)
{
    // A page call that failed gives no node: such a row is filed nowhere.
    if (node.isEmpty())
        return;
    // Frees the id first, so refiling it drops it from its former row's list; refiling it for the
    // same row moves it to the end.
    take(node);
    rows.insert(node, row);
    nodesOfRow[row].append(node);
}

WebTreeItem *NodeTable::take(const QString &node)
{
    const auto found = rows.find(node);
    if (found == rows.end())
        return nullptr;
    WebTreeItem *row = found.value();
    rows.erase(found);
    const auto list = nodesOfRow.find(row);
    list->removeOne(node);
    if (list->isEmpty())
        nodesOfRow.erase(list);
    return row;
}

QStringList NodeTable::nodes(const WebTreeItem *row) const
{
    return nodesOfRow.value(row);
}

QString NodeTable::firstNode(const WebTreeItem *row) const
{
    const auto list = nodesOfRow.constFind(row);
    // No row is kept with an empty list, since take erases emptied ones, so first() always has an
    // element here.
    return list == nodesOfRow.cend() ? QString() : list->first();
}

QStringList NodeTable::takeRow(const WebTreeItem *row)
{
    const QStringList taken = nodesOfRow.take(row);
    for (const QString &node : taken)
        rows.remove(node);
    return taken;
}

void NodeTable::clear()
{
    rows.clear();
    nodesOfRow.clear();
}

int NodeTable::size() const
{
    return rows.size();
}
