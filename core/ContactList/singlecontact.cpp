/*
 * Implements the contact that holds one item. setItem keeps the item's link back to the contact
 * and the queued forwarding of its changed signal in step with the item that is held.
 */
#include "singlecontact.h"

SingleContact::SingleContact(QSharedPointer<Contact> &self, QObject *parent)
    : Contact(self, parent)
{
}

SingleContact::SingleContact(QSharedPointer<Contact> &self, const SingleContact &other)
    : Contact(self, other)
    , item(other.item)
{
}

QSharedPointer<Contact> SingleContact::clone()
{
    return snapshotOf(*this);
}

void SingleContact::setItem(const QSharedPointer<ContactItem> &newItem)
{
    // Setting the same item again is a no-op, and nothing is announced.
    if (newItem == item)
        return;
    const QSharedPointer<Contact> copy = changeSnapshot();
    // The old item loses its link back to this contact and every connection to it, so its later
    // changes are not forwarded from here.
    if (item) {
        item->setContact(QSharedPointer<Contact>());
        item->disconnect(this);
    }
    item = newItem;
    // A null item is allowed and leaves the contact with no item.
    if (item) {
        // The connection is queued, so the contact's changed signal fires from the event loop.
        connect(item.data(), &AbstractContactItem::changed, this,
                qOverload<QSharedPointer<AbstractContactItem>, QSharedPointer<AbstractContactItem>,
                          QString>(&Contact::changed),
                Qt::QueuedConnection);
        item->setContact(toSharePointer());
    }
    announce(copy, QStringLiteral("name"));
}
