/*
 * Gives every contact item its id and the change protocol: a setter takes a snapshot with
 * changeSnapshot, changes the field, then announce emits changed with the item, the snapshot and
 * the property name. Each constructor registers the contact meta types.
 */
#include "abstractcontactitem.h"

#include <QMetaMethod>

#include "contactmetatypes.h"

AbstractContactItem::AbstractContactItem(const QString &id, QObject *parent)
    : QObject(parent)
    , id(id)
{
    registerContactMetaTypes();
}

AbstractContactItem::AbstractContactItem(QObject *parent)
    : QObject(parent)
{
    registerContactMetaTypes();
}

// The copy gets the same QObject parent and id but none of the original's connections, so its own
// announcements reach nobody.
AbstractContactItem::AbstractContactItem(const AbstractContactItem &other)
    : QObject(other.parent())
    , Cloneable<AbstractContactItem>()
    , id(other.id)
{
    registerContactMetaTypes();
}

void AbstractContactItem::setId(const QString &id)
{
    const QSharedPointer<AbstractContactItem> copy = changeSnapshot();
    this->id = id;
    announce(copy, QStringLiteral("id"));
}

QSharedPointer<AbstractContactItem> AbstractContactItem::changeSnapshot()
{
    static const QMetaMethod announcement = QMetaMethod::fromSignal(&AbstractContactItem::changed);
    // A snapshot goes with the announcement, which reaches no one while signals are blocked.
    if (signalsBlocked() || !isSignalConnected(announcement))
        return QSharedPointer<AbstractContactItem>();
    // The snapshot comes from the subclass's clone, taken before the field changes, so it holds
    // the old state.
    return clone();
}

void AbstractContactItem::announce(const QSharedPointer<AbstractContactItem> &copy,
                                   const QString &property)
{
    emit changed(toSharePointer(), copy, property);
}
