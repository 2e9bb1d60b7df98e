/*
 * The interface covers the contact list's groups, its contacts and their items. Each lookup comes
 * in a find form that returns a shared pointer and a contains form that returns a bool for the
 * same key. Items are looked up by id, by login or by room, and an item lookup by id can be
 * limited to one protocol plugin. Because plugin libraries are built against this order of virtual
 * functions, inserting, removing or reordering any of them changes the slots those libraries call.
 */
#ifndef HOLLET_ICONTACTSCONTROLLER_H
#define HOLLET_ICONTACTSCONTROLLER_H

// What plugins may call on the contact list controller; it has one implementer. The order
// of the operations is the one the plugin libraries are built against.

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QWeakPointer>

class Contact;
class ContactItem;
class Group;
class ImContactItem;
class ProtocolPlugin;
class RoomContactItem;

class IContactsController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // A virtual destructor lets code that holds only this base type destroy the implementer.
    ~IContactsController() override = default;

    virtual void addContact(const QSharedPointer<Contact> &contact, bool announce) = 0;
    virtual void removeContact(const QSharedPointer<Contact> &contact) = 0;
    virtual void addContactItem(const QSharedPointer<ContactItem> &item) = 0;
    virtual void removeContactItem(const QSharedPointer<ContactItem> &item) = 0;
    virtual void addGroup(const QSharedPointer<Group> &group) = 0;
    virtual void removeGroup(const QSharedPointer<Group> &group) = 0;
    virtual void renameGroup(const QSharedPointer<Group> &group) = 0;
    // The non-const getters return references to the controller's own lists, so the caller edits
    // those lists directly and receives no copy.
    virtual QList<QSharedPointer<Group> > &getGroups() = 0;
    virtual const QList<QSharedPointer<Group> > &getGroups() const = 0;
    virtual QList<QSharedPointer<Contact> > &getContacts() = 0;
    virtual const QList<QSharedPointer<Contact> > &getContacts() const = 0;
    virtual QSharedPointer<Group> findGroupByName(const QString &name) = 0;
    virtual bool containsGroupByName(const QString &name) = 0;
    virtual QSharedPointer<Contact> findContactByName(const QString &name) const = 0;
    virtual bool containsContactByName(const QString &name) const = 0;
    virtual QSharedPointer<Contact> findContactByLogin(const QString &login) const = 0;
    virtual bool containsContactByLogin(const QString &login) const = 0;
    // The raw plugin pointer narrows the id lookup to one protocol account.
    virtual QSharedPointer<ContactItem> findContactItemById(const QString &id,
                                                            ProtocolPlugin *plugin) const = 0;
    virtual bool containsContactItemById(const QString &id, ProtocolPlugin *plugin) const = 0;
    virtual QSharedPointer<ImContactItem> findImContactItemById(const QString &id) const = 0;
    virtual bool containsImContactItemById(const QString &id) const = 0;
    // The plugin is passed as a weak pointer, and the result is a list of all matching items, not
    // a single one.
    virtual QList<QSharedPointer<ImContactItem> >
    findContactItemByPlugin(QWeakPointer<ProtocolPlugin> plugin) = 0;
    virtual QSharedPointer<ImContactItem> findImContactItemByLogin(const QString &login) const = 0;
    virtual bool containsImContactItemByLogin(const QString &login) const = 0;
    // Room items are found by room name, the same way other items are found by id or login.
    virtual QSharedPointer<RoomContactItem> findRoomContactItemByRoom(const QString &room) const = 0;
    virtual bool containsRoomContactItemByRoom(const QString &room) const = 0;
};

#endif
