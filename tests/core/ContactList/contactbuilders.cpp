/*
 * Builds contact list objects for tests. Each builder declares an empty shared pointer, passes it
 * to the concrete class's constructor, and discards the result of new. The code relies on that
 * constructor setting the pointer to own the new object, or the next call would use a null
 * pointer. staticCast to the concrete type holds only because the object was just created as that
 * type.
 */
#include "contactbuilders.h"

#include <ContactList/addresscontactitem.h>
#include <ContactList/group.h>
#include <ContactList/imcontactitem.h>
#include <ContactList/metacontact.h>
#include <ContactList/phonecontactitem.h>
#include <ContactList/roomcontactitem.h>
#include <ContactList/singlecontact.h>
#include <Plugin/protocolplugin.h>

QSharedPointer<ImContactItem> makeImItem(const QString &login,
                                         const QSharedPointer<ProtocolPlugin> &account,
                                         const QString &resource)
{
    QSharedPointer<ContactItem> self;
    new ImContactItem(self);
    const QSharedPointer<ImContactItem> item = self.staticCast<ImContactItem>();
    item->setLogin(login);
    item->setResource(resource);
    // With a null account no plugin is set, and describeItem then reports the item as "unbound".
    if (account)
        item->setPlugin(account);
    return item;
}

QSharedPointer<MetaContact> makeMetaContact(const QString &name,
                                            const QList<QSharedPointer<ContactItem>> &items)
{
    QSharedPointer<Contact> self;
    new MetaContact(self);
    self->setName(name);
    const QSharedPointer<MetaContact> contact = self.staticCast<MetaContact>();
    // Items are added in list order; an empty list gives a meta contact with no items.
    for (const QSharedPointer<ContactItem> &item : items)
        contact->addItem(item);
    return contact;
}

QSharedPointer<Group> makeGroup(const QString &name)
{
    QSharedPointer<Contact> self;
    new Group(self);
    self->setName(name);
    return self.staticCast<Group>();
}

QSharedPointer<SingleContact> makeSingleContact(const QString &name,
                                                const QSharedPointer<ContactItem> &item)
{
    QSharedPointer<Contact> self;
    new SingleContact(self);
    self->setName(name);
    const QSharedPointer<SingleContact> contact = self.staticCast<SingleContact>();
    contact->setItem(item);
    return contact;
}

QSharedPointer<ContactItem> makePhoneItem(const QString &number)
{
    QSharedPointer<ContactItem> self;
    new PhoneContactItem(self);
    // The number is set through the concrete type, but the base pointer is returned so the result
    // can go straight into a list of items.
    self.staticCast<PhoneContactItem>()->setNumber(number);
    return self;
}

QSharedPointer<ContactItem> makeAddressItem(const QString &lastName)
{
    QSharedPointer<ContactItem> self;
    new AddressContactItem(self);
    self.staticCast<AddressContactItem>()->setLastName(lastName);
    return self;
}

QSharedPointer<RoomContactItem> makeRoomItem(const QString &name, const QString &room,
                                             const QSharedPointer<ProtocolPlugin> &account)
{
    QSharedPointer<ContactItem> self;
    new RoomContactItem(self);
    const QSharedPointer<RoomContactItem> item = self.staticCast<RoomContactItem>();
    item->setName(name);
    item->setRoom(room);
    if (account)
        item->setPlugin(account);
    return item;
}
