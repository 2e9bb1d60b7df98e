/*
 * Implements a group contact whose children list stays in step with each child's parent links:
 * adding or removing members also adds or removes this group as their parent. Each mutator takes a
 * snapshot before changing anything and then announces the change under "children" with that
 * snapshot.
 */
#include "group.h"

Group::Group(QSharedPointer<Contact> &self, QObject *parent)
    : Contact(self, parent)
{
}

Group::Group(QSharedPointer<Contact> &self, const Group &other)
    : Contact(self, other)
    , children(other.children)
{
}

QSharedPointer<Contact> Group::clone()
{
    return snapshotOf(*this);
}

void Group::addChild(const QSharedPointer<Contact> &child)
{
    // Adding a member already present returns before any snapshot, so nothing is announced.
    if (children.holds(child.data()))
        return;
    const QSharedPointer<Contact> copy = changeSnapshot();
    children.append(child);
    child->addParent(toSharePointer());
    announce(copy, QStringLiteral("children"));
}

void Group::removeChild(const QSharedPointer<Contact> &child)
{
    if (!children.holds(child.data()))
        return;
    const QSharedPointer<Contact> copy = changeSnapshot();
    children.removeAll(child.data());
    child->removeParent(toSharePointer());
    announce(copy, QStringLiteral("children"));
}

void Group::clearChildren()
{
    const QSharedPointer<Contact> copy = changeSnapshot();
    // Members already destroyed are skipped; the change is announced even when the list was empty.
    const QList<QWeakPointer<Contact> > former = children.take();
    const QSharedPointer<Contact> self = toSharePointer();
    for (const QWeakPointer<Contact> &entry : former) {
        if (const QSharedPointer<Contact> member = entry.toStrongRef())
            member->removeParent(self);
    }
    announce(copy, QStringLiteral("children"));
}

void Group::setChildren(const QList<QWeakPointer<Contact> > &list)
{
    const QList<QWeakPointer<Contact> > newChildren = list; // the list may be our own
    const QSharedPointer<Contact> copy = changeSnapshot();
    // Old members are unlinked before new ones are linked, so a child in both lists ends with this
    // group as its parent again.
    const QList<QWeakPointer<Contact> > former = children.take();
    const QSharedPointer<Contact> self = toSharePointer();
    for (const QWeakPointer<Contact> &entry : former) {
        if (const QSharedPointer<Contact> member = entry.toStrongRef())
            member->removeParent(self);
    }
    children.assign(newChildren);
    for (const QWeakPointer<Contact> &entry : newChildren) {
        if (const QSharedPointer<Contact> member = entry.toStrongRef())
            member->addParent(self);
    }
    announce(copy, QStringLiteral("children"));
}
