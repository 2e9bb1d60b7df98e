#include "phonecontactitem.h"

PhoneContactItem::PhoneContactItem(QSharedPointer<ContactItem> &self, QObject *parent)
    : ContactItem(self, parent)
{
}

PhoneContactItem::PhoneContactItem(QSharedPointer<ContactItem> &self, const PhoneContactItem &other)
    : ContactItem(self, other)
    , name(other.name)
    , number(other.number)
{
}

QSharedPointer<AbstractContactItem> PhoneContactItem::clone()
{
    return snapshotOf(*this);
}

void PhoneContactItem::setName(const QString &name)
{
    const QSharedPointer<AbstractContactItem> copy = changeSnapshot();
    this->name = name;
    buildId();
    announce(copy, QStringLiteral("name"));
}

void PhoneContactItem::setNumber(const QString &number)
{
    const QSharedPointer<AbstractContactItem> copy = changeSnapshot();
    this->number = number;
    buildId();
    announce(copy, QStringLiteral("number"));
}

// The name is part of the id, so two names on one number give two ids.
void PhoneContactItem::buildId()
{
    storeId(QStringLiteral("phone://") + number + QLatin1Char('/') + name);
}
