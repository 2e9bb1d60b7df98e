// Contacts, groups, meta and single contacts, items and avatars: snapshots, announcements,
// membership and ids.

#include <QBuffer>
#include <QSignalSpy>
#include <QThreadPool>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

#include <thread>
#include <vector>

#include <ContactList/addresscontactitem.h>
#include <ContactList/avatarinfo.h>
#include <ContactList/group.h>
#include <ContactList/imcontactitem.h>
#include <ContactList/metacontact.h>
#include <ContactList/phonecontactitem.h>
#include <ContactList/roomcontactitem.h>
#include <ContactList/roomsinglecontact.h>

#include <baseutils.h>

#include "testaccount.h"
#include "testmain.h"

namespace {

// One recorded announcement: the announcing object's name read when the signal fired, the property
// it named, and the snapshot sent with it, which holds the object's state from before the change.
struct Announcement
{
    QString who;
    QString property;
    QSharedPointer<Contact> copy;
};

// Records the contact announcements of several objects in the order they come.
class Recorder
{
public:
    void watch(const QSharedPointer<Contact> &contact)
    {
        // The contact overload of changed is picked by its argument list, because Contact also
        // relays item changes through a changed overload that carries AbstractContactItem
        // pointers. With no context object the lambda is called directly in the emitting thread,
        // so entries from every watched object land in one list in emission order.
        QObject::connect(contact.data(),
                         qOverload<QSharedPointer<Contact>, QSharedPointer<Contact>, QString>(
                             &Contact::changed),
                         [this](QSharedPointer<Contact> object, QSharedPointer<Contact> copy,
                                QString property) {
                             // who is read from the live object at emission. A contact with no
                             // name gives an empty who, as in the ":name" entry of
                             // singleContactSetItem.
                             list.append({object->getName(), property, copy});
                         });
    }
    // Flattens the list to "who:property" entries. For example, contact Jan joining group Praca
    // gives ["Praca:children", "Jan:parents"], so the order across objects can be checked in one
    // QCOMPARE.
    QStringList sequence() const
    {
        QStringList result;
        for (const Announcement &a : list)
            result.append(a.who + QLatin1Char(':') + a.property);
        return result;
    }
    QList<Announcement> list;
};

QSharedPointer<Contact> makeGroup(const QString &name)
{
    QSharedPointer<Contact> self;
    // Group's constructor stores its owning shared pointer into self, so the raw result of new is
    // dropped, not deleted.
    new Group(self);
    // Signals are blocked so the first name is neither announced nor snapshotted. While blocked,
    // clone() returns null, as blockedObjectChangesSilently shows.
    self->blockSignals(true);
    self->setName(name);
    self->blockSignals(false);
    return self;
}

// Same self-filling construction and silent naming as makeGroup, for a MetaContact.
QSharedPointer<Contact> makeMeta(const QString &name)
{
    QSharedPointer<Contact> self;
    new MetaContact(self);
    self->blockSignals(true);
    self->setName(name);
    self->blockSignals(false);
    return self;
}

// Same self-filling construction for any ContactItem subclass. The item starts with live signals
// and nothing set; a new phone item, for instance, has an empty id.
template <class T>
QSharedPointer<T> makeItem()
{
    QSharedPointer<ContactItem> self;
    new T(self);
    return self.staticCast<T>();
}

QSharedPointer<ImContactItem> makeIm(const QString &login, const QString &resource = QString())
{
    const QSharedPointer<ImContactItem> item = makeItem<ImContactItem>();
    item->setLogin(login);
    // An empty resource adds no "/resource" part to the id, as the IM rows of itemIds show.
    item->setResource(resource);
    return item;
}

} // namespace

// QtTest runs each private slot as a test and calls a slot's _data companion first to build its
// rows.
class TestContactModel : public QObject
{
    Q_OBJECT

private slots:
    void setterAnnouncesWithSnapshot_data();
    void setterAnnouncesWithSnapshot();
    void blockedObjectChangesSilently();
    void snapshotIsBlockedAndShallow();
    void joiningGroupAnnouncesBothSides();
    void onlyGroupsCanBeParents();
    void setChildrenAndSetParents();
    void deadGroupsAreSkipped();
    void longMembershipLists_data();
    void longMembershipLists();
    void metaContactItems();
    void itemRelayIsQueued();
    void itemQueries();
    void singleContactSetItem();
    void itemIds_data();
    void itemIds();
    void itemSetterAnnounces();
    void imEquals_data();
    void imEquals();
    void imState();
    void protocolItemBinding();
    void avatars();
    void avatarEncodingForEveryCaller();
    void avatarSources_data();
    void avatarSources();
    void avatarSourceInAPage_data();
    void avatarSourceInAPage();
};

void TestContactModel::setterAnnouncesWithSnapshot_data()
{
    // Each row gives the operation, the one property it must announce, and the hidden and
    // temporary flags expected afterwards.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("property");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("temporary");
    QTest::newRow("name") << "name" << "name" << false << false;
    // Setting the name the contact already has still announces once; this setter does not skip an
    // unchanged value.
    QTest::newRow("same name") << "samename" << "name" << false << false;
    QTest::newRow("hidden") << "hidden" << "hidden" << true << false;
    QTest::newRow("temporary") << "temporary" << "temporary" << false << true;
    // The show and hide rows start from the opposite state. So show(true) is seen to clear hidden
    // and set temporary, and hide is seen to set hidden and clear temporary.
    QTest::newRow("show") << "show" << "show" << false << true;
    QTest::newRow("hide") << "hide" << "hide" << true << false;
}

void TestContactModel::setterAnnouncesWithSnapshot()
{
    QFETCH(QString, operation);
    QFETCH(QString, property);
    QFETCH(bool, hidden);
    QFETCH(bool, temporary);

    const QSharedPointer<Contact> contact = makeMeta(QStringLiteral("Jan"));
    // The start state is set with signals blocked, so only the operation under test is recorded.
    // The contact starts hidden only in the show row and temporary only in the hide row.
    contact->blockSignals(true);
    contact->setHidden(operation == QLatin1String("show"));
    contact->setTemporary(operation == QLatin1String("hide"));
    contact->blockSignals(false);
    Recorder recorder;
    recorder.watch(contact);

    if (operation == QLatin1String("name"))
        contact->setName(QStringLiteral("Ola"));
    else if (operation == QLatin1String("samename"))
        contact->setName(QStringLiteral("Jan"));
    else if (operation == QLatin1String("hidden"))
        contact->setHidden(true);
    else if (operation == QLatin1String("temporary"))
        contact->setTemporary(true);
    else if (operation == QLatin1String("show"))
        contact->show(true);
    else
        contact->hide();

    // Exactly one announcement per setter call, and its snapshot predates the change. The copy
    // keeps the name Jan even after the rename, and it is hidden only in the show row, where the
    // contact started hidden.
    QCOMPARE(recorder.list.size(), 1);
    QCOMPARE(recorder.list.first().property, property);
    const QSharedPointer<Contact> copy = recorder.list.first().copy;
    QVERIFY(copy);
    QCOMPARE(copy->getName(), QStringLiteral("Jan"));
    QCOMPARE(copy->isHidden(), operation == QLatin1String("show"));
    QCOMPARE(contact->isHidden(), hidden);
    QCOMPARE(contact->isTemporary(), temporary);
}

void TestContactModel::blockedObjectChangesSilently()
{
    const QSharedPointer<Contact> contact = makeMeta(QStringLiteral("Jan"));
    Recorder recorder;
    recorder.watch(contact);
    contact->blockSignals(true);
    // With signals blocked no snapshot is made: clone() returns null. A blocked setter therefore
    // changes state with neither an announcement nor a copy.
    QVERIFY(contact->clone().isNull());
    contact->setName(QStringLiteral("Ola"));
    contact->blockSignals(false);
    QCOMPARE(contact->getName(), QStringLiteral("Ola"));
    QVERIFY(recorder.list.isEmpty());

    const QSharedPointer<PhoneContactItem> phone = makeItem<PhoneContactItem>();
    QSignalSpy spy(phone.data(), &AbstractContactItem::changed);
    phone->blockSignals(true);
    phone->setNumber(QStringLiteral("123"));
    phone->blockSignals(false);
    QCOMPARE(phone->getId(), QStringLiteral("phone://123/"));
    QCOMPARE(spy.count(), 0);
}

void TestContactModel::snapshotIsBlockedAndShallow()
{
    const QSharedPointer<Contact> group = makeGroup(QStringLiteral("Praca"));
    const QSharedPointer<Contact> contact = makeMeta(QStringLiteral("Jan"));
    contact->addParent(group);
    contact->setInternal(true);

    // clone() gives a distinct object whose signals are blocked. Setters on it announce nothing,
    // and cloning it again yields null.
    const QSharedPointer<Contact> copy = contact->clone();
    QVERIFY(copy);
    QVERIFY(copy != contact);
    QVERIFY(copy->signalsBlocked());
    QVERIFY(copy->clone().isNull());
    // toSharePointer on the copy returns a pointer equal to copy, so code handed a snapshot can
    // get back its shared handle.
    QCOMPARE(copy->toSharePointer(), copy);
    QCOMPARE(copy->getName(), QStringLiteral("Jan"));
    QVERIFY(copy->isInternal());
    // The parents list is copied as weak pointers to the same group, but only one way. The group
    // is not told, and its children still list the original contact alone.
    QCOMPARE(copy->getParents().size(), 1);
    QCOMPARE(copy->getParents().first().toStrongRef(), group);
    // The group does not learn of the copy.
    QCOMPARE(group.staticCast<Group>()->getChildren().size(), 1);
    QCOMPARE(group.staticCast<Group>()->getChildren().first().toStrongRef(), contact);
}

void TestContactModel::joiningGroupAnnouncesBothSides()
{
    const QSharedPointer<Contact> group = makeGroup(QStringLiteral("Praca"));
    const QSharedPointer<Contact> contact = makeMeta(QStringLiteral("Jan"));
    Recorder recorder;
    recorder.watch(group);
    recorder.watch(contact);

    // One call links both sides and announces the group's children first, then the contact's
    // parents.
    contact->addParent(group);
    QCOMPARE(recorder.sequence(), QStringList({"Praca:children", "Jan:parents"}));
    QCOMPARE(group.staticCast<Group>()->getChildren().first().toStrongRef(), contact);

    // A second join, from either side, changes nothing and announces nothing.
    recorder.list.clear();
    contact->addParent(group);
    group.staticCast<Group>()->addChild(contact);
    QVERIFY(recorder.list.isEmpty());

    // Leaving through the group announces in the reverse order: the contact's parents first, then
    // the group's children.
    group.staticCast<Group>()->removeChild(contact);
    QCOMPARE(recorder.sequence(), QStringList({"Jan:parents", "Praca:children"}));
    QVERIFY(contact->getParents().isEmpty());

    recorder.list.clear();
    // Clearing announces even though both lists were already emptied by removeChild above.
    contact->clearParents();
    group.staticCast<Group>()->clearChildren();
    QCOMPARE(recorder.sequence(), QStringList({"Jan:parents", "Praca:children"}));
}

void TestContactModel::onlyGroupsCanBeParents()
{
    const QSharedPointer<Contact> meta = makeMeta(QStringLiteral("Inny"));
    const QSharedPointer<Contact> contact = makeMeta(QStringLiteral("Jan"));
    Recorder recorder;
    recorder.watch(contact);
    // A meta contact is refused as a parent. Neither addParent nor removeParent changes the list
    // or announces anything.
    contact->addParent(meta);
    contact->removeParent(meta);
    QVERIFY(contact->getParents().isEmpty());
    QVERIFY(recorder.list.isEmpty());
}

void TestContactModel::setChildrenAndSetParents()
{
    const QSharedPointer<Contact> group = makeGroup(QStringLiteral("G"));
    const QSharedPointer<Contact> a = makeMeta(QStringLiteral("A"));
    const QSharedPointer<Contact> b = makeMeta(QStringLiteral("B"));
    const QSharedPointer<Contact> c = makeMeta(QStringLiteral("C"));
    group.staticCast<Group>()->addChild(a);
    group.staticCast<Group>()->addChild(b);
    // setChildren replaces the whole set. a loses its parent, b stays with one entry rather than
    // two, and c gains the group.
    group.staticCast<Group>()->setChildren({b, c});
    QVERIFY(a->getParents().isEmpty());
    QCOMPARE(b->getParents().size(), 1);
    QCOMPARE(c->getParents().first().toStrongRef(), group);

    // A list that names a meta contact stops at it, without an announcement.
    const QSharedPointer<Contact> first = makeGroup(QStringLiteral("A-group"));
    const QSharedPointer<Contact> second = makeGroup(QStringLiteral("B-group"));
    const QSharedPointer<Contact> contact = makeMeta(QStringLiteral("Jan"));
    contact->addParent(group);
    Recorder recorder;
    recorder.watch(contact);
    // Trace: setParents stores all three given entries and links first. It stops at the meta
    // contact a, so second never lists the contact and nothing is announced. Even so, the old
    // group drops the contact, going from three children (b, c, contact) to two.
    contact->setParents({first, a, second});
    QCOMPARE(contact->getParents().size(), 3);
    QVERIFY(first.staticCast<Group>()->getChildren().first().toStrongRef() == contact);
    QVERIFY(second.staticCast<Group>()->getChildren().isEmpty());
    QVERIFY(!recorder.sequence().contains(QStringLiteral("Jan:parents")));
    QCOMPARE(group.staticCast<Group>()->getChildren().size(), 2);
}

void TestContactModel::deadGroupsAreSkipped()
{
    QSharedPointer<Contact> group = makeGroup(QStringLiteral("Stara"));
    const QSharedPointer<Contact> keep = makeGroup(QStringLiteral("Nowa"));
    const QSharedPointer<Contact> contact = makeMeta(QStringLiteral("Jan"));
    contact->addParent(group);
    contact->addParent(keep);
    // group is a non-const local so that clearing it here releases the group.
    group.clear(); // the group is deleted; the contact keeps a dead entry
    // The dead group stays in its original place as a null weak pointer, so parent lists may hold
    // null entries.
    QCOMPARE(contact->getParents().size(), 2);
    QVERIFY(contact->getParents().first().isNull());

    // Re-setting a list that holds a dead entry skips that entry and does not add the contact to
    // keep a second time.
    contact->setParents(contact->getParents());
    QCOMPARE(keep.staticCast<Group>()->getChildren().size(), 1);
    // clearParents also unlinks keep's side, leaving both lists empty.
    contact->clearParents();
    QVERIFY(contact->getParents().isEmpty());
    QVERIFY(keep.staticCast<Group>()->getChildren().isEmpty());

    QSharedPointer<Contact> member = makeMeta(QStringLiteral("Ola"));
    keep.staticCast<Group>()->addChild(member);
    // The member dies while still listed, so clearChildren must cope with a dead child.
    member.clear();
    keep.staticCast<Group>()->clearChildren();
    QVERIFY(keep.staticCast<Group>()->getChildren().isEmpty());
}

void TestContactModel::longMembershipLists_data()
{
    QTest::addColumn<bool>("fromGroup");
    QTest::newRow("members of one group") << true;
    QTest::newRow("groups of one contact") << false;
}

void TestContactModel::longMembershipLists()
{
    // One side holds many entries: every announcement's snapshot lists exactly the entries
    // from before its change, also when it is read after later changes, and the list can
    // be changed through its accessor.
    QFETCH(bool, fromGroup);
    const QSharedPointer<Contact> owner = fromGroup ? makeGroup(QStringLiteral("Duza"))
                                                    : makeMeta(QStringLiteral("Jan"));
    // Returns the live list by reference, so removeFirst below edits the owner's membership
    // directly, with no announcement.
    const auto entries = [](const QSharedPointer<Contact> &contact)
        -> QList<QWeakPointer<Contact> > & {
        return contact->inherits("Group") ? contact.staticCast<Group>()->getChildren()
                                          : contact->getParents();
    };
    // join and leave always act from the owner's side, whichever kind the owner is.
    const auto join = [&owner, fromGroup](const QSharedPointer<Contact> &other) {
        if (fromGroup)
            owner.staticCast<Group>()->addChild(other);
        else
            owner->addParent(other);
    };
    const auto leave = [&owner, fromGroup](const QSharedPointer<Contact> &other) {
        if (fromGroup)
            owner.staticCast<Group>()->removeChild(other);
        else
            owner->removeParent(other);
    };
    // Maps entries to raw pointers, with a dead entry becoming nullptr, so lists are compared by
    // object identity.
    const auto objects = [](const QList<QWeakPointer<Contact> > &list) {
        QList<Contact *> result;
        for (const QWeakPointer<Contact> &entry : list)
            result << entry.toStrongRef().data();
        return result;
    };

    QList<QSharedPointer<Contact> > others;
    // Sixty partners of the other kind. Indices 0 to 54 and the last one are joined.
    for (int i = 0; i < 60; ++i)
        others << (fromGroup ? makeMeta(QStringLiteral("M%1").arg(i))
                             : makeGroup(QStringLiteral("G%1").arg(i)));
    Recorder recorder;
    recorder.watch(owner);
    // expected[i] is the membership just before the i-th announcing change, which is what the i-th
    // snapshot must show. current mirrors the live list.
    QList<QList<Contact *> > expected;
    QList<Contact *> current;
    // record() comes before each call that should announce and is skipped before each that should
    // not. expected.size() then counts the announcements: 50 + 4 + 5 = 59.
    const auto record = [&] {
        expected << current;
    };
    for (int i = 0; i < 50; ++i) {
        record();
        join(others.at(i));
        current << others.at(i).data();
    }
    join(others.at(7)); // already there: nothing
    // Leaving 7 announces, and its snapshot still holds 7.
    record();
    leave(others.at(7));
    current.removeAll(others.at(7).data());
    record();
    join(others.at(7));
    current << others.at(7).data();
    // Changed through the accessor: the first entry goes, so joining it again counts.
    entries(owner).removeFirst();
    // This mirrors the accessor edit above. The entry removed is others[0], the first to join.
    current.removeFirst();
    join(others.at(1)); // still there: nothing
    record();
    // others[0] was dropped through the accessor, so joining it again is a real change and
    // announces. Its snapshot, recorded above, already lacks it.
    join(others.at(0));
    current << others.at(0).data();
    // takeLast leaves 59 entries, so indices 50 to 54 below are unaffected.
    QSharedPointer<Contact> mortal = others.takeLast();
    record();
    join(mortal);
    current << mortal.data();
    const Contact *gone = mortal.data();
    mortal.clear();
    // Once mortal is gone, its entry reads as nullptr in the live list and in every snapshot taken
    // after it joined. Records made from here on therefore hold nullptr in its place.
    current.replace(current.indexOf(const_cast<Contact *>(gone)), nullptr);
    for (int i = 50; i < 55; ++i) {
        record();
        join(others.at(i));
        current << others.at(i).data();
    }

    // Only announcements of the owner's own list are compared.
    const QString property = fromGroup ? QStringLiteral("children") : QStringLiteral("parents");
    QList<Announcement> own;
    for (const Announcement &announcement : qAsConst(recorder.list)) {
        if (announcement.property == property)
            own << announcement;
    }
    // Every snapshot is read only now, after all later changes, the accessor edit and mortal's
    // death. A snapshot that shared the live list would fail here.
    QCOMPARE(own.size(), expected.size());
    for (int i = 0; i < own.size(); ++i) {
        const QSharedPointer<Contact> copy = own.at(i).copy;
        // Snapshots are blocked, so they cannot be cloned.
        QVERIFY(copy->clone().isNull());
        QCOMPARE(objects(entries(copy)), expected.at(i));
    }
    // The live list must end as current, with the dead entry kept in place as nullptr.
    QCOMPARE(objects(entries(owner)), current);
    // Every live entry has its other half.
    for (const QWeakPointer<Contact> &entry : entries(owner)) {
        // Each live partner joined only this owner, so its own list must hold exactly the owner.
        // The dead entry is skipped by toStrongRef.
        if (const QSharedPointer<Contact> other = entry.toStrongRef())
            QCOMPARE(objects(entries(other)), QList<Contact *>{owner.data()});
    }
}

void TestContactModel::metaContactItems()
{
    const QSharedPointer<Contact> contact = makeMeta(QStringLiteral("Jan"));
    const QSharedPointer<MetaContact> meta = contact.staticCast<MetaContact>();
    const QSharedPointer<ImContactItem> im = makeIm(QStringLiteral("jan"));
    const QSharedPointer<PhoneContactItem> phone = makeItem<PhoneContactItem>();
    Recorder recorder;
    recorder.watch(contact);

    // addItem announces items and sets the item's owner. The repeated im is ignored, so three
    // calls give two announcements, and the first snapshot shows no items.
    meta->addItem(im);
    meta->addItem(phone);
    meta->addItem(im);
    QCOMPARE(recorder.sequence(), QStringList({"Jan:items", "Jan:items"}));
    QCOMPARE(im->getContact(), contact);
    QVERIFY(recorder.list.first().copy.staticCast<MetaContact>()->getItems().isEmpty());

    // The snapshot shares the items and takes no ownership of them.
    const QSharedPointer<MetaContact> copy = meta->clone().staticCast<MetaContact>();
    QCOMPARE(copy->getItems(), meta->getItems());
    QCOMPARE(im->getContact(), contact);

    // removeItem clears the item's owner. Removing an item that is not there is silent.
    meta->removeItem(phone);
    QVERIFY(phone->getContact().isNull());
    QCOMPARE(meta->getItems().size(), 1);
    recorder.list.clear();
    meta->removeItem(phone);
    QVERIFY(recorder.list.isEmpty());

    // setItems replaces the list and announces once, but it sets or clears no owner.
    meta->setItems({phone});
    QCOMPARE(recorder.sequence(), QStringList({"Jan:items"}));
    QCOMPARE(im->getContact(), contact); // owners stay as they were
    QVERIFY(phone->getContact().isNull());
}

void TestContactModel::itemRelayIsQueued()
{
    const QSharedPointer<Contact> contact = makeMeta(QStringLiteral("Jan"));
    const QSharedPointer<ImContactItem> im = makeIm(QStringLiteral("jan"));
    contact.staticCast<MetaContact>()->addItem(im);
    // Flushing this first keeps it out of the relay spy's count.
    QCoreApplication::sendPostedEvents(); // the "contact" announcement of addItem
    // A queued connection can carry the pointer only if its type is a registered metatype.
    QVERIFY(QMetaType::type("QSharedPointer<AbstractContactItem>") != QMetaType::UnknownType);

    // Spies the item overload of Contact::changed, through which the contact relays its items'
    // announcements.
    QSignalSpy relay(contact.data(),
                     qOverload<QSharedPointer<AbstractContactItem>,
                               QSharedPointer<AbstractContactItem>, QString>(&Contact::changed));
    im->setDescription(QStringLiteral("w pracy"));
    QCOMPARE(relay.count(), 0); // queued: not yet
    // QTRY_COMPARE spins the event loop until the queued relay arrives.
    QTRY_COMPARE(relay.count(), 1);
    QCOMPARE(relay.at(0).at(2).toString(), QStringLiteral("description"));
    const auto copy = relay.at(0).at(1).value<QSharedPointer<AbstractContactItem> >();
    // The relayed copy is the item from before the change, so it has no description yet.
    QVERIFY(copy.staticCast<ImContactItem>()->getDescription().isEmpty());

    contact.staticCast<MetaContact>()->removeItem(im);
    QTRY_COMPARE(relay.count(), 2); // the lost owner still passes
    // After that relay, changes to the removed item no longer reach the contact. The 50 ms wait
    // gives any queued relay time to show up.
    im->setDescription(QStringLiteral("dom"));
    QTest::qWait(50);
    QCOMPARE(relay.count(), 2);
}

void TestContactModel::itemQueries()
{
    const QSharedPointer<Contact> contact = makeMeta(QStringLiteral("Jan"));
    const QSharedPointer<MetaContact> meta = contact.staticCast<MetaContact>();
    const QSharedPointer<ImContactItem> a = makeIm(QStringLiteral("a"));
    const QSharedPointer<PhoneContactItem> b = makeItem<PhoneContactItem>();
    const QSharedPointer<ImContactItem> c = makeIm(QStringLiteral("c"));
    const QSharedPointer<RoomContactItem> room = makeItem<RoomContactItem>();
    meta->setItems({a, b, c, room});

    // The index counts only matching items in list order. ImContactItems sit at positions 0 and 2,
    // so index 1 is c and index 2 is past the end.
    QCOMPARE(meta->getItemOfTypeAt(1, QStringLiteral("ImContactItem"), false), c);
    QVERIFY(meta->getItemOfTypeAt(2, QStringLiteral("ImContactItem"), false).isNull());
    // The flag decides whether subclasses match. With true, every item counts as a ContactItem.
    // With false nothing matches, because no item is a plain ContactItem.
    QCOMPARE(meta->getItemOfTypeAt(0, QStringLiteral("ContactItem"), true), a);
    QVERIFY(meta->getItemOfTypeAt(0, QStringLiteral("ContactItem"), false).isNull());
    QCOMPARE(meta->getItemsOfType(QStringLiteral("ImContactItem"), false),
             (QList<QSharedPointer<ContactItem> >{a, c}));
    QCOMPARE(meta->getItems<ImContactItem>(), (QList<QSharedPointer<ImContactItem> >{a, c}));
    // The template form also matches subclasses: three of the four items count as
    // ProtocolContactItem.
    QCOMPARE(meta->getItems<ProtocolContactItem>().size(), 3);
    QCOMPARE(meta->getItems<PhoneContactItem>(), (QList<QSharedPointer<PhoneContactItem> >{b}));
}

void TestContactModel::singleContactSetItem()
{
    QSharedPointer<Contact> contact;
    // RoomSingleContact fills contact the same self-filling way. A SingleContact holds one item.
    new RoomSingleContact(contact);
    const QSharedPointer<SingleContact> single = contact.staticCast<SingleContact>();
    QVERIFY(contact->inherits("SingleContact"));
    const QSharedPointer<RoomContactItem> room = makeItem<RoomContactItem>();
    QSignalSpy ownerChanges(room.data(), &AbstractContactItem::changed);
    Recorder recorder;
    recorder.watch(contact);

    // The second setItem with the same item is ignored, giving one contact announcement and one
    // owner change on the item. The announcement names the property name, from a contact that has
    // no name yet, hence ":name".
    single->setItem(room);
    single->setItem(room);
    QCOMPARE(recorder.sequence(), QStringList({":name"}));
    QCOMPARE(room->getContact(), contact);
    QCOMPARE(ownerChanges.count(), 1);

    // The clone keeps the concrete class and shares the item.
    const QSharedPointer<SingleContact> copy = single->clone().staticCast<SingleContact>();
    QCOMPARE(copy->getItem(), single->getItem());
    QVERIFY(copy->inherits("RoomSingleContact"));

    // A null item unlinks the old one, and both sides announce again.
    single->setItem(QSharedPointer<ContactItem>());
    QVERIFY(room->getContact().isNull());
    QCOMPARE(recorder.list.size(), 2);
    QCOMPARE(ownerChanges.count(), 2);

    contact->blockSignals(true);
    // With the contact blocked, the item still gets its owner, but the contact records no
    // announcement.
    single->setItem(room);
    contact->blockSignals(false);
    QCOMPARE(room->getContact(), contact);
    QCOMPARE(recorder.list.size(), 2);
}

void TestContactModel::itemIds_data()
{
    // values feed the kind's setters in order; id is the expected result.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("id");
    // New phone, room and IM items have an empty id until a setter computes one. A new address
    // item already has an id built from three empty names.
    QTest::newRow("phone new") << "phone" << QStringList() << "";
    QTest::newRow("phone number") << "phone" << QStringList{"123"} << "phone://123/";
    QTest::newRow("phone both") << "phone" << QStringList{"123", "Dom"} << "phone://123/Dom";
    QTest::newRow("phone empty") << "phone" << QStringList{"", ""} << "phone:///";
    QTest::newRow("room new") << "room" << QStringList() << "";
    // Room ids use only the room; the name is not part of them.
    QTest::newRow("room") << "room" << QStringList{"#kanal", "Kanał"} << "room://#kanal";
    QTest::newRow("room empty") << "room" << QStringList{""} << "room://";
    // Address ids join the first, second and last names with single spaces. So Ala, an empty
    // second name and Kot give "Ala  Kot" with two spaces, and names keep their own blanks.
    QTest::newRow("address new") << "address" << QStringList() << "address://  ";
    QTest::newRow("address first") << "address" << QStringList{"Ala"} << "address://Ala  ";
    QTest::newRow("address first last") << "address" << QStringList{"Ala", "", "Kot"}
                                        << "address://Ala  Kot";
    QTest::newRow("address names unescaped") << "address" << QStringList{"Jan Maria", "", "Kot"}
                                             << "address://Jan Maria  Kot";
    QTest::newRow("im new") << "im" << QStringList() << "";
    // IM ids are scheme + "://" + login, plus "/resource" only for a non-empty resource. With no
    // account bound, the default scheme is used.
    QTest::newRow("im login") << "im" << QStringList{"jan"} << "tarnis://jan";
    QTest::newRow("im resource") << "im" << QStringList{"jan", "dom"} << "tarnis://jan/dom";
    QTest::newRow("im resource cleared") << "im" << QStringList{"jan", "dom", ""}
                                         << "tarnis://jan";
}

void TestContactModel::itemIds()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, values);
    QFETCH(QString, id);
    QSharedPointer<ContactItem> item;
    if (kind == QLatin1String("phone")) {
        const auto phone = makeItem<PhoneContactItem>();
        if (values.size() > 0)
            phone->setNumber(values.at(0));
        if (values.size() > 1)
            phone->setName(values.at(1));
        item = phone;
    } else if (kind == QLatin1String("room")) {
        const auto room = makeItem<RoomContactItem>();
        if (values.size() > 0)
            room->setRoom(values.at(0));
        if (values.size() > 1)
            room->setName(values.at(1));
        item = room;
    } else if (kind == QLatin1String("address")) {
        const auto address = makeItem<AddressContactItem>();
        if (values.size() > 0)
            address->setFirstName(values.at(0));
        if (values.size() > 1)
            address->setSecondName(values.at(1));
        if (values.size() > 2)
            address->setLastName(values.at(2));
        item = address;
    } else {
        const auto im = makeItem<ImContactItem>();
        // For IM items the first value is the login, and each later value replaces the resource.
        // The third value of the "cleared" row therefore empties it.
        for (int i = 0; i < values.size(); ++i)
            i == 0 ? im->setLogin(values.at(i)) : im->setResource(values.at(i));
        item = im;
    }
    QCOMPARE(item->getId(), id);
}

void TestContactModel::itemSetterAnnounces()
{
    const QSharedPointer<PhoneContactItem> phone = makeItem<PhoneContactItem>();
    phone->setNumber(QStringLiteral("123"));
    QSignalSpy spy(phone.data(), &AbstractContactItem::changed);
    // setId announces and overrides the computed id. setNumber with the unchanged number still
    // announces and recomputes the id, so the override lasts only until the next setter that
    // computes one.
    phone->setId(QStringLiteral("x"));
    phone->setNumber(QStringLiteral("123"));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(2).toString(), QStringLiteral("id"));
    QCOMPARE(spy.at(1).at(2).toString(), QStringLiteral("number"));
    QCOMPARE(phone->getId(), QStringLiteral("phone://123/"));
    // The second announcement's copy predates setNumber, so it still holds the overridden id x.
    // Like every snapshot, it is blocked, returns its own handle and cannot be cloned.
    const auto copy = spy.at(1).at(1).value<QSharedPointer<AbstractContactItem> >();
    QCOMPARE(copy->getId(), QStringLiteral("x"));
    QVERIFY(copy->signalsBlocked());
    QCOMPARE(copy->toSharePointer(), copy);
    QVERIFY(copy.staticCast<ContactItem>()->clone().isNull());

    const QSharedPointer<ImContactItem> im = makeIm(QStringLiteral("jan"));
    QSignalSpy imSpy(im.data(), &AbstractContactItem::changed);
    const QSharedPointer<AvatarInfo> avatar(new AvatarInfo(QUrl("http://a/b.png"), "abc"));
    // Each call announces, even when it repeats the same avatar pointer or login: three calls give
    // three announcements.
    im->setAvatar(avatar);
    im->setAvatar(avatar);
    im->setLogin(QStringLiteral("jan"));
    QCOMPARE(imSpy.count(), 3);
    QCOMPARE(imSpy.at(2).at(2).toString(), QStringLiteral("login"));
    QCOMPARE(im->getId(), QStringLiteral("tarnis://jan"));
}

void TestContactModel::imEquals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("equal");
    // The item is jan with resource dom. Text matches either its own id or its bare login,
    // ignoring any resource on either side. Matching is case-sensitive, and another scheme or
    // login never matches.
    QTest::newRow("own id") << "tarnis://jan" << true;
    QTest::newRow("own id, other resource") << "tarnis://jan/praca" << true;
    QTest::newRow("login") << "jan" << true;
    QTest::newRow("login with resource") << "jan/x" << true;
    QTest::newRow("other case") << "JAN" << false;
    QTest::newRow("other protocol") << "gg://jan" << false;
    QTest::newRow("other login") << "tarnis://ola" << false;
}

void TestContactModel::imEquals()
{
    QFETCH(QString, text);
    QFETCH(bool, equal);
    const QSharedPointer<ImContactItem> item = makeIm(QStringLiteral("jan"), QStringLiteral("dom"));
    QCOMPARE(item->equals(text), equal);
    QCOMPARE(item->getIdWithoutResource(), QStringLiteral("tarnis://jan"));
    QCOMPARE(item->getLoginWithResource(), QStringLiteral("jan/dom"));
}

void TestContactModel::imState()
{
    const QSharedPointer<ImContactItem> a = makeIm(QStringLiteral("jan"), QStringLiteral("dom"));
    const QSharedPointer<ImContactItem> b = makeIm(QStringLiteral("jan"), QStringLiteral("praca"));
    const QSharedPointer<ImContactItem> c = makeIm(QStringLiteral("Jan"));
    // Comparing items ignores the resource but not letter case, and an item of another type never
    // compares equal.
    QVERIFY(a->equals(b));
    QVERIFY(!a->equals(c));
    QVERIFY(!a->equals(makeItem<PhoneContactItem>().staticCast<ContactItem>()));
    // A new IM item starts offline, and every state value from 2 through 9 counts as not offline.
    QVERIFY(a->isOffline());
    for (int state = 2; state <= 9; ++state) {
        a->setState(static_cast<Protocol::State>(state));
        QVERIFY(!a->isOffline());
    }
    a->setState(Protocol::StateAvailable);
    // The available state has a display text; StateTune has none.
    QCOMPARE(a->getStateAsString(), QStringLiteral("dostępny"));
    a->setState(Protocol::StateTune);
    QVERIFY(a->getStateAsString().isEmpty());
}

void TestContactModel::protocolItemBinding()
{
    // Both accounts are registered with the loader, so items can find them by id.
    const QSharedPointer<ProtocolPlugin> account =
        TestAccount::make(QStringLiteral("jan@velmora.pl"), QStringLiteral("velmora"));
    const QSharedPointer<ProtocolPlugin> noProtocol =
        TestAccount::make(QStringLiteral("bez"), QString());

    const QSharedPointer<ImContactItem> im = makeIm(QStringLiteral("ola"));
    // Naming a registered account's id binds the item to that account, and the account's protocol
    // becomes the id's scheme.
    im->setPlugin(QStringLiteral("jan@velmora.pl"));
    QCOMPARE(im->getPlugin(), account);
    QCOMPARE(im->getId(), QStringLiteral("velmora://ola"));
    // An account with an empty protocol gives an empty scheme, and the plugin id becomes the
    // account's id.
    im->setPlugin(noProtocol);
    QCOMPARE(im->getId(), QStringLiteral("://ola"));
    QCOMPARE(im->getPluginId(), QStringLiteral("bez"));

    // An unregistered id binds no account but is kept as the plugin id, and the text before ':'
    // becomes the scheme. With nothing before it, as in ":x", the default scheme is used.
    im->setPlugin(QStringLiteral("gg:1234"));
    QVERIFY(im->getPlugin().isNull());
    QCOMPARE(im->getPluginId(), QStringLiteral("gg:1234"));
    QCOMPARE(im->getId(), QStringLiteral("gg://ola"));
    im->setPlugin(QStringLiteral(":x"));
    QCOMPARE(im->getId(), QStringLiteral("tarnis://ola"));

    const QSharedPointer<RoomContactItem> room = makeItem<RoomContactItem>();
    room->setRoom(QStringLiteral("#r"));
    QSignalSpy spy(room.data(), &AbstractContactItem::changed);
    // On a room item, setPlugin announces plugin but leaves the room id unchanged. The snapshot
    // from before the call has no account.
    room->setPlugin(account);
    QCOMPARE(room->getId(), QStringLiteral("room://#r"));
    const auto copy = spy.at(0).at(1).value<QSharedPointer<AbstractContactItem> >()
                          .staticCast<RoomContactItem>();
    QVERIFY(copy->getPlugin().isNull());
    QCOMPARE(spy.at(0).at(2).toString(), QStringLiteral("plugin"));

    // The full constructor shares the account the framework owns.
    QSharedPointer<ContactItem> self;
    new ImContactItem(self, QString(), QStringLiteral("ewa"), QStringLiteral("r"), QString(),
                      QString(), Protocol::StateAvailable, QSharedPointer<AvatarInfo>(),
                      QWeakPointer<Contact>(), account.data());
    // Given the raw account pointer, getPlugin still compares equal to the test's shared pointer.
    // The id then joins the account's protocol with login and resource.
    QCOMPARE(self.staticCast<ImContactItem>()->getPlugin(), account);
    QCOMPARE(self->getId(), QStringLiteral("velmora://ewa/r"));
}

void TestContactModel::avatars()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // An image avatar has no URL (getUrl returns a null pointer) and no icon. Its HTML source is a
    // PNG data URI whose base64 decodes back to the same pixels.
    AvatarInfo picture(image, "sum");
    QVERIFY(picture.hasImage());
    QVERIFY(!picture.hasUrl());
    QVERIFY(picture.getUrl() == nullptr);
    QVERIFY(picture.toHtmlSrc().startsWith(QStringLiteral("data:image/png;base64,")));
    QImage decoded;
    QVERIFY(decoded.loadFromData(QByteArray::fromBase64(picture.toBase64().toLatin1()), "PNG"));
    QCOMPARE(decoded.pixelColor(1, 1), QColor(Qt::red));
    QVERIFY(picture.getIcon().isNull());

    AvatarInfo *address = new AvatarInfo(QUrl(QStringLiteral("http://host/a.png")), "c");
    // The copy is read only after the original is deleted, so its URL and checksum must not depend
    // on the original.
    const AvatarInfo copy(*address);
    delete address;
    QCOMPARE(copy.getUrl()->toString(), QStringLiteral("http://host/a.png"));
    QCOMPARE(copy.getChecksum(), QByteArray("c"));
    // A URL avatar has no base64 encoding, and its HTML source is the URL itself.
    QVERIFY(copy.toBase64().isEmpty());
    QCOMPARE(copy.toHtmlSrc(), QStringLiteral("http://host/a.png"));

    // Built from a null image, it still counts as having an image. Its encoding is empty, leaving
    // only the data URI prefix.
    AvatarInfo empty{QImage(), QByteArray()};
    QVERIFY(empty.hasImage());
    QVERIFY(empty.toBase64().isEmpty());
    QCOMPARE(empty.toHtmlSrc(), QStringLiteral("data:image/png;base64,"));
}

// The picture is encoded in the background as it arrives, while rows and the contact list's
// writer may ask for it from any thread: every caller gets the one PNG encoding, a copy too.
void TestContactModel::avatarEncodingForEveryCaller()
{
    // A gradient gives the PNG real content. The expected text is QImage::save's PNG output with
    // default settings, so toBase64 must match it byte for byte.
    QImage image(48, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 5, y * 5, (x * y) % 256));
    }
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(image.save(&buffer, "PNG"));
    const QString expected = QString::fromLatin1(png.toBase64());

    const AvatarInfo picture(image, "sum");
    QVector<QString> seen(8);
    // Eight threads ask at once, possibly before the background encoding has finished, and each
    // must get the complete encoding.
    std::vector<std::thread> callers;
    for (int i = 0; i < seen.size(); ++i)
        callers.emplace_back([&picture, &seen, i] { seen[i] = picture.toBase64(); });
    for (std::thread &caller : callers)
        caller.join();
    for (const QString &text : qAsConst(seen))
        QCOMPARE(text, expected);
    QCOMPARE(picture.toBase64(), expected);
    QCOMPARE(picture.toHtmlSrc(), QStringLiteral("data:image/png;base64,") + expected);
    // A copy of the avatar yields the same encoding.
    QCOMPARE(AvatarInfo(picture).toBase64(), expected);

    // Avatars gone before their encoding ran leave their tasks nothing to do.
    for (int i = 0; i < 200; ++i)
        delete new AvatarInfo(image, "gone");
    // Waiting on the global pool lets any task queued there for the deleted avatars run before the
    // test ends.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
}

void TestContactModel::avatarSources_data()
{
    // address is what the avatar is built from, and source is the expected toHtmlSrc. An empty
    // source means the address is refused.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("source");
    QTest::newRow("http") << "http://host/a.png" << "http://host/a.png";
    QTest::newRow("https with a query") << "https://host/a.png?s=1&t=2" << "https://host/a.png?s=1&t=2";
    // Accepted http and https addresses get a lowercased scheme and host with the path case kept.
    // Blanks, quotes, < and > are percent-encoded, while query separators stay as they are.
    QTest::newRow("scheme and host in capitals") << "HTTP://Host/A.png" << "http://host/A.png";
    QTest::newRow("blanks and quotes")
        << "https://host/a b/it's \"x\".png" << "https://host/a%20b/it%27s%20%22x%22.png";
    QTest::newRow("attribute break-out")
        << "http://host/x' onerror='window.alerted=1" << "http://host/x%27%20onerror=%27window.alerted=1";
    QTest::newRow("markup") << "http://host/\"><script>window.alerted=1</script>"
                            << "http://host/%22%3E%3Cscript%3Ewindow.alerted=1%3C/script%3E";
    // data addresses pass only for images, with only the scheme lowercased.
    QTest::newRow("picture data") << "data:image/png;base64,iVBORw0KGgo="
                                  << "data:image/png;base64,iVBORw0KGgo=";
    QTest::newRow("picture data in capitals") << "DATA:IMAGE/GIF;base64,R0lG"
                                              << "data:IMAGE/GIF;base64,R0lG";
    // Refused: script and file schemes, non-image data, relative and scheme-relative addresses,
    // http without a host, other schemes and the empty address.
    QTest::newRow("script") << "javascript:window.alerted=1" << "";
    QTest::newRow("script in capitals") << "JavaScript:window.alerted=1" << "";
    QTest::newRow("local file") << "file:///etc/passwd" << "";
    QTest::newRow("page data") << "data:text/html,<script>window.alerted=1</script>" << "";
    QTest::newRow("relative") << "avatars/a.png" << "";
    QTest::newRow("no scheme") << "//host/a.png" << "";
    QTest::newRow("http without a host") << "http:a.png" << "";
    QTest::newRow("other scheme") << "ftp://host/a.png" << "";
    QTest::newRow("empty") << "" << "";
}

void TestContactModel::avatarSources()
{
    QFETCH(QString, address);
    QFETCH(QString, source);
    QCOMPARE(AvatarInfo(QUrl(address), QByteArray()).toHtmlSrc(), source);
}

void TestContactModel::avatarSourceInAPage_data()
{
    // The same rows, now checked inside a real page.
    avatarSources_data();
}

// Between single and between double quotes the source stays one attribute: the page holds
// the elements written and nothing else, the attribute reads back as given, and no script
// runs.
void TestContactModel::avatarSourceInAPage()
{
    QFETCH(QString, address);
    const QString source = AvatarInfo(QUrl(address), QByteArray()).toHtmlSrc();
    QWebPage page;
    // Images are not fetched, so the page loads from the markup alone, without the network.
    page.settings()->setAttribute(QWebSettings::AutoLoadImages, false);
    QSignalSpy loaded(&page, &QWebPage::loadFinished);
    // The source goes into both a single-quoted and a double-quoted attribute.
    page.mainFrame()->setHtml(QStringLiteral("<html><body><img id='single' src='%1'>"
                                             "<img id=\"double\" src=\"%1\"></body></html>")
                                  .arg(source));
    // Waits up to 20 seconds for the one load to finish.
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 20000);
    QWebFrame *frame = page.mainFrame();
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("document.body.children.length")).toInt(), 2);
    // Five elements: html, the head the parser adds, body and the two images. Markup escaping from
    // an attribute would change this count or the attribute checks below.
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("document.getElementsByTagName('*').length"))
                 .toInt(),
             5);
    for (const QString &id : {QStringLiteral("single"), QStringLiteral("double")}) {
        // escapeJsString turns the id into a JavaScript string literal for the lookup.
        const QString element = QStringLiteral("document.getElementById(%1)")
                                    .arg(BaseUtils::escapeJsString(id));
        // Each image must carry exactly its id and src, with src reading back unchanged.
        QCOMPARE(frame->evaluateJavaScript(element + QStringLiteral(".attributes.length")).toInt(), 2);
        QCOMPARE(frame->evaluateJavaScript(element + QStringLiteral(".getAttribute('src')")).toString(),
                 source);
    }
    // Several rows' text assigns window.alerted; it stays undefined only if none of that text ran.
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("typeof window.alerted")).toString(),
             QStringLiteral("undefined"));
}

HOLLET_TEST_MAIN(TestContactModel)
#include "tst_contactmodel.moc"
