#include "contactbuilders.h"

#include <ContactList/group.h>
#include <ContactList/imcontactitem.h>
#include <ContactList/metacontact.h>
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
