/*
 * Declares the address item, whose id is built from its three names.
 */
#ifndef HOLLET_ADDRESSCONTACTITEM_H
#define HOLLET_ADDRESSCONTACTITEM_H

// A person's names as an item of a contact.

#include "contactitem.h"

class AddressContactItem : public ContactItem
{
    Q_OBJECT
public:
    AddressContactItem(QSharedPointer<ContactItem> &self, QObject *parent = nullptr);
    // The copy that clone uses for snapshots; it copies the three names and rebuilds the id.
    AddressContactItem(QSharedPointer<ContactItem> &self, const AddressContactItem &other);

    QSharedPointer<AbstractContactItem> clone() override;

    const QString &getFirstName() const { return firstName; }
    // Writing through these non-const references changes a name without rebuilding the id or
    // announcing anything; call buildId afterwards to keep the id in step.
    QString &getFirstName() { return firstName; }
    const QString &getSecondName() const { return secondName; }
    QString &getSecondName() { return secondName; }
    const QString &getLastName() const { return lastName; }
    QString &getLastName() { return lastName; }

    void setFirstName(const QString &name);
    void setSecondName(const QString &name);
    void setLastName(const QString &name);
    void buildId();

private:
    QString firstName;
    QString secondName;
    QString lastName;
};

#endif
