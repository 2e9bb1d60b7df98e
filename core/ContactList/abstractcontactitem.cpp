#include "abstractcontactitem.h"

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

AbstractContactItem::AbstractContactItem(const AbstractContactItem &other)
    : QObject(other.parent())
    , Cloneable<AbstractContactItem>()
    , id(other.id)
{
    registerContactMetaTypes();
}

void AbstractContactItem::setId(const QString &id)
{
    const QSharedPointer<AbstractContactItem> copy = clone();
    this->id = id;
    announce(copy, QStringLiteral("id"));
}

void AbstractContactItem::announce(const QSharedPointer<AbstractContactItem> &copy,
                                   const QString &property)
{
    emit changed(toSharePointer(), copy, property);
}
