/*
 * Declares RoomContactItem, a ProtocolContactItem with a room and a name. Writing through the
 * non-const getters skips both the id rebuild and the announce.
 */
#ifndef HOLLET_ROOMCONTACTITEM_H
#define HOLLET_ROOMCONTACTITEM_H

// A chat room (channel) on an instant-messaging account.

#include "protocolcontactitem.h"

class RoomContactItem : public ProtocolContactItem
{
    Q_OBJECT
public:
    RoomContactItem(QSharedPointer<ContactItem> &self, QObject *parent = nullptr);
    RoomContactItem(QSharedPointer<ContactItem> &self, const RoomContactItem &other);

    void buildId() override;
    QSharedPointer<AbstractContactItem> clone() override;

    const QString &getName() const { return name; }
    QString &getName() { return name; }
    const QString &getRoom() const { return room; }
    QString &getRoom() { return room; }

    void setName(const QString &name);
    void setRoom(const QString &room);

private:
    // Not part of the id.
    QString name;
    QString room;
};

#endif
