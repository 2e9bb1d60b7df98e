#ifndef TESTS_CONTACTBUILDERS_H
#define TESTS_CONTACTBUILDERS_H

// Contact list objects made the way the loader makes them, for tests that fill a list.

#include <QList>
#include <QSharedPointer>
#include <QString>

class ContactItem;
class Group;
class ImContactItem;
class MetaContact;
class ProtocolPlugin;
class RoomContactItem;
class SingleContact;

// A messenger item with the login, bound to the account when one is given.
QSharedPointer<ImContactItem> makeImItem(const QString &login,
                                         const QSharedPointer<ProtocolPlugin> &account,
                                         const QString &resource = QString());
QSharedPointer<MetaContact> makeMetaContact(const QString &name,
                                            const QList<QSharedPointer<ContactItem>> &items = {});
QSharedPointer<Group> makeGroup(const QString &name);
// A contact that is no meta contact, owning the item.
QSharedPointer<SingleContact> makeSingleContact(const QString &name,
                                                const QSharedPointer<ContactItem> &item);
QSharedPointer<ContactItem> makePhoneItem(const QString &number);
QSharedPointer<ContactItem> makeAddressItem(const QString &lastName);
// A chat room with its display name and channel, bound to the account when one is given.
QSharedPointer<RoomContactItem> makeRoomItem(const QString &name, const QString &room,
                                             const QSharedPointer<ProtocolPlugin> &account);

#endif
