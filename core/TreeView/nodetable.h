#ifndef HOLLET_NODETABLE_H
#define HOLLET_NODETABLE_H

// A list view's node table: node id to row, with each row's node ids in the order they
// were filed, so that a row's nodes are found without walking the whole table.

#include <QHash>
#include <QString>
#include <QStringList>

class WebTreeItem;

class NodeTable
{
public:
    // The row shown at that node; null when none.
    WebTreeItem *row(const QString &node) const;
    bool contains(const QString &node) const;
    // Files the node for the row; a row filed under that id before loses it. An empty id
    // files nothing.
    void insert(const QString &node, WebTreeItem *row);
    // Drops the node; returns the row it showed, or null.
    WebTreeItem *take(const QString &node);
    // The row's nodes, oldest first.
    QStringList nodes(const WebTreeItem *row) const;
    // The row's oldest node; empty when it is shown nowhere.
    QString firstNode(const WebTreeItem *row) const;
    // Drops every node of the row; returns them.
    QStringList takeRow(const WebTreeItem *row);
    void clear();
    int size() const;

private:
    QHash<QString, WebTreeItem *> rows;
    QHash<const WebTreeItem *, QStringList> nodesOfRow;
};

#endif
