#include "roomcontactitem.h"

RoomContactItem::RoomContactItem(QSharedPointer<ContactItem> &self, QObject *parent)
    : ProtocolContactItem(self, parent)
{
}

RoomContactItem::RoomContactItem(QSharedPointer<ContactItem> &self, const RoomContactItem &other)
    : ProtocolContactItem(self, other)
    , name(other.name)
    , room(other.room)
{
}

void RoomContactItem::buildId()
{
    storeId(QStringLiteral("room://") + room);
}

QSharedPointer<AbstractContactItem> RoomContactItem::clone()
{
    return snapshotOf(*this);
}

void RoomContactItem::setName(const QString &name)
{
    const QSharedPointer<AbstractContactItem> copy = changeSnapshot();
    this->name = name;
    // The id is rebuilt here too, although the name does not change it.
    buildId();
    announce(copy, QStringLiteral("name"));
}

void RoomContactItem::setRoom(const QString &room)
{
    const QSharedPointer<AbstractContactItem> copy = changeSnapshot();
    this->room = room;
    buildId();
    announce(copy, QStringLiteral("room"));
}
