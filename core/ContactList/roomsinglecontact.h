#ifndef HOLLET_ROOMSINGLECONTACT_H
#define HOLLET_ROOMSINGLECONTACT_H

// The contact-list entry of a chat room; its item is the room's item.

#include "singlecontact.h"

class RoomSingleContact : public SingleContact
{
    Q_OBJECT
public:
    RoomSingleContact(QSharedPointer<Contact> &self, QObject *parent = nullptr);
    RoomSingleContact(QSharedPointer<Contact> &self, const RoomSingleContact &other);

    QSharedPointer<Contact> clone() override;
};

#endif
