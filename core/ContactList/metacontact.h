/*
 * Declares MetaContact, a Contact that holds a list of contact items for one person. Items can be
 * picked by C++ type through the template, or by class name through the string lookups. addItem,
 * removeItem and setItems do the bookkeeping. The non-const getters return references that change
 * the list with no relay and no announce.
 */
#ifndef HOLLET_METACONTACT_H
#define HOLLET_METACONTACT_H

// One person reached through several contact items: logins, phone numbers, rooms, addresses.

#include "contact.h"
#include "contactitem.h"

class MetaContact : public Contact
{
    Q_OBJECT
public:
    MetaContact(QSharedPointer<Contact> &self, QObject *parent = nullptr);
    MetaContact(QSharedPointer<Contact> &self, const MetaContact &other);

    QSharedPointer<Contact> clone() override;

    const QList<QSharedPointer<ContactItem> > &getItems() const { return items; }
    QList<QSharedPointer<ContactItem> > &getItems() { return items; }
    // n must be in range (0 ≤ n < size); no bounds check is made.
    const QSharedPointer<ContactItem> &getItem(int n) const { return items.at(n); }
    QSharedPointer<ContactItem> &getItem(int n) { return items[n]; }

    // The items of class T or derived from it, in list order.
    template <class T>
    QList<QSharedPointer<T> > getItems() const
    {
        QList<QSharedPointer<T> > result;
        // The loop runs over a copy of the list, not over the member itself.
        const QList<QSharedPointer<ContactItem> > all = items;
        for (const QSharedPointer<ContactItem> &item : all) {
            if (const QSharedPointer<T> typed = item.template dynamicCast<T>())
                result.append(typed);
        }
        return result;
    }

    // The string form of the template lookup: inherits=false needs an exact class-name match. It
    // returns the n-th match, or null.
    QSharedPointer<ContactItem> getItemOfTypeAt(int n, const QString &className, bool inherits) const;
    QList<QSharedPointer<ContactItem> > getItemsOfType(const QString &className, bool inherits) const;

    void addItem(const QSharedPointer<ContactItem> &item);
    void removeItem(const QSharedPointer<ContactItem> &item);
    void setItems(const QList<QSharedPointer<ContactItem> > &items);

private:
    void relay(const QSharedPointer<ContactItem> &item);

    // Item order is the order in which the lookups return items.
    QList<QSharedPointer<ContactItem> > items;
};

#endif
