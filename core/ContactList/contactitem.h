#ifndef HOLLET_CONTACTITEM_H
#define HOLLET_CONTACTITEM_H

// A contact item owned through shared pointers, held weakly by itself and by its owning
// contact's back reference.

#include <QWeakPointer>

#include "abstractcontactitem.h"
#include "contact.h"

class ContactItem : public AbstractContactItem
{
    Q_OBJECT
public:
    ContactItem(QSharedPointer<ContactItem> &self, const QString &id,
                const QWeakPointer<Contact> &contact, QObject *parent = nullptr);
    ContactItem(QSharedPointer<ContactItem> &self, QObject *parent = nullptr);
    ContactItem(QSharedPointer<ContactItem> &self, const ContactItem &other);

    QSharedPointer<AbstractContactItem> toSharePointer() override;

    QSharedPointer<Contact> getContact() const { return contact.toStrongRef(); }
    const QWeakPointer<Contact> &getWeakContact() const { return contact; }
    QWeakPointer<Contact> &getWeakContact() { return contact; }

    // Makes the contact the item's owner (a null one clears it) and announces "contact".
    template <class T>
    void setContact(const QSharedPointer<T> &owner)
    {
        const QSharedPointer<AbstractContactItem> copy = changeSnapshot();
        contact = owner.template staticCast<Contact>();
        announce(copy, QStringLiteral("contact"));
    }

protected:
    // The snapshot rule of every item class: null while signals are blocked, else a copy
    // made by T's copy constructor whose signals stay blocked.
    template <class T>
    QSharedPointer<AbstractContactItem> snapshotOf(const T &source)
    {
        if (signalsBlocked())
            return QSharedPointer<AbstractContactItem>();
        QSharedPointer<ContactItem> copy;
        new T(copy, source);
        copy->blockSignals(true);
        return copy;
    }

private:
    void adopt(QSharedPointer<ContactItem> &self);

    QWeakPointer<ContactItem> weakSelf;
    QWeakPointer<Contact> contact;
};

#endif
