#ifndef HOLLET_SINGLECONTACT_H
#define HOLLET_SINGLECONTACT_H

// A contact-list entry that stands for exactly one contact item.

#include "contact.h"
#include "contactitem.h"

class SingleContact : public Contact
{
    Q_OBJECT
public:
    SingleContact(QSharedPointer<Contact> &self, QObject *parent = nullptr);
    SingleContact(QSharedPointer<Contact> &self, const SingleContact &other);

    QSharedPointer<Contact> clone() override;

    const QSharedPointer<ContactItem> &getItem() const { return item; }
    QSharedPointer<ContactItem> &getItem() { return item; }
    // Replaces the item and announces the change as "name".
    void setItem(const QSharedPointer<ContactItem> &item);

private:
    QSharedPointer<ContactItem> item;
};

#endif
