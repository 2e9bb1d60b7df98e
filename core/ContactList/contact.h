#ifndef HOLLET_CONTACT_H
#define HOLLET_CONTACT_H

// An entry of the contact list: a group, a meta contact or a single contact. Every change
// is announced with a snapshot taken just before it.

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QWeakPointer>

#include "cloneable.h"
#include "contactlinks.h"

class AbstractContactItem;

class Contact : public QObject, private Cloneable<Contact>
{
    Q_OBJECT
public:
    Contact(QSharedPointer<Contact> &self, QObject *parent = nullptr);
    Contact(QSharedPointer<Contact> &self, const QString &name, bool internal, bool temporary,
            const QList<QWeakPointer<Contact> > &parents, QObject *parent = nullptr);
    Contact(QSharedPointer<Contact> &self, const Contact &other);

    QSharedPointer<Contact> clone() override = 0;
    QSharedPointer<Contact> toSharePointer() const;

    const QString &getName() const { return name; }
    QString &getName() { return name; }
    const QList<QWeakPointer<Contact> > &getParents() const { return parents.list(); }
    QList<QWeakPointer<Contact> > &getParents() { return parents.edit(); }
    bool isInternal() const { return internal; }
    bool isTemporary() const { return temporary; }
    bool isHidden() const { return hidden; }

    void setName(const QString &name);
    void setInternal(bool internal);
    void setTemporary(bool temporary);
    void setHidden(bool hidden);
    void show(bool temporary);
    void hide();

    void addParent(const QSharedPointer<Contact> &parent);
    void removeParent(const QSharedPointer<Contact> &parent);
    void clearParents();
    void setParents(const QList<QWeakPointer<Contact> > &parents);

signals:
    void changed(QSharedPointer<Contact> contact, QSharedPointer<Contact> copy, QString property);
    // Relays the announcements of the contact's items.
    void changed(QSharedPointer<AbstractContactItem> item, QSharedPointer<AbstractContactItem> copy,
                 QString property);

protected:
    // The snapshot rule of every kind: null while signals are blocked, else a copy made by
    // T's copy constructor whose signals stay blocked.
    template <class T>
    QSharedPointer<Contact> snapshotOf(const T &source)
    {
        if (signalsBlocked())
            return QSharedPointer<Contact>();
        QSharedPointer<Contact> copy;
        new T(copy, source);
        copy->blockSignals(true);
        return copy;
    }
    // The snapshot that a change announces: none while nothing is connected to the
    // announcement, as nobody could see it.
    QSharedPointer<Contact> changeSnapshot();
    void announce(const QSharedPointer<Contact> &copy, const QString &property);

private:
    QWeakPointer<Contact> weakSelf;
    ContactLinks parents;
    QString name;
    bool internal = false;
    bool temporary = false;
    bool hidden = false;
};

#endif
