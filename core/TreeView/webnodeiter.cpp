/*
 * Node handles hold only an id: equality compares the ids alone, and root is the handle whose id
 * is null.
 */
#include "webnodeiter.h"

const WebNodeIter WebNodeIter::root;

WebNodeIter::WebNodeIter(const QString &id)
    : id(id)
{
}

QString WebNodeIter::getId() const
{
    return id;
}

bool operator==(const WebNodeIter &a, const WebNodeIter &b)
{
    return a.getId() == b.getId();
}

bool operator!=(const WebNodeIter &a, const WebNodeIter &b)
{
    return !(a == b);
}
