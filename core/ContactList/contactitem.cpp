/*
 * Each constructor gives ownership of the new item to the caller's `self` pointer and keeps a weak
 * reference to it. `toSharePointer` can then return a strong pointer that shares that same
 * ownership.
 */
#include "contactitem.h"

ContactItem::ContactItem(QSharedPointer<ContactItem> &self, const QString &id,
                         const QWeakPointer<Contact> &contact, QObject *parent)
    : AbstractContactItem(id, parent)
    , contact(contact)
{
    adopt(self);
}

ContactItem::ContactItem(QSharedPointer<ContactItem> &self, QObject *parent)
    : AbstractContactItem(parent)
{
    adopt(self);
}

ContactItem::ContactItem(QSharedPointer<ContactItem> &self, const ContactItem &other)
    : AbstractContactItem(other)
    , contact(other.contact)
{
    adopt(self);
}

void ContactItem::adopt(QSharedPointer<ContactItem> &self)
{
    self = QSharedPointer<ContactItem>(this);
    weakSelf = self;
}

QSharedPointer<AbstractContactItem> ContactItem::toSharePointer()
{
    // Null once every shared owner has released the item.
    return weakSelf.toStrongRef();
}
