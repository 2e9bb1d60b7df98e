#ifndef HOLLET_GROUP_H
#define HOLLET_GROUP_H

// A group of the contact list; its members are contacts of any kind, groups included.

#include "contact.h"

class Group : public Contact
{
    Q_OBJECT
public:
    Group(QSharedPointer<Contact> &self, QObject *parent = nullptr);
    Group(QSharedPointer<Contact> &self, const Group &other);

    QSharedPointer<Contact> clone() override;

    const QList<QWeakPointer<Contact> > &getChildren() const { return children.list(); }
    QList<QWeakPointer<Contact> > &getChildren() { return children.edit(); }

    void addChild(const QSharedPointer<Contact> &child);
    void removeChild(const QSharedPointer<Contact> &child);
    void clearChildren();
    void setChildren(const QList<QWeakPointer<Contact> > &children);

private:
    ContactLinks children;
};

#endif
