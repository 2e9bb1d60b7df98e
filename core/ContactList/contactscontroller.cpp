/*
 * Keeps the process-wide lists of contacts and groups and turns changes to them into batched
 * announcements. Additions, changes and removals of contacts, their items and groups go into nine
 * pending batches. Each batch has its own timer, restarted on every event; when it fires, the
 * batch is deduplicated and emitted as one list signal, which the loader takes as a major or minor
 * change. Contact and group change signals, hub protocol events and direct edits all feed these
 * batches. Timers are started and killed only on the GUI thread; other threads go through queued
 * self-connections.
 */
#include "contactscontroller.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>
#include <QTimerEvent>

#include <logline.h>

#include "ContactList/contactsloader.h"
#include "ContactList/imcontactitem.h"
#include "ContactList/metacontact.h"
#include "ContactList/roomcontactitem.h"
#include "ContactList/roomsinglecontact.h"
#include "ContactList/singlecontact.h"
#include "Plugin/accountsloader.h"
#include "Plugin/accountsvalidator.h"
#include "Plugin/protocolplugin.h"
#include "eventproxy.h"
#include "eventproxyfactory.h"
#include "productinfo.h"

namespace {

// Milliseconds a batch waits after its latest event. `restartTimer` pushes the flush back on each
// event, so a burst is emitted once, this long after it ends.
const int flushDelay = 1000;
// Milliseconds from a download-start notice to the finished notice. Contacts arriving meanwhile
// cut the remaining wait to `downloadContactInterval` after the latest one.
const int downloadStartInterval = 5000;
const int downloadContactInterval = 1000;

// Also false when no application object exists, and then timer calls always take the queued path.
bool isGuiThread()
{
    return QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

// A `QPointer`, so it turns null when the controller is destroyed, and `getInstance` then builds a
// new one.
QPointer<ContactsController> ContactsController::instance;

ContactsController::ContactsController(ContactsLoader *loader, EventProxy *hub, QObject *parent)
    : IContactsController(parent)
    , hub(hub)
{
    // Registered so the batch signals can carry these lists through queued connections.
    qRegisterMetaType<QList<Event<Contact> > >();
    qRegisterMetaType<QList<Event<ContactItem> > >();
    qRegisterMetaType<QList<Event<Group> > >();

    blackListGroups << tr("Velmoras") << tr("Grupa tymczasowa") << tr("Pozostali");

    // These queued self-connections run `startTimer` and `stopTimer` again in the controller's own
    // thread when they are called from another thread.
    connect(this, &ContactsController::_startTimer, this, &ContactsController::startTimer,
            Qt::QueuedConnection);
    connect(this, &ContactsController::_stopTimer, this, &ContactsController::stopTimer,
            Qt::QueuedConnection);

    // Contact and item changes count as minor changes for the loader. Additions, removals and
    // every group signal, `groupsChanged` included, count as major ones.
    if (loader) {
        connect(this, &ContactsController::contactsAdded, loader, &ContactsLoader::majorChanges);
        connect(this, &ContactsController::contactsChanged, loader, &ContactsLoader::minorChanges);
        connect(this, &ContactsController::contactsRemoved, loader, &ContactsLoader::majorChanges);
        connect(this, &ContactsController::contactItemsAdded, loader,
                &ContactsLoader::majorChanges);
        connect(this, &ContactsController::contactItemsChanged, loader,
                &ContactsLoader::minorChanges);
        connect(this, &ContactsController::contactItemsRemoved, loader,
                &ContactsLoader::majorChanges);
        connect(this, &ContactsController::groupsAdded, loader, &ContactsLoader::majorChanges);
        connect(this, &ContactsController::groupsChanged, loader, &ContactsLoader::majorChanges);
        connect(this, &ContactsController::groupsRemoved, loader, &ContactsLoader::majorChanges);
    }

    if (hub) {
        connect(hub, &EventProxy::protocolContact, this, &ContactsController::onProtocolContact);
        connect(hub, &EventProxy::protocolMessage, this, &ContactsController::onProtocolMessage);
        connect(hub, &EventProxy::protocolAccountState, this,
                &ContactsController::onProtocolAccountState);
        connect(hub, &EventProxy::removeConversation, this,
                &ContactsController::onRemoveConversation);
        connect(hub, &EventProxy::protocolGroup, this, &ContactsController::onProtocolGroup);
        connect(hub, &EventProxy::protocolDownloadContactStart, this,
                &ContactsController::onDownloadContactStart, Qt::QueuedConnection);
        // `QTimer` repeats by default. The stop slot connected below ends each run after its first
        // timeout.
        connect(&downloadContactTimer, &QTimer::timeout, hub,
                &EventProxy::onProtocolDownloadContactFinished, Qt::QueuedConnection);
    }
    connect(&downloadContactTimer, &QTimer::timeout, this,
            &ContactsController::onDownloadContactStop, Qt::QueuedConnection);
}

ContactsController::~ContactsController() = default;

ContactsController *ContactsController::getInstance()
{
    // Kept apart from `instance` so the exit routine is added only once, even if the controller is
    // deleted and built again.
    static bool exitHook = false;
    if (!instance) {
        // Registered before the loader's hook, so at exit the loader goes (and saves) first.
        if (!exitHook) {
            qAddPostRoutine(&ContactsController::deleteInstance);
            exitHook = true;
        }
        instance = new ContactsController(ContactsLoader::getInstance(),
                                          EventProxyFactory::getInstance());
    }
    return instance;
}

bool ContactsController::hasInstance()
{
    return !instance.isNull();
}

void ContactsController::deleteInstance()
{
    // After the controller is gone the `QPointer` yields null and deleting null does nothing, so a
    // second call has no effect.
    delete instance.data();
}

// Batching

QDateTime ContactsController::currentTime()
{
    // Each thread keeps the local time of the last millisecond it asked for. Calls within that
    // same millisecond return the cached value without converting again.
    thread_local qint64 cachedMilliseconds = -1;
    thread_local QDateTime cached;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now != cachedMilliseconds) {
        cachedMilliseconds = now;
        cached = QDateTime::fromMSecsSinceEpoch(now, Qt::LocalTime);
    }
    return cached;
}

// The pointer names a batch's `flushTimerId`, a member of this controller, so it still exists when
// a queued replay runs.
void ContactsController::startTimer(int *timer)
{
    if (!isGuiThread()) {
        emit _startTimer(timer);
        return;
    }
    // A timer still running under this field would otherwise fire unclaimed for ever.
    if (*timer)
        killTimer(*timer);
    *timer = QObject::startTimer(flushDelay);
}

void ContactsController::stopTimer(int *timer)
{
    // Zero marks a batch with no timer, so idle batches return here without queuing a call from
    // another thread.
    if (*timer == 0)
        return;
    if (!isGuiThread()) {
        emit _stopTimer(timer);
        return;
    }
    killTimer(*timer);
    *timer = 0;
}

// Stopping and starting again moves the flush to `flushDelay` after the latest event, and an empty
// batch is left with no timer. From another thread both requests are queued and run in that order.
template <class T>
void ContactsController::restartTimer(Pending<T> &pending)
{
    stopTimer(&pending.flushTimerId);
    if (!pending.events.isEmpty())
        startTimer(&pending.flushTimerId);
}

// Example: for contact A the records bare, change(s1, "name"), bare keep only the first. For B the
// records change(s1, "name"), change(s1, "name"), change(s2, "name") keep the first and third. A
// bare record after any record of its object is dropped, and so is any record after a bare one.
template <class T>
QList<ContactsController::Event<T> > ContactsController::copyAndClear(QList<Event<T> > &pending)
{
    // What the batch already holds per object: a bare record swallows every other record of
    // that object, and change records are told apart by snapshot and property.
    struct Seen
    {
        bool bare = false;
        QSet<QPair<const T *, QString> > changes;
    };
    QHash<const T *, Seen> seen;
    QList<Event<T> > batch;
    for (const Event<T> &event : qAsConst(pending)) {
        const T *object = event.object.data();
        const QString property = event.property.isEmpty() ? QString() : event.property;
        const QPair<const T *, QString> change(event.copy.data(), property);
        auto found = seen.find(object);
        if (found != seen.end()
            && (found->bare || event.isBare() || found->changes.contains(change)))
            continue;
        Seen &entry = seen[object];
        if (event.isBare())
            entry.bare = true;
        else
            entry.changes.insert(change);
        batch.append(event);
    }
    pending.clear();
    return batch;
}

// Returns whether the timer id belongs to this batch, so `timerEvent` stops at the batch that
// claims it. The timer is killed before emitting, so one restart yields one emission.
template <class T>
bool ContactsController::flush(int timerId, Pending<T> &pending,
                               void (ContactsController::*signal)(QList<Event<T> >))
{
    if (pending.flushTimerId != timerId)
        return false;
    stopTimer(&pending.flushTimerId);
    if (pending.events.isEmpty())
        return true;
    const QList<Event<T> > batch = copyAndClear(pending.events);
    // The removal batch is recognised by its address, only to log its emission.
    if (static_cast<const void *>(&pending) == &pendingContactItemsRemoved)
        LOG_DEBUG() << "EMIT contactItemsRemoved";
    emit(this->*signal)(batch);
    return true;
}

// Each batch owns a distinct timer id, and an id that no batch claims is ignored.
void ContactsController::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    flush(id, pendingContactsAdded, &ContactsController::contactsAdded)
        || flush(id, pendingContactsChanged, &ContactsController::contactsChanged)
        || flush(id, pendingContactsRemoved, &ContactsController::contactsRemoved)
        || flush(id, pendingContactItemsAdded, &ContactsController::contactItemsAdded)
        || flush(id, pendingContactItemsChanged, &ContactsController::contactItemsChanged)
        || flush(id, pendingContactItemsRemoved, &ContactsController::contactItemsRemoved)
        || flush(id, pendingGroupsAdded, &ContactsController::groupsAdded)
        || flush(id, pendingGroupsChanged, &ContactsController::groupsChanged)
        || flush(id, pendingGroupsRemoved, &ContactsController::groupsRemoved);
}

// Editing

template <class T>
bool ContactsController::isIn(const QList<QSharedPointer<T> > &list, QSet<const Contact *> &index,
                              const Contact *object)
{
    // The lists can also be changed through getContacts() and getGroups(): an index whose
    // size no longer matches its list is built again.
    if (index.size() != list.size()) {
        // Example: after `loadContacts` appends 3 contacts to an empty list, the empty set no
        // longer matches size 3 and is rebuilt here.
        index.clear();
        for (const QSharedPointer<T> &entry : list)
            index.insert(entry.data());
    }
    return index.contains(object);
}

bool ContactsController::isListed(const Contact *contact) const
{
    return isIn(contacts, listedContacts, contact);
}

bool ContactsController::isListedGroup(const Contact *group) const
{
    return isIn(groups, listedGroups, group);
}

void ContactsController::watch(const QSharedPointer<Contact> &contact)
{
    // Both change signals are queued, so the handlers run in the controller's thread after the
    // emitting call has returned.
    connect(contact.data(),
            qOverload<QSharedPointer<Contact>, QSharedPointer<Contact>, QString>(&Contact::changed),
            this,
            qOverload<QSharedPointer<Contact>, QSharedPointer<Contact>, QString>(
                &ContactsController::onContactChanged),
            Qt::QueuedConnection);
    connect(contact.data(),
            qOverload<QSharedPointer<AbstractContactItem>, QSharedPointer<AbstractContactItem>,
                      QString>(&Contact::changed),
            this,
            qOverload<QSharedPointer<AbstractContactItem>, QSharedPointer<AbstractContactItem>,
                      QString>(&ContactsController::onContactChanged),
            Qt::QueuedConnection);
}

void ContactsController::watchGroup(const QSharedPointer<Group> &group)
{
    connect(group.data(),
            qOverload<QSharedPointer<Contact>, QSharedPointer<Contact>, QString>(&Contact::changed),
            this,
            qOverload<QSharedPointer<Contact>, QSharedPointer<Contact>, QString>(
                &ContactsController::onGroupChanged),
            Qt::QueuedConnection);
    connect(group.data(),
            qOverload<QSharedPointer<AbstractContactItem>, QSharedPointer<AbstractContactItem>,
                      QString>(&Contact::changed),
            this,
            qOverload<QSharedPointer<AbstractContactItem>, QSharedPointer<AbstractContactItem>,
                      QString>(&ContactsController::onGroupChanged),
            Qt::QueuedConnection);
}

void ContactsController::handOver(const QSharedPointer<Contact> &contact)
{
    // Only meta contacts hand their protocol items to the accounts' plugins here. Items whose
    // plugin is gone are skipped.
    if (!contact->inherits("MetaContact"))
        return;
    const QList<QSharedPointer<ProtocolContactItem> > items =
        contact.staticCast<MetaContact>()->getItems<ProtocolContactItem>();
    for (const QSharedPointer<ProtocolContactItem> &item : items) {
        if (const QSharedPointer<ProtocolPlugin> plugin = item->getPlugin())
            plugin->addContactItem(item, true);
    }
}

void ContactsController::queueAddedItems(const QSharedPointer<Contact> &contact)
{
    // Groups and other kinds of contact queue no items. The caller restarts the item batch's
    // timer.
    if (contact->inherits("MetaContact")) {
        for (const QSharedPointer<ContactItem> &item : contact.staticCast<MetaContact>()->getItems())
            pendingContactItemsAdded.events.append(Event<ContactItem>(item));
    } else if (contact->inherits("SingleContact")) {
        if (const QSharedPointer<ContactItem> item = contact.staticCast<SingleContact>()->getItem())
            pendingContactItemsAdded.events.append(Event<ContactItem>(item));
    }
}

void ContactsController::addGroup(const QSharedPointer<Group> &group)
{
    LOG_DEBUG() << "Dodaje grupe";
    // A group already listed is neither added nor announced again, but its batch timer is still
    // restarted.
    if (!isListedGroup(group.data())) {
        watchGroup(group);
        groups.append(group);
        listedGroups.insert(group.data());
        pendingGroupsAdded.events.append(Event<Group>(group));
    }
    restartTimer(pendingGroupsAdded);
}

void ContactsController::removeGroup(const QSharedPointer<Group> &listed)
{
    const QSharedPointer<Group> group = listed; // may refer into the list it leaves
    if (isListedGroup(group.data())) {
        // Drops both change connections made by `watchGroup`, so later group changes no longer
        // reach the controller.
        disconnect(group.data(), nullptr, this, nullptr);
        groups.removeAll(group);
        listedGroups.remove(group.data());
        pendingGroupsRemoved.events.append(Event<Group>(group));
    }
    restartTimer(pendingGroupsRemoved);
}

void ContactsController::renameGroup(const QSharedPointer<Group> &group)
{
    if (isListedGroup(group.data()))
        pendingGroupsChanged.events.append(Event<Group>(group));
    restartTimer(pendingGroupsChanged);
}

void ContactsController::addContact(const QSharedPointer<Contact> &contact, bool announce)
{
    // With `announce` false the contact is listed, watched and handed over, but it queues no added
    // records, as for the default rooms.
    LOG_DEBUG() << "addContact:" << contact->getName();
    if (!isListed(contact.data())) {
        watch(contact);
        contacts.append(contact);
        listedContacts.insert(contact.data());
        if (announce)
            pendingContactsAdded.events.append(Event<Contact>(contact));
        handOver(contact);
        if (announce)
            queueAddedItems(contact);
    }
    restartTimer(pendingContactsAdded);
    restartTimer(pendingContactItemsAdded);
}

void ContactsController::removeContact(const QSharedPointer<Contact> &listed)
{
    const QSharedPointer<Contact> contact = listed; // may refer into the list it leaves
    LOG_DEBUG() << "ContactsController::removeContact:" << contact->getName();
    // Only a listed contact is removed; for an unknown one the two timers are just restarted.
    if (isListed(contact.data())) {
        disconnect(contact.data(), nullptr, this, nullptr);
        contacts.removeAll(contact);
        listedContacts.remove(contact.data());
        pendingContactsRemoved.events.append(Event<Contact>(contact));
        // A meta contact's protocol items leave their plugins, and every item is queued as removed
        // before its parents are cleared. A single contact's item is only queued.
        if (contact->inherits("MetaContact")) {
            const QSharedPointer<MetaContact> meta = contact.staticCast<MetaContact>();
            for (const QSharedPointer<ProtocolContactItem> &item :
                 meta->getItems<ProtocolContactItem>()) {
                if (const QSharedPointer<ProtocolPlugin> plugin = item->getPlugin())
                    plugin->removeContactItem(item);
            }
            for (const QSharedPointer<ContactItem> &item : meta->getItems())
                pendingContactItemsRemoved.events.append(Event<ContactItem>(item));
            meta->clearParents();
        } else if (contact->inherits("SingleContact")) {
            if (const QSharedPointer<ContactItem> item =
                    contact.staticCast<SingleContact>()->getItem())
                pendingContactItemsRemoved.events.append(Event<ContactItem>(item));
        }
    }
    restartTimer(pendingContactsRemoved);
    restartTimer(pendingContactItemsRemoved);
}

void ContactsController::addContactItem(const QSharedPointer<ContactItem> &item)
{
    // Only `ImContactItem` items whose plugin still exists are passed on; other items are ignored.
    const QSharedPointer<ImContactItem> im = item.dynamicCast<ImContactItem>();
    if (!im)
        return;
    if (const QSharedPointer<ProtocolPlugin> plugin = im->getPlugin())
        plugin->addContactItem(im, true);
}

void ContactsController::removeContactItem(const QSharedPointer<ContactItem> &item)
{
    LOG_DEBUG() << "EditController::removeContact (Item):" << item->getId();
    const QSharedPointer<ImContactItem> im = item.dynamicCast<ImContactItem>();
    if (!im)
        return;
    if (const QSharedPointer<ProtocolPlugin> plugin = im->getPlugin())
        plugin->removeContactItem(im);
}

void ContactsController::loadContacts(const QList<QSharedPointer<Group> > &newGroups,
                                      const QList<QSharedPointer<Contact> > &newContacts)
{
    // Appended with no checks or announcements. The index sets are left alone, and `isIn` rebuilds
    // them once their sizes differ from the lists.
    groups.append(newGroups);
    contacts.append(newContacts);
    for (const QSharedPointer<Group> &group : newGroups)
        watchGroup(group);
    for (const QSharedPointer<Contact> &contact : newContacts) {
        watch(contact);
        handOver(contact);
    }
}

QString ContactsController::getUniqueName(const QString &name)
{
    // Example: for "Team" with "Team(2)" taken, the first pass raises `n` to 3 and the second
    // returns "Team(3)". Every clash raises `n`, and past 1000 the name comes back unchanged.
    int n = 2;
    for (;;) {
        const QString candidate = name + QLatin1Char('(') + QString::number(n) + QLatin1Char(')');
        bool taken = false;
        const QList<QSharedPointer<Contact> > list = contacts;
        for (const QSharedPointer<Contact> &contact : list) {
            if (contact->getName() != candidate)
                continue;
            if (++n > 1000)
                return name;
            taken = true;
        }
        if (!taken)
            return candidate;
    }
}

QSharedPointer<Contact> ContactsController::toSharePtr(Contact *contact)
{
    // Linear search by address; an object that is not listed gives a null pointer.
    for (const QSharedPointer<Contact> &entry : qAsConst(contacts)) {
        if (entry.data() == contact)
            return entry;
    }
    return QSharedPointer<Contact>();
}

// Change propagation

void ContactsController::onContactChanged(QSharedPointer<Contact> contact,
                                          QSharedPointer<Contact> copy, QString property)
{
    LOG_DEBUG() << "Contact" << contact->getName() << "has been changed (property" << property
                << ")";
    // A change of "show" is treated as a new addition of the contact and its items. It is not
    // checked against the list and skips the change handling below.
    if (property == QLatin1String("show")) {
        LOG_DEBUG() << "addContact:" << contact->getName();
        pendingContactsAdded.events.append(Event<Contact>(contact));
        queueAddedItems(contact);
        restartTimer(pendingContactsAdded);
        restartTimer(pendingContactItemsAdded);
        return;
    }
    // Only listed contacts get their item differences handled and a change record queued.
    if (isListed(contact.data())) {
        handleContactChange(contact, copy, property);
        pendingContactsChanged.events.append(Event<Contact>(contact, copy, property));
    }
    // A rename reaches each item as "parentname", with the item as its own snapshot. The item
    // overload then reports "parentname" back to this contact with a null snapshot. That queues
    // one more contact change but does not recurse, since only "name" relays.
    if (property == QLatin1String("name")) {
        const QString parentName = QStringLiteral("parentname");
        if (contact->inherits("MetaContact")) {
            const QList<QSharedPointer<ContactItem> > items =
                contact.staticCast<MetaContact>()->getItems();
            for (const QSharedPointer<ContactItem> &item : items)
                onContactChanged(item.staticCast<AbstractContactItem>(), item, parentName);
        } else if (contact->inherits("SingleContact")) {
            if (const QSharedPointer<ContactItem> item =
                    contact.staticCast<SingleContact>()->getItem())
                onContactChanged(item.staticCast<AbstractContactItem>(), item, parentName);
        }
    }
    restartTimer(pendingContactsChanged);
    restartTimer(pendingContactItemsRemoved);
    LOG_DEBUG() << "onContactChanged end";
}

void ContactsController::onContactChanged(QSharedPointer<AbstractContactItem> contact,
                                          QSharedPointer<AbstractContactItem> copy,
                                          QString property)
{
    const QSharedPointer<ContactItem> item = contact.dynamicCast<ContactItem>();
    // Items that are not `ContactItem` are ignored.
    if (!item)
        return;
    const QSharedPointer<ContactItem> snapshot = copy.dynamicCast<ContactItem>();
    const QSharedPointer<Contact> owner = item->getContact();
    if (owner)
        LOG_DEBUG() << "Contact item in" << owner->getName() << "has been changed (property"
                    << property << ")";
    // A change of owner is recorded as an item addition when the item now has an owner, and as a
    // removal when it has none.
    if (property == QLatin1String("contact")) {
        Pending<ContactItem> &pending = owner ? pendingContactItemsAdded : pendingContactItemsRemoved;
        pending.events.append(Event<ContactItem>(item));
    } else if (owner && isListed(owner.data())) {
        pendingContactItemsChanged.events.append(Event<ContactItem>(item, snapshot, property));
    }
    restartTimer(pendingContactItemsAdded);
    restartTimer(pendingContactItemsChanged);
    restartTimer(pendingContactItemsRemoved);
    // Every item change is also reported on its owner with no snapshot. Example: a "state" change
    // of an item in a listed contact queues an item change, then a contact change, both for
    // "state".
    if (owner)
        onContactChanged(owner, QSharedPointer<Contact>(), property);
    LOG_DEBUG() << "on contact changed end";
}

void ContactsController::onGroupChanged(QSharedPointer<Contact> contact,
                                        QSharedPointer<Contact> copy, QString property)
{
    // The static cast to `Group` relies on this slot being connected only by `watchGroup`.
    if (isListedGroup(contact.data())) {
        pendingGroupsChanged.events.append(
            Event<Group>(contact.staticCast<Group>(), copy.dynamicCast<Group>(), property));
    }
    restartTimer(pendingGroupsChanged);
}

void ContactsController::onGroupChanged(QSharedPointer<AbstractContactItem> contact,
                                        QSharedPointer<AbstractContactItem> copy,
                                        QString property)
{
    // A group has no items, so it never relays an item change.
    Q_UNUSED(contact)
    Q_UNUSED(copy)
    Q_UNUSED(property)
}

void ContactsController::handleContactChange(QSharedPointer<Contact> contact,
                                             QSharedPointer<Contact> copy, QString property)
{
    // `Group` is tested first, and contacts of any other kind need no handling.
    if (contact->inherits("Group"))
        handleContactChange(contact.staticCast<Group>(), copy.dynamicCast<Group>(), property);
    else if (contact->inherits("MetaContact"))
        handleContactChange(contact.staticCast<MetaContact>(), copy.dynamicCast<MetaContact>(),
                            property);
}

void ContactsController::handleContactChange(QSharedPointer<MetaContact> contact,
                                             QSharedPointer<MetaContact> copy, QString property)
{
    if (property != QLatin1String("items"))
        return;
    // Example: snapshot [a, b] and current [b, c] leave `added` [c] and `removed` [a]. With no
    // snapshot, every current item counts as added and is handed to its plugin again.
    QList<QSharedPointer<ContactItem> > added = contact->getItems();
    QList<QSharedPointer<ContactItem> > removed;
    if (copy)
        removed = copy->getItems();
    for (const QSharedPointer<ContactItem> &item : contact->getItems()) {
        if (removed.contains(item)) {
            added.removeAll(item);
            removed.removeAll(item);
        }
    }
    // Items of accounts that are not loaded have nobody to be handed to.
    for (const QSharedPointer<ContactItem> &item : qAsConst(added)) {
        const QSharedPointer<ProtocolContactItem> protocolItem =
            item.dynamicCast<ProtocolContactItem>();
        if (protocolItem && protocolItem->getPlugin())
            protocolItem->getPlugin()->addContactItem(protocolItem, true);
    }
    for (const QSharedPointer<ContactItem> &item : qAsConst(removed)) {
        const QSharedPointer<ProtocolContactItem> protocolItem =
            item.dynamicCast<ProtocolContactItem>();
        if (protocolItem && protocolItem->getPlugin())
            protocolItem->getPlugin()->removeContactItem(protocolItem);
    }
}

void ContactsController::handleContactChange(QSharedPointer<Group> group,
                                             QSharedPointer<Group> copy, QString property)
{
    Q_UNUSED(group)
    Q_UNUSED(copy)
    Q_UNUSED(property)
}

// Protocol events

void ContactsController::onProtocolContact(ProtocolEvent::ContactEvent event)
{
    const QSharedPointer<Contact> contact = event.getContact();
    if (!contact) {
        LOG_WARNING() << "!!! contact event without a contact";
        return;
    }
    const QSharedPointer<ImContactItem> sender = event.getSender();
    const QSharedPointer<ProtocolPlugin> account = sender ? sender->getPlugin()
                                                          : QSharedPointer<ProtocolPlugin>();
    // While a download is running, each contact from an account whose protocol is "gg" restarts
    // the timer at `downloadContactInterval`. The finished notice then waits until contacts stop
    // arriving for that long.
    if (account && account->getProtocol() == QLatin1String("gg")
        && downloadContactTimer.isActive()) {
        LOG_DEBUG() << "downloadContactTimer increment";
        downloadContactTimer.stop();
        downloadContactTimer.start(downloadContactInterval);
    }
    LOG_DEBUG() << "ContactsController::onProtocolContact:" << contact->getName();

    // Hidden, temporary and internal contacts keep their names. Any other contact whose name
    // matches a visible, non-internal listed one is renamed through `getUniqueName`. Each later
    // comparison uses the name as already changed.
    if (!contact->isHidden() && !contact->isTemporary() && !contact->isInternal()) {
        const QList<QSharedPointer<Contact> > list = contacts;
        for (const QSharedPointer<Contact> &listed : list) {
            if (listed != contact && !listed->isHidden() && !listed->isInternal()
                && listed->getName() == contact->getName())
                contact->setName(getUniqueName(contact->getName()));
        }
    }
    // The addition is announced even when the contact is already listed, in which case only the
    // timers restart.
    addContact(contact, true);
}

void ContactsController::onProtocolGroup(ProtocolEvent::ContactEvent event)
{
    const QSharedPointer<Contact> contact = event.getContact();
    if (!contact || !contact->inherits("Group"))
        return;
    const QSharedPointer<Group> group = contact.dynamicCast<Group>();
    LOG_DEBUG() << "ContactsController::onProtocolGroup:" << group->getName();
    QString refusal;
    // A name the validator rejects leaves the group unlisted, with only a debug log.
    if (AccountsValidator::validateGroupName(true, refusal, group->getName(), *this))
        addGroup(group);
    else
        LOG_DEBUG() << "Pobrana grupa juz istnieje na liscie (" << group->getName() << ").";
}

void ContactsController::onProtocolMessage(ProtocolEvent::MessageEvent event)
{
    // Only the end of a conference conversation removes anything.
    if (!event.isConference() || !event.isEndConversation())
        return;
    // Rooms of the same name on other accounts are other rooms.
    removeRoomContact(findRoom(event.getAlias(), event.getSource().toStrongRef()));
}

void ContactsController::onRemoveConversation(QString alias)
{
    removeRoomContact(findRoomContactItemByRoom(alias));
}

void ContactsController::removeRoomContact(const QSharedPointer<RoomContactItem> &room)
{
    if (!room)
        return;
    // A room with no owning contact is left as it is.
    if (const QSharedPointer<Contact> owner = room->getContact())
        removeContact(owner);
}

void ContactsController::onProtocolAccountState(ProtocolEvent::StateEvent event)
{
    // Only a switch to offline is handled: every item of that account loses its description and
    // shows offline.
    if (event.getNewState() != Protocol::StateOffline)
        return;
    const QList<QSharedPointer<ImContactItem> > items = findContactItemByPlugin(event.getSource());
    for (const QSharedPointer<ImContactItem> &item : items) {
        item->setDescription(QString());
        item->setState(Protocol::StateOffline);
    }
}

void ContactsController::onDownloadContactStart()
{
    LOG_DEBUG() << "startDownloadContactTimer()";
    // A running timer is not restarted, so repeated start notices do not push back the first wait.
    if (!downloadContactTimer.isActive())
        downloadContactTimer.start(downloadStartInterval);
}

void ContactsController::onDownloadContactStop()
{
    LOG_DEBUG() << "onDownloadContactStop() Stop timer.";
    if (downloadContactTimer.isActive())
        downloadContactTimer.stop();
}

// Default list

void ContactsController::createDefaultContacts()
{
    LOG_DEBUG() << "create default list";
    // The first account whose protocol equals `ProductInfo::ircProtocol()` gets the rooms; without
    // one the rooms have no plugin.
    QSharedPointer<ProtocolPlugin> account;
    const QList<QSharedPointer<ProtocolPlugin> > accounts =
        AccountsLoader::getInstance()->getProtocolAccounts(true);
    for (const QSharedPointer<ProtocolPlugin> &candidate : accounts) {
        if (candidate && candidate->getProtocol() == ProductInfo::ircProtocol()) {
            account = candidate;
            break;
        }
    }
    if (!account)
        LOG_WARNING() << "!!! no" << ProductInfo::ircProtocol()
                      << "account; the default rooms are made without one";

    const QStringList rooms = {QStringLiteral("#velmora"), QStringLiteral("#nowi_użytkownicy")};
    for (const QString &name : rooms) {
        // The pointer returned by `new` is dropped. The item is reached through `itemSelf`, which
        // the constructor fills as `ContactItem`'s constructors do.
        QSharedPointer<ContactItem> itemSelf;
        new RoomContactItem(itemSelf);
        // Both objects are moved to the application's thread, whichever thread builds them.
        itemSelf->moveToThread(QCoreApplication::instance()->thread());
        const QSharedPointer<RoomContactItem> item = itemSelf.staticCast<RoomContactItem>();
        // Signals stay blocked during set-up, so the setters announce no changes. Both objects are
        // unblocked only after the item has its contact.
        item->blockSignals(true);
        item->setName(name);
        item->setRoom(name);
        if (account)
            item->setPlugin(account);

        QSharedPointer<Contact> contact;
        new RoomSingleContact(contact);
        contact->moveToThread(QCoreApplication::instance()->thread());
        contact->blockSignals(true);
        contact->setName(name);
        contact.staticCast<RoomSingleContact>()->setItem(itemSelf);
        contact->blockSignals(false);
        item->blockSignals(false);
        // Listed, watched and handed to the plugin, but not announced to the loader.
        addContact(contact, false);
    }
}

QList<QSharedPointer<RoomContactItem> > ContactsController::getRooms()
{
    QList<QSharedPointer<RoomContactItem> > rooms;
    const QList<QSharedPointer<Contact> > list = contacts;
    // A contact of this kind whose item is not a `RoomContactItem` adds a null entry.
    for (const QSharedPointer<Contact> &contact : list) {
        if (contact->inherits("RoomSingleContact"))
            rooms.append(
                contact.staticCast<RoomSingleContact>()->getItem().dynamicCast<RoomContactItem>());
    }
    return rooms;
}
