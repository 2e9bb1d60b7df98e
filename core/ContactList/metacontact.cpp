/*
 * Implements a contact that holds an ordered list of items. Lookups can match items by exact class
 * name or by inheritance. addItem and removeItem keep each item's link back to the contact in step
 * with the list. While an item is in the list, its changed signal is forwarded, queued, as the
 * contact's own. Every change to the list is snapshotted first and announced as "items".
 */
#include "metacontact.h"

namespace {

// A null item never matches. The exact test compares the class name that the meta-object records,
// so the name must be spelled in full.
bool matches(const QSharedPointer<ContactItem> &item, const QString &className, bool inherits)
{
    if (!item)
        return false;
    if (inherits)
        return item->inherits(className.toLatin1().constData());
    return QLatin1String(item->metaObject()->className()) == className;
}

} // namespace

MetaContact::MetaContact(QSharedPointer<Contact> &self, QObject *parent)
    : Contact(self, parent)
{
}

MetaContact::MetaContact(QSharedPointer<Contact> &self, const MetaContact &other)
    : Contact(self, other)
    , items(other.items)
{
}

QSharedPointer<Contact> MetaContact::clone()
{
    return snapshotOf(*this);
}

// n counts only the matching items. For example, with items [Phone, Im, Im], class name
// "ImContactItem" and n = 1, the result is the third item. A negative n, or an n past the last
// match, gives null.
QSharedPointer<ContactItem> MetaContact::getItemOfTypeAt(int n, const QString &className,
                                                         bool inherits) const
{
    int seen = 0;
    for (const QSharedPointer<ContactItem> &item : items) {
        if (!matches(item, className, inherits))
            continue;
        if (seen == n)
            return item;
        ++seen;
    }
    return QSharedPointer<ContactItem>();
}

QList<QSharedPointer<ContactItem> > MetaContact::getItemsOfType(const QString &className,
                                                                bool inherits) const
{
    QList<QSharedPointer<ContactItem> > result;
    for (const QSharedPointer<ContactItem> &item : items) {
        if (matches(item, className, inherits))
            result.append(item);
    }
    return result;
}

// The connection is queued, so the contact's changed signal fires later from the event loop, even
// when the item changes on the same thread.
void MetaContact::relay(const QSharedPointer<ContactItem> &item)
{
    connect(item.data(), &AbstractContactItem::changed, this,
            qOverload<QSharedPointer<AbstractContactItem>, QSharedPointer<AbstractContactItem>,
                      QString>(&Contact::changed),
            Qt::QueuedConnection);
}

void MetaContact::addItem(const QSharedPointer<ContactItem> &item)
{
    // An item already in the list is ignored, and nothing is announced.
    if (items.contains(item))
        return;
    const QSharedPointer<Contact> copy = changeSnapshot();
    relay(item);
    items.append(item);
    item->setContact(toSharePointer());
    announce(copy, QStringLiteral("items"));
}

void MetaContact::removeItem(const QSharedPointer<ContactItem> &item)
{
    if (!items.contains(item))
        return;
    const QSharedPointer<Contact> copy = changeSnapshot();
    items.removeAll(item);
    item->setContact(QSharedPointer<Contact>());
    // Drops every connection from the item to this contact, the relay included.
    item->disconnect(this);
    announce(copy, QStringLiteral("items"));
}

void MetaContact::setItems(const QList<QSharedPointer<ContactItem> > &list)
{
    const QList<QSharedPointer<ContactItem> > newItems = list; // the list may be our own
    const QSharedPointer<Contact> copy = changeSnapshot();
    // The old connections are cut before the new list is relayed, so an item that is in both lists
    // is not connected twice.
    for (const QSharedPointer<ContactItem> &item : qAsConst(items))
        item->disconnect(this);
    items = newItems;
    for (const QSharedPointer<ContactItem> &item : qAsConst(items))
        relay(item);
    announce(copy, QStringLiteral("items"));
}
