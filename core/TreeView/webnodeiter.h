#ifndef HOLLET_WEBNODEITER_H
#define HOLLET_WEBNODEITER_H

// Names one node of a list page by its node id; the empty id is the list's top level.

#include <QString>

class WebNodeIter
{
public:
    explicit WebNodeIter(const QString &id = QString());

    QString getId() const;

    // The top level of a list, where a node has no parent node.
    static const WebNodeIter root;

private:
    QString id;
};

// Compares the node ids as text; an empty and a null id are equal.
bool operator==(const WebNodeIter &a, const WebNodeIter &b);
bool operator!=(const WebNodeIter &a, const WebNodeIter &b);

#endif
