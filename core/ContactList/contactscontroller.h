/*
 * Declares the object that keeps the in-memory group and contact lists, answers lookups over them
 * and queues records of additions, changes and removals. Records are Event values held in nine
 * Pending buffers, one per kind of object and kind of change; each buffer has its own timer id and
 * is published through the matching signal as one list. Slots take in protocol events and change
 * notifications from watched objects. The listedGroups and listedContacts sets back the membership
 * tests, and a static QPointer holds the single instance.
 */
#ifndef HOLLET_CONTACTSCONTROLLER_H
#define HOLLET_CONTACTSCONTROLLER_H

// The one owner of the contact list in memory. It merges protocol contact and group events,
// watches every listed object and announces changes in batches, 1000 ms after the last
// change of a kind.

#include <QDateTime>
#include <QMetaType>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include "icontactscontroller.h"

#include "ContactList/contact.h"
#include "ContactList/contactitem.h"
#include "ContactList/group.h"
#include "Protocol/pcontactevent.h"
#include "Protocol/pmessageevent.h"
#include "Protocol/pstateevent.h"

class AbstractContactItem;
class ContactsLoader;
class EventProxy;
class MetaContact;

class ContactsController : public IContactsController
{
    Q_OBJECT
public:
    // One batched change: the object, its snapshot and the changed property (both empty
    // for an addition or a removal) and when it was recorded.
    template <class T>
    class Event
    {
    public:
        // The default argument also makes Event default-constructible, which Q_DECLARE_METATYPE
        // below requires. With copy and property left empty the record is bare, which is how an
        // addition or a removal is told from a change.
        explicit Event(const QSharedPointer<T> &object = QSharedPointer<T>())
            : object(object)
            , time(currentTime())
        {
        }
        // A change record: copy holds the snapshot passed in and property names what changed, so
        // isBare is false as soon as either of them is set.
        Event(const QSharedPointer<T> &object, const QSharedPointer<T> &copy,
              const QString &property)
            : object(object)
            , copy(copy)
            , property(property)
            , time(currentTime())
        {
        }

        // Both parts must be empty: a record with a snapshot but no property name is still a
        // change, not an addition or removal.
        bool isBare() const { return copy.isNull() && property.isEmpty(); }

        QSharedPointer<T> object;
        QSharedPointer<T> copy;
        QString property;
        // Set when the record is made, not when its batch is emitted, so every record in one batch
        // keeps its own moment.
        QDateTime time;
    };

    // Connects to the loader's change slots (when given) and to the hub's contact events.
    ContactsController(ContactsLoader *loader, EventProxy *hub, QObject *parent = nullptr);
    ~ContactsController() override;

    static ContactsController *getInstance();
    static bool hasInstance();
    static void deleteInstance();

    // IContactsController
    void addContact(const QSharedPointer<Contact> &contact, bool announce) override;
    void removeContact(const QSharedPointer<Contact> &contact) override;
    void addContactItem(const QSharedPointer<ContactItem> &item) override;
    void removeContactItem(const QSharedPointer<ContactItem> &item) override;
    void addGroup(const QSharedPointer<Group> &group) override;
    void removeGroup(const QSharedPointer<Group> &group) override;
    void renameGroup(const QSharedPointer<Group> &group) override;
    // The live lists are returned by reference, not copied; the loader builds its saved document
    // straight from them.
    QList<QSharedPointer<Group> > &getGroups() override { return groups; }
    const QList<QSharedPointer<Group> > &getGroups() const override { return groups; }
    QList<QSharedPointer<Contact> > &getContacts() override { return contacts; }
    const QList<QSharedPointer<Contact> > &getContacts() const override { return contacts; }
    QSharedPointer<Group> findGroupByName(const QString &name) override;
    bool containsGroupByName(const QString &name) override;
    QSharedPointer<Contact> findContactByName(const QString &name) const override;
    bool containsContactByName(const QString &name) const override;
    QSharedPointer<Contact> findContactByLogin(const QString &login) const override;
    bool containsContactByLogin(const QString &login) const override;
    QSharedPointer<ContactItem> findContactItemById(const QString &id,
                                                    ProtocolPlugin *plugin) const override;
    bool containsContactItemById(const QString &id, ProtocolPlugin *plugin) const override;
    QSharedPointer<ImContactItem> findImContactItemById(const QString &id) const override;
    bool containsImContactItemById(const QString &id) const override;
    QList<QSharedPointer<ImContactItem> >
    findContactItemByPlugin(QWeakPointer<ProtocolPlugin> plugin) override;
    QSharedPointer<ImContactItem> findImContactItemByLogin(const QString &login) const override;
    bool containsImContactItemByLogin(const QString &login) const override;
    QSharedPointer<RoomContactItem> findRoomContactItemByRoom(const QString &room) const override;
    bool containsRoomContactItemByRoom(const QString &room) const override;

    const QStringList &getBlackListGroups() const { return blackListGroups; }
    // Called by ContactsLoader::load with the groups and contacts it parsed, after they have been
    // migrated.
    void loadContacts(const QList<QSharedPointer<Group> > &groups,
                      const QList<QSharedPointer<Contact> > &contacts);
    QString getUniqueName(const QString &name);
    QSharedPointer<Contact> toSharePtr(Contact *contact);
    // Called by the loader when neither the list file nor its backup exists.
    void createDefaultContacts();
    QList<QSharedPointer<RoomContactItem> > getRooms();

public slots:
    void startTimer(int *timer);
    void stopTimer(int *timer);
    void onDownloadContactStart();
    void onDownloadContactStop();
    void onProtocolContact(ProtocolEvent::ContactEvent event);
    void onProtocolGroup(ProtocolEvent::ContactEvent event);
    void onProtocolMessage(ProtocolEvent::MessageEvent event);
    void onProtocolAccountState(ProtocolEvent::StateEvent event);
    // Each of these slot names has a Contact and an AbstractContactItem overload, so connecting by
    // member pointer needs qOverload to pick one.
    void onContactChanged(QSharedPointer<Contact> contact, QSharedPointer<Contact> copy,
                          QString property);
    void onContactChanged(QSharedPointer<AbstractContactItem> contact,
                          QSharedPointer<AbstractContactItem> copy, QString property);
    void onGroupChanged(QSharedPointer<Contact> contact, QSharedPointer<Contact> copy,
                        QString property);
    void onGroupChanged(QSharedPointer<AbstractContactItem> contact,
                        QSharedPointer<AbstractContactItem> copy, QString property);
    void onRemoveConversation(QString alias);

signals:
    void contactsAdded(QList<ContactsController::Event<Contact> > events);
    void contactsChanged(QList<ContactsController::Event<Contact> > events);
    void contactsRemoved(QList<ContactsController::Event<Contact> > events);
    void contactItemsAdded(QList<ContactsController::Event<ContactItem> > events);
    void contactItemsChanged(QList<ContactsController::Event<ContactItem> > events);
    void contactItemsRemoved(QList<ContactsController::Event<ContactItem> > events);
    void groupsAdded(QList<ContactsController::Event<Group> > events);
    void groupsChanged(QList<ContactsController::Event<Group> > events);
    void groupsRemoved(QList<ContactsController::Event<Group> > events);
    void _startTimer(int *timer);
    void _stopTimer(int *timer);

protected:
    // flush takes the firing timer id together with one Pending buffer and the signal that
    // publishes it, so a single timer event can be checked against all nine buffers.
    void timerEvent(QTimerEvent *event) override;

private:
    // The local time of the records: an import makes many in one millisecond, and turning
    // the clock into local time is dear, so it is done once a millisecond and thread.
    static QDateTime currentTime();

    template <class T>
    struct Pending
    {
        QList<Event<T> > events;
        // Zero stands for no timer running: QObject::startTimer never hands out zero as a valid
        // id.
        int flushTimerId = 0;
    };

    template <class T>
    static QList<Event<T> > copyAndClear(QList<Event<T> > &pending);
    template <class T>
    void restartTimer(Pending<T> &pending);
    template <class T>
    bool flush(int timerId, Pending<T> &pending,
               void (ContactsController::*signal)(QList<Event<T> >));

    // Three overloads, for plain contacts, meta contacts and groups, so the caller's static type
    // picks the handling.
    void handleContactChange(QSharedPointer<Contact> contact, QSharedPointer<Contact> copy,
                             QString property);
    void handleContactChange(QSharedPointer<MetaContact> contact,
                             QSharedPointer<MetaContact> copy, QString property);
    void handleContactChange(QSharedPointer<Group> group, QSharedPointer<Group> copy,
                             QString property);
    void watch(const QSharedPointer<Contact> &contact);
    void watchGroup(const QSharedPointer<Group> &group);
    void handOver(const QSharedPointer<Contact> &contact);
    bool isListed(const Contact *contact) const;
    bool isListedGroup(const Contact *group) const;
    template <class T>
    static bool isIn(const QList<QSharedPointer<T> > &list, QSet<const Contact *> &index,
                     const Contact *object);
    void queueAddedItems(const QSharedPointer<Contact> &contact);
    // The room item of that room on that account, first in list order.
    QSharedPointer<RoomContactItem> findRoom(const QString &room,
                                             const QSharedPointer<ProtocolPlugin> &account) const;
    void removeRoomContact(const QSharedPointer<RoomContactItem> &room);

    // Turns null by itself once the proxy is destroyed, so it never points at a dead object.
    QPointer<EventProxy> hub;
    QTimer downloadContactTimer;
    QList<QSharedPointer<Group> > groups;
    QList<QSharedPointer<Contact> > contacts;
    // The objects of each list, for the membership test of every addition and removal.
    mutable QSet<const Contact *> listedGroups;
    // Mutable because the const isListed and isListedGroup pass these sets to isIn, which takes
    // them by non-const reference.
    mutable QSet<const Contact *> listedContacts;
    QStringList blackListGroups;
    Pending<Contact> pendingContactsAdded;
    Pending<Contact> pendingContactsChanged;
    Pending<Contact> pendingContactsRemoved;
    Pending<ContactItem> pendingContactItemsAdded;
    Pending<ContactItem> pendingContactItemsChanged;
    Pending<ContactItem> pendingContactItemsRemoved;
    Pending<Group> pendingGroupsAdded;
    Pending<Group> pendingGroupsChanged;
    Pending<Group> pendingGroupsRemoved;

    // A QPointer resets to null when the controller is destroyed, so a deleted controller cannot
    // be reached through it.
    static QPointer<ContactsController> instance;
};

// Lets the three Event types be stored in a QVariant; queued connections carrying them also need
// them registered at run time.
Q_DECLARE_METATYPE(ContactsController::Event<Contact>)
Q_DECLARE_METATYPE(ContactsController::Event<ContactItem>)
Q_DECLARE_METATYPE(ContactsController::Event<Group>)

#endif
