/*
 * Keeps a person's first, second and last names and derives the item's id from them. The id is
 * rebuilt on each construction and on each name change before the change is announced.
 */
#include "addresscontactitem.h"

AddressContactItem::AddressContactItem(QSharedPointer<ContactItem> &self, QObject *parent)
    : ContactItem(self, parent)
{
    buildId();
}

AddressContactItem::AddressContactItem(QSharedPointer<ContactItem> &self,
                                       const AddressContactItem &other)
    : ContactItem(self, other)
    , firstName(other.firstName)
    , secondName(other.secondName)
    , lastName(other.lastName)
{
    buildId();
}

QSharedPointer<AbstractContactItem> AddressContactItem::clone()
{
    return snapshotOf(*this);
}

void AddressContactItem::setFirstName(const QString &name)
{
    // The id is rebuilt before the announcement, so receivers see the new id alongside the new
    // name, while the snapshot keeps the old pair.
    const QSharedPointer<AbstractContactItem> copy = changeSnapshot();
    firstName = name;
    buildId();
    announce(copy, QStringLiteral("firstName"));
}

void AddressContactItem::setSecondName(const QString &name)
{
    const QSharedPointer<AbstractContactItem> copy = changeSnapshot();
    secondName = name;
    buildId();
    announce(copy, QStringLiteral("secondName"));
}

void AddressContactItem::setLastName(const QString &name)
{
    const QSharedPointer<AbstractContactItem> copy = changeSnapshot();
    lastName = name;
    buildId();
    announce(copy, QStringLiteral("lastName"));
}

void AddressContactItem::buildId()
{
    storeId(QStringLiteral("address://") + firstName + QLatin1Char(' ') + secondName
            + QLatin1Char(' ') + lastName);
}
