/*
 * Declares PhoneContactItem, a ContactItem with a number and a name. The setters rebuild the id
 * and announce the change. Writing through the non-const getters does neither.
 */
#ifndef HOLLET_PHONECONTACTITEM_H
#define HOLLET_PHONECONTACTITEM_H

// A phone number of a contact, with a name for it.

#include "contactitem.h"

class PhoneContactItem : public ContactItem
{
    Q_OBJECT
public:
    PhoneContactItem(QSharedPointer<ContactItem> &self, QObject *parent = nullptr);
    PhoneContactItem(QSharedPointer<ContactItem> &self, const PhoneContactItem &other);

    QSharedPointer<AbstractContactItem> clone() override;

    const QString &getName() const { return name; }
    QString &getName() { return name; }
    const QString &getNumber() const { return number; }
    QString &getNumber() { return number; }

    void setName(const QString &name);
    void setNumber(const QString &number);
    // Builds the id from the number and the name, in that order.
    void buildId();

private:
    QString name;
    QString number;
};

#endif
