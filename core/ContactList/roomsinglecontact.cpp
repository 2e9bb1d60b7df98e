/*
 * Implements the room contact: constructors, plus a clone that keeps the RoomSingleContact type.
 */
#include "roomsinglecontact.h"

RoomSingleContact::RoomSingleContact(QSharedPointer<Contact> &self, QObject *parent)
    : SingleContact(self, parent)
{
}

RoomSingleContact::RoomSingleContact(QSharedPointer<Contact> &self, const RoomSingleContact &other)
    : SingleContact(self, other)
{
}

QSharedPointer<Contact> RoomSingleContact::clone()
{
    return snapshotOf(*this);
}
