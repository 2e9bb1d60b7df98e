/*
 * Implements the contact-list entry. Each constructor hands ownership of the new object to the
 * caller's shared pointer and keeps a weak reference to itself. Every setter takes a snapshot,
 * changes the state and announces the property. Parent links are kept in both directions: adding
 * or removing a group as a parent also adds or removes this contact among that group's children.
 */
#include "contact.h"

#include <QMetaMethod>

#include "contactmetatypes.h"
#include "group.h"

namespace {

Group *asGroup(const QSharedPointer<Contact> &contact)
{
    // Returns null for a null pointer and for any entry that is not a Group, so the parent
    // operations skip anything else.
    return contact && contact->inherits("Group") ? static_cast<Group *>(contact.data()) : nullptr;
}

} // namespace

Contact::Contact(QSharedPointer<Contact> &self, QObject *parent)
    : QObject(parent)
{
    registerContactMetaTypes();
    // From here on self owns the object; the weak copy lets toSharePointer hand out strong
    // references without creating a second owner.
    self = QSharedPointer<Contact>(this);
    weakSelf = self;
}

Contact::Contact(QSharedPointer<Contact> &self, const QString &name, bool internal, bool temporary,
                 const QList<QWeakPointer<Contact> > &parents, QObject *parent)
    : QObject(parent)
    , parents(parents)
    , name(name)
    , internal(internal)
    , temporary(temporary)
{
    registerContactMetaTypes();
    self = QSharedPointer<Contact>(this);
    weakSelf = self;
}

Contact::Contact(QSharedPointer<Contact> &self, const Contact &other)
    : QObject(other.parent())
    , parents(other.parents)
    , name(other.name)
    , internal(other.internal)
    , temporary(other.temporary)
    , hidden(other.hidden)
{
    registerContactMetaTypes();
    self = QSharedPointer<Contact>(this);
    weakSelf = self;
}

QSharedPointer<Contact> Contact::toSharePointer() const
{
    // Returns null once the last strong reference has gone.
    return weakSelf.toStrongRef();
}

QSharedPointer<Contact> Contact::changeSnapshot()
{
    static const QMetaMethod announcement = QMetaMethod::fromSignal(
        qOverload<QSharedPointer<Contact>, QSharedPointer<Contact>, QString>(&Contact::changed));
    // A snapshot goes with the announcement, which reaches no one while signals are blocked.
    if (signalsBlocked() || !isSignalConnected(announcement))
        return QSharedPointer<Contact>();
    return clone();
}

void Contact::announce(const QSharedPointer<Contact> &copy, const QString &property)
{
    emit changed(toSharePointer(), copy, property);
}

void Contact::setName(const QString &name)
{
    // Example: with one receiver connected and signals unblocked, setName("b") on a contact named
    // "a" announces a copy still named "a".
    const QSharedPointer<Contact> copy = changeSnapshot();
    this->name = name;
    announce(copy, QStringLiteral("name"));
}

void Contact::setInternal(bool internal)
{
    const QSharedPointer<Contact> copy = changeSnapshot();
    this->internal = internal;
    announce(copy, QStringLiteral("internal"));
}

void Contact::setTemporary(bool temporary)
{
    const QSharedPointer<Contact> copy = changeSnapshot();
    this->temporary = temporary;
    announce(copy, QStringLiteral("temporary"));
}

void Contact::setHidden(bool hidden)
{
    const QSharedPointer<Contact> copy = changeSnapshot();
    this->hidden = hidden;
    announce(copy, QStringLiteral("hidden"));
}

void Contact::show(bool temporary)
{
    // show and hide change two fields under a single announcement, named "show" or "hide" rather
    // than after a field.
    const QSharedPointer<Contact> copy = changeSnapshot();
    hidden = false;
    this->temporary = temporary;
    announce(copy, QStringLiteral("show"));
}

void Contact::hide()
{
    const QSharedPointer<Contact> copy = changeSnapshot();
    hidden = true;
    temporary = false;
    announce(copy, QStringLiteral("hide"));
}

void Contact::addParent(const QSharedPointer<Contact> &parent)
{
    Group *group = asGroup(parent);
    // A parent that is not a group, or one already present, is ignored and nothing is announced.
    if (!group || parents.holds(parent.data()))
        return;
    const QSharedPointer<Contact> copy = changeSnapshot();
    parents.append(parent);
    group->addChild(toSharePointer());
    announce(copy, QStringLiteral("parents"));
}

void Contact::removeParent(const QSharedPointer<Contact> &parent)
{
    Group *group = asGroup(parent);
    if (!group || !parents.holds(parent.data()))
        return;
    const QSharedPointer<Contact> copy = changeSnapshot();
    // removeAll drops every entry for that group, not just the first.
    parents.removeAll(parent.data());
    group->removeChild(toSharePointer());
    announce(copy, QStringLiteral("parents"));
}

void Contact::clearParents()
{
    const QSharedPointer<Contact> copy = changeSnapshot();
    // The links are taken out first, so the list is already empty while the groups are told.
    const QList<QWeakPointer<Contact> > former = parents.take();
    const QSharedPointer<Contact> self = toSharePointer();
    for (const QWeakPointer<Contact> &entry : former) {
        // A group that is gone leaves a dead entry behind; there is nobody left to tell.
        if (Group *group = asGroup(entry.toStrongRef()))
            group->removeChild(self);
    }
    announce(copy, QStringLiteral("parents"));
}

void Contact::setParents(const QList<QWeakPointer<Contact> > &list)
{
    const QList<QWeakPointer<Contact> > newParents = list; // the list may be our own
    const QSharedPointer<Contact> copy = changeSnapshot();
    // take empties the list, which is why the argument was copied first; otherwise a caller
    // passing getParents() would lose its new list.
    const QList<QWeakPointer<Contact> > former = parents.take();
    const QSharedPointer<Contact> self = toSharePointer();
    for (const QWeakPointer<Contact> &entry : former) {
        const QSharedPointer<Contact> parent = entry.toStrongRef();
        // Dead parents are skipped in both loops.
        if (!parent)
            continue;
        Group *group = asGroup(parent);
        if (!group)
            return;
        group->removeChild(self);
    }
    // The new links are stored before the groups are told, so the list already holds them when
    // addChild runs.
    parents.assign(newParents);
    for (const QWeakPointer<Contact> &entry : newParents) {
        const QSharedPointer<Contact> parent = entry.toStrongRef();
        if (!parent)
            continue;
        Group *group = asGroup(parent);
        if (!group)
            return;
        group->addChild(self);
    }
    announce(copy, QStringLiteral("parents"));
}
