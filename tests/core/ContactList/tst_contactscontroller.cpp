// The contact controller: protocol contact, group and state events, batches, editing and
// lookups.

#include <QSignalSpy>
#include <QtTest>

#include <ContactList/contactscontroller.h>
#include <ContactList/roomsinglecontact.h>
#include <eventproxy.h>
#include <eventproxyfactory.h>

#include "contactbuilders.h"
#include "contactdescription.h"
#include "testaccount.h"
#include "testmain.h"

using ContactEvents = QList<ContactsController::Event<Contact> >;
using ItemEvents = QList<ContactsController::Event<ContactItem> >;
using GroupEvents = QList<ContactsController::Event<Group> >;

namespace {

// Builds a room contact whose one room item carries the given room name and account. Each object
// is made by handing an empty shared pointer to its constructor, and the helper then reaches the
// object only through that pointer.
QSharedPointer<RoomSingleContact> room(const QString &name, const QSharedPointer<ProtocolPlugin> &account)
{
    QSharedPointer<ContactItem> itemSelf;
    new RoomContactItem(itemSelf);
    const auto item = itemSelf.staticCast<RoomContactItem>();
    item->setRoom(name);
    item->setPlugin(account);
    QSharedPointer<Contact> self;
    new RoomSingleContact(self);
    self->setName(name);
    self.staticCast<RoomSingleContact>()->setItem(itemSelf);
    return self.staticCast<RoomSingleContact>();
}

template <class T>
QStringList records(const QList<ContactsController::Event<T> > &batch)
{
    QStringList result;
    for (const ContactsController::Event<T> &event : batch) {
        QString name;
        if (const auto contact = event.object.template dynamicCast<Contact>())
            name = contact->getName();
        else if (const auto item = event.object.template dynamicCast<ContactItem>())
            name = item->getId();
        result << name + QLatin1Char(':') + event.property
                + (event.copy ? QStringLiteral("+copy") : QString());
    }
    return result;
}

// Reads the batch carried as the first argument of the index-th signal the spy recorded, and
// flattens it with records. The index must be below the spy's count.
template <class T>
QStringList batchAt(const QSignalSpy &spy, int index)
{
    return records(spy.at(index).at(0).value<QList<ContactsController::Event<T> > >());
}

// The static cast holds only for accounts made by TestAccount::make, as both accounts here are. It
// gives access to the names the account was handed to add or remove.
TestAccount *asTest(const QSharedPointer<ProtocolPlugin> &account)
{
    return static_cast<TestAccount *>(account.data());
}

} // namespace

// Each test gets a new controller from init and loses it in cleanup. The hub and both accounts
// live for the whole case, so what the accounts record must be cleared between tests.
class TestContactsController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void additionsAnnouncedInOneBatch();
    void batchMerging_data();
    void batchMerging();
    void protocolContacts();
    void protocolGroups();
    void accountGoingOffline();
    void itemChangesPropagate();
    void removeContact();
    void endedConferenceRemovesOwnAccountsRoom();
    void downloadEndsAfterQuietPeriod();
    void lookups();
    void uniqueNames();

private:
    // Shared by every test. Each controller is built on it, so hub calls made in a test reach that
    // test's controller.
    EventProxy *hub = nullptr;
    ContactsController *controller = nullptr;
    // Its recorded additions and removals are reset in init; the tests read only this account's
    // records.
    QSharedPointer<ProtocolPlugin> ggAccount;
    QSharedPointer<ProtocolPlugin> imAccount;
};

void TestContactsController::initTestCase()
{
    hub = EventProxyFactory::getInstance();
    ggAccount = TestAccount::make(QStringLiteral("gg:1"), QStringLiteral("gg"));
    imAccount = TestAccount::make(QStringLiteral("me@velmora.pl"), QStringLiteral("velmora"));
}

void TestContactsController::init()
{
    controller = new ContactsController(nullptr, hub);
    // Clears what the shared account recorded in earlier tests, so each test compares only its own
    // additions.
    asTest(ggAccount)->added.clear();
    asTest(ggAccount)->removed.clear();
}

void TestContactsController::cleanup()
{
    // Deleting the controller after every test keeps contacts and pending batches from carrying
    // over to the next one.
    delete controller;
}

void TestContactsController::additionsAnnouncedInOneBatch()
{
    QSignalSpy added(controller, &ContactsController::contactsAdded);
    QSignalSpy items(controller, &ContactsController::contactItemsAdded);
    // Ten additions 100 ms apart, about a second in all, and no announcement may come out in
    // between.
    for (int i = 0; i < 10; ++i) {
        controller->addContact(makeMetaContact(QString::number(i)), true);
        QTest::qWait(100);
        QCOMPARE(added.count(), 0);
    }
    // All ten then arrive in one signal carrying one batch of ten records.
    QTRY_COMPARE(added.count(), 1);
    QCOMPARE(batchAt<Contact>(added, 0).size(), 10);
    // Waiting past the batching delay again shows nothing is announced twice. Contacts without
    // items give no item batch either.
    QTest::qWait(1100);
    QCOMPARE(added.count(), 1);
    QCOMPARE(items.count(), 0);

    // A meta contact with items: the account gets its items, the batch names each of them.
    const auto im = makeImItem(QStringLiteral("1234"), ggAccount);
    // A phone item belongs to no account, so only the im item is handed to the gg account below.
    QSharedPointer<ContactItem> phoneSelf;
    new PhoneContactItem(phoneSelf);
    phoneSelf.staticCast<PhoneContactItem>()->setNumber(QStringLiteral("1"));
    controller->addContact(makeMetaContact(QStringLiteral("Ala"), {im, phoneSelf}), true);
    QCOMPARE(asTest(ggAccount)->added, QStringList({"gg://1234"}));
    QTRY_COMPARE(items.count(), 1);
    QCOMPARE(batchAt<ContactItem>(items, 0), QStringList({"gg://1234:", "phone://1/:"}));

    // Without announcing: listed and handed over, but nothing announced.
    controller->addContact(makeMetaContact(QStringLiteral("Cichy"), {makeImItem(QStringLiteral("5"), ggAccount)}),
                           false);
    // The second gg item is handed over although the contact is not announced, so the account now
    // holds two names.
    QCOMPARE(asTest(ggAccount)->added.size(), 2);
    QTest::qWait(1200);
    // Still two signals, the first ten and Ala; Cichy adds none.
    QCOMPARE(added.count(), 2);
    // Ten numbered contacts, Ala and Cichy.
    QCOMPARE(controller->getContacts().size(), 12);
}

void TestContactsController::batchMerging_data()
{
    // Steps: "bare", or "<snapshot>:<property>" for a change record of one group.
    QTest::addColumn<QStringList>("steps");
    // The expected batch lists only records for G; the test appends the other group's record
    // itself.
    QTest::addColumn<QStringList>("batch");
    // Two bare records merge into one, and the same change against the same snapshot merges but
    // keeps its copy. Changes against different snapshots stay apart. A bare record absorbs later
    // changes of that object, and a bare record after a change is dropped.
    QTest::newRow("two bare records") << QStringList{"bare", "bare"} << QStringList{"G:"};
    QTest::newRow("same change twice") << QStringList{"1:name", "1:name"}
                                       << QStringList{"G:name+copy"};
    QTest::newRow("different snapshots") << QStringList{"1:name", "2:name"}
                                         << QStringList{"G:name+copy", "G:name+copy"};
    QTest::newRow("bare swallows later changes") << QStringList{"bare", "1:hidden"}
                                                 << QStringList{"G:"};
    QTest::newRow("bare after a change is dropped") << QStringList{"1:hidden", "bare"}
                                                    << QStringList{"G:hidden+copy"};
}

void TestContactsController::batchMerging()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, batch);
    // Every step records against g; other gets a single bare record at the end.
    const QSharedPointer<Group> g = makeGroup(QStringLiteral("G"));
    const QSharedPointer<Group> other = makeGroup(QStringLiteral("H"));
    // Both groups are listed before any record, with no contacts.
    controller->loadContacts({g, other}, {});
    QHash<QString, QSharedPointer<Contact> > snapshots;
    QSignalSpy changed(controller, &ContactsController::groupsChanged);
    for (const QString &step : steps) {
        if (step == QLatin1String("bare")) {
            // A bare record, naming no property.
            controller->renameGroup(g);
            continue;
        }
        // The text before the colon names the snapshot. The first step with a key clones g, and
        // later steps with that key pass the same clone, so "1:name" twice gives two records
        // sharing one snapshot.
        const QString key = step.section(QLatin1Char(':'), 0, 0);
        if (!snapshots.contains(key))
            snapshots.insert(key, g->clone());
        // The text after the colon is the changed property, as "name" in "1:name".
        controller->onGroupChanged(g, snapshots.value(key), step.section(QLatin1Char(':'), 1));
    }
    controller->renameGroup(other); // another object never merges
    // All records, G's and H's, land in one signal.
    QTRY_COMPARE(changed.count(), 1);
    // H's record follows G's merged ones, so merging neither reorders nor absorbs another object's
    // records.
    QCOMPARE(batchAt<Group>(changed, 0), batch + QStringList{"H:"});
}

void TestContactsController::protocolContacts()
{
    QSignalSpy added(controller, &ContactsController::contactsAdded);
    const auto listed = makeMetaContact(QStringLiteral("Jan"));
    // Listed but not announced, so it keeps the plain name Jan and is absent from the batch
    // checked below.
    controller->addContact(listed, false);

    const auto sender = makeImItem(QStringLiteral("777"), ggAccount);
    const auto delivered = makeMetaContact(QStringLiteral("Jan"), {sender});
    const ProtocolEvent::ContactEvent event(ggAccount.toWeakRef(), QDateTime::currentDateTime(),
                                            sender, delivered);
    // The delivered contact's name clashes with the listed Jan, so the controller renames it
    // Jan(2) and hands its item to the gg account.
    hub->onProtocolContact(event);
    hub->onProtocolContact(event); // the same object twice is listed once

    // A hidden contact of the same name is listed too, but its name stays Jan.
    QSharedPointer<Contact> hiddenSelf;
    new MetaContact(hiddenSelf);
    hiddenSelf->setName(QStringLiteral("Jan"));
    hiddenSelf->hide();
    hub->onProtocolContact(ProtocolEvent::ContactEvent(ggAccount.toWeakRef(),
                                                       QDateTime::currentDateTime(), sender,
                                                       hiddenSelf));

    // The listed Jan, Jan(2) and the hidden Jan; the repeated delivery added nothing.
    QCOMPARE(controller->getContacts().size(), 3);
    QCOMPARE(delivered->getName(), QStringLiteral("Jan(2)"));
    QCOMPARE(hiddenSelf->getName(), QStringLiteral("Jan"));
    // The sender is handed to the account once despite two deliveries.
    QCOMPARE(asTest(ggAccount)->added, QStringList({"gg://777"}));
    QTRY_COMPARE(added.count(), 1);
    // Both protocol contacts are announced, hidden or not, in delivery order; the listed Jan is
    // not.
    QCOMPARE(batchAt<Contact>(added, 0), QStringList({"Jan(2):", "Jan:"}));
}

void TestContactsController::protocolGroups()
{
    QSignalSpy added(controller, &ContactsController::groupsAdded);
    // Delivers a group event from the gg account with no item attached.
    const auto deliver = [this](const QSharedPointer<Contact> &contact) {
        hub->onProtocolGroup(ProtocolEvent::ContactEvent(ggAccount.toWeakRef(),
                                                         QDateTime::currentDateTime(),
                                                         QSharedPointer<ImContactItem>(), contact));
    };
    deliver(makeGroup(QStringLiteral("Praca")));
    // None of the later deliveries is listed: a second Praca, the name Pozostali, a name
    // containing "|", a blank name, a meta contact that is not a group, and a null pointer.
    deliver(makeGroup(QStringLiteral("Praca")));
    deliver(makeGroup(QStringLiteral("Pozostali")));
    deliver(makeGroup(QStringLiteral("a|b")));
    deliver(makeGroup(QStringLiteral("  ")));
    deliver(makeMetaContact(QStringLiteral("Nie grupa")));
    deliver(QSharedPointer<Contact>());
    // describeAll gives type|name|shown or hidden|[parent names] for each object; only the first
    // Praca is listed.
    QCOMPARE(describeAll(controller->getGroups()), QStringList({"Group|Praca|shown|[]"}));
    QTRY_COMPARE(added.count(), 1);
    // Only the kept group is announced.
    QCOMPARE(batchAt<Group>(added, 0), QStringList({"Praca:"}));

    // Removing a group announces it; its members keep their link.
    const auto member = makeMetaContact(QStringLiteral("Ola"));
    // The member is never listed with the controller; it only links itself to the group.
    member->addParent(controller->getGroups().first());
    QSignalSpy removed(controller, &ContactsController::groupsRemoved);
    // Removal leaves no groups and is announced in its own batch.
    controller->removeGroup(controller->getGroups().first());
    QVERIFY(controller->getGroups().isEmpty());
    QTRY_COMPARE(removed.count(), 1);
    // The member still names the removed group as its one parent.
    QCOMPARE(member->getParents().size(), 1);
}

void TestContactsController::accountGoingOffline()
{
    // Two items of one contact, on different accounts, both available; only the gg one has a
    // description.
    const auto onGg = makeImItem(QStringLiteral("1"), ggAccount);
    const auto onIm = makeImItem(QStringLiteral("2"), imAccount);
    onGg->setDescription(QStringLiteral("jestem"));
    onGg->setState(Protocol::StateAvailable);
    onIm->setState(Protocol::StateAvailable);
    // The items' joining reaches the controller as "contact", in the same batch below.
    controller->addContact(makeMetaContact(QStringLiteral("A"), {onGg, onIm}), false);
    // The spies start only after the contact is added.
    QSignalSpy changed(controller, &ContactsController::contactItemsChanged);
    QSignalSpy contactsChanged(controller, &ContactsController::contactsChanged);

    // Builds an account state event with no item, moving from available to the given state.
    const auto stateEvent = [](const QSharedPointer<ProtocolPlugin> &account, Protocol::State state) {
        return ProtocolEvent::StateEvent(account.toWeakRef(), QDateTime::currentDateTime(),
                                         QSharedPointer<ImContactItem>(), Protocol::StateAvailable,
                                         state, QString(), QString(), QString(), QString());
    };
    // Going away changes no item.
    hub->onProtocolAccountState(stateEvent(ggAccount, Protocol::StateAway));
    QCOMPARE(onGg->getState(), Protocol::StateAvailable);
    // Going offline sets only the gg account's items offline and clears their descriptions; the im
    // item stays available.
    hub->onProtocolAccountState(stateEvent(ggAccount, Protocol::StateOffline));
    QCOMPARE(onGg->getState(), Protocol::StateOffline);
    QVERIFY(onGg->getDescription().isEmpty());
    QCOMPARE(onIm->getState(), Protocol::StateAvailable);

    QTRY_COMPARE(changed.count(), 1);
    // One item batch, description before state, each with a copy of the item from before the
    // change.
    QCOMPARE(batchAt<ContactItem>(changed, 0),
             QStringList({"gg://1:description+copy", "gg://1:state+copy"}));
    QTRY_COMPARE(contactsChanged.count(), 1);
    // The contact batch has the join record first, then description and state records for the
    // contact, without copies.
    QCOMPARE(batchAt<Contact>(contactsChanged, 0), QStringList({"A:contact", "A:description", "A:state"}));
}

void TestContactsController::itemChangesPropagate()
{
    const auto im = makeImItem(QStringLiteral("1"), ggAccount);
    const auto contact = makeMetaContact(QStringLiteral("Jan"), {im});
    controller->addContact(contact, false);
    QSignalSpy contactsChanged(controller, &ContactsController::contactsChanged);
    QSignalSpy itemsChanged(controller, &ContactsController::contactItemsChanged);
    QSignalSpy itemsAdded(controller, &ContactsController::contactItemsAdded);

    // A rename records name with a copy on the contact. It also gives a parentname record on the
    // contact and, with copies, on both items, the second included though it is added after the
    // rename.
    contact->setName(QStringLiteral("Janek"));
    const auto second = makeImItem(QStringLiteral("2"), ggAccount);
    contact->addItem(second); // the account gets the new item through the "items" change
    // The rename and the addition go out in one contacts-changed batch, in the order they were
    // recorded.
    QTRY_COMPARE(contactsChanged.count(), 1);
    QCOMPARE(batchAt<Contact>(contactsChanged, 0),
             QStringList({"Janek:name+copy", "Janek:parentname", "Janek:items+copy",
                          "Janek:contact"}));
    QCOMPARE(batchAt<ContactItem>(itemsChanged, 0), QStringList({"gg://1:parentname+copy", "gg://2:parentname+copy"}));
    // The items-added batch names the old item as well as the new one, and the gg account ends up
    // holding both.
    QCOMPARE(batchAt<ContactItem>(itemsAdded, 0), QStringList({"gg://1:", "gg://2:"}));
    QCOMPARE(asTest(ggAccount)->added, QStringList({"gg://1", "gg://2"}));

    // "show" announces the contact and its items as added.
    QSignalSpy added(controller, &ContactsController::contactsAdded);
    // Hiding then showing announces the contact again in a contacts-added batch.
    contact->hide();
    contact->show(false);
    QTRY_COMPARE(added.count(), 1);
    QCOMPARE(batchAt<Contact>(added, 0), QStringList({"Janek:"}));
}

void TestContactsController::removeContact()
{
    const auto im = makeImItem(QStringLiteral("9"), ggAccount);
    const auto contact = makeMetaContact(QStringLiteral("Jan"), {im});
    const auto g = makeGroup(QStringLiteral("G"));
    contact->addParent(g);
    // The contact is listed with its group as parent.
    controller->loadContacts({g}, {contact});
    QSignalSpy removed(controller, &ContactsController::contactsRemoved);
    QSignalSpy itemsRemoved(controller, &ContactsController::contactItemsRemoved);
    controller->removeContact(contact);
    // A second removal of the same contact changes nothing: one removal reaches the account and
    // each batch holds one record.
    controller->removeContact(contact);
    QVERIFY(controller->getContacts().isEmpty());
    // Removal also detaches the contact from its group.
    QVERIFY(g->getChildren().isEmpty());
    QCOMPARE(asTest(ggAccount)->removed, QStringList({"gg://9"}));
    QTRY_COMPARE(removed.count(), 1);
    QCOMPARE(batchAt<Contact>(removed, 0), QStringList({"Jan:"}));
    QTRY_COMPARE(itemsRemoved.count(), 1);
    QCOMPARE(batchAt<ContactItem>(itemsRemoved, 0), QStringList({"gg://9:"}));
}

void TestContactsController::endedConferenceRemovesOwnAccountsRoom()
{
    // Two rooms with one name, one per account.
    const auto onIm = room(QStringLiteral("#r"), imAccount);
    const auto onGg = room(QStringLiteral("#r"), ggAccount);
    controller->loadContacts({}, {onIm, onGg});
    // Builds a message event for room #r on the given account, carrying the given type flags.
    const auto message = [](const QSharedPointer<ProtocolPlugin> &account, int type) {
        return ProtocolEvent::MessageEvent(account.toWeakRef(), QDateTime::currentDateTime(),
                                           QSharedPointer<ImContactItem>(), QStringLiteral("#r"),
                                           account->getId(), QString(), type, true);
    };
    using Type = ProtocolEvent::MessageEvent;
    // A conference flag alone or an end flag alone removes nothing.
    hub->onProtocolMessage(message(ggAccount, Type::MessageTypeConference));
    hub->onProtocolMessage(message(ggAccount, Type::MessageTypeEndConversation));
    QCOMPARE(controller->getContacts().size(), 2);
    // Both flags together remove the room of the account the event came from, leaving the im
    // account's room.
    hub->onProtocolMessage(
        message(ggAccount, Type::MessageTypeConference | Type::MessageTypeEndConversation));
    QCOMPARE(controller->getContacts(), (QList<QSharedPointer<Contact> >{onIm}));

    // Removing the conversation by name drops the remaining room of that name.
    hub->onRemoveConversation(QStringLiteral("#r"));
    QVERIFY(controller->getContacts().isEmpty());
}

void TestContactsController::downloadEndsAfterQuietPeriod()
{
    QSignalSpy finished(hub, &EventProxy::protocolDownloadContactFinished);
    // The spy counts the finished signal from the start of the download onward.
    hub->onProtocolDownloadContactStart();
    QTest::qWait(100);
    // The contact arrives 100 ms after the start. The 4000 ms timeout below lies under the 5000 ms
    // first deadline, so the signal can only come from the shortened one.
    hub->onProtocolContact(ProtocolEvent::ContactEvent(ggAccount.toWeakRef(),
                                                       QDateTime::currentDateTime(),
                                                       makeImItem(QStringLiteral("1"), ggAccount),
                                                       makeMetaContact(QStringLiteral("X"))));
    // A "gg" contact brings the end to 1000 ms after it, well before the first 5000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 4000);
    // Waiting 1500 ms more shows the end is signalled only once.
    QTest::qWait(1500);
    QCOMPARE(finished.count(), 1);
}

void TestContactsController::lookups()
{
    const auto jan = makeImItem(QStringLiteral("jan"), ggAccount);
    jan->setResource(QStringLiteral("dom"));
    // An item with no account.
    const auto unbound = makeImItem(QStringLiteral("ola"), QSharedPointer<ProtocolPlugin>());
    const auto janElsewhere = makeImItem(QStringLiteral("jan"), imAccount);
    const auto first = makeMetaContact(QStringLiteral("Jan"), {jan, unbound});
    const auto second = makeMetaContact(QStringLiteral("Jan"), {janElsewhere});
    // The second Jan, on the im account, is hidden.
    second->hide();
    const auto r = room(QStringLiteral("#r"), imAccount);
    const auto g = makeGroup(QStringLiteral("Praca"));
    controller->loadContacts({g}, {first, second, r});

    QCOMPARE(controller->findGroupByName(QStringLiteral("Praca")), g);
    // Group names match case-sensitively.
    QVERIFY(!controller->containsGroupByName(QStringLiteral("praca")));
    // Two contacts are named Jan, and the lookup returns first, the shown one listed before the
    // hidden second.
    QCOMPARE(controller->findContactByName(QStringLiteral("Jan")), first.staticCast<Contact>());
    // Rooms are found by name like other contacts.
    QCOMPARE(controller->findContactByName(QStringLiteral("#r")), r.staticCast<Contact>());
    // Names are not trimmed: a trailing space finds nothing.
    QVERIFY(!controller->containsContactByName(QStringLiteral("Jan ")));
    // Logins match without the resource; a login with "/dom" appended finds nothing.
    QCOMPARE(controller->findContactByLogin(QStringLiteral("jan")), first.staticCast<Contact>());
    QVERIFY(!controller->containsContactByLogin(QStringLiteral("jan/dom")));
    QCOMPARE(controller->findImContactItemByLogin(QStringLiteral("jan")), jan);
    QCOMPARE(controller->findImContactItemById(QStringLiteral("gg://jan/dom")), jan);
    QVERIFY(!controller->containsImContactItemById(QStringLiteral("gg://jan")));
    QCOMPARE(controller->findContactItemById(QStringLiteral("gg://jan"), ggAccount.data()),
             jan.staticCast<ContactItem>());
    QCOMPARE(controller->findContactItemById(QStringLiteral("jan"), imAccount.data()),
             janElsewhere.staticCast<ContactItem>());
    QCOMPARE(controller->findContactItemById(QStringLiteral("ola"), nullptr),
             unbound.staticCast<ContactItem>());
    // ola has no account, so searching for it under the gg account fails.
    QVERIFY(!controller->containsContactItemById(QStringLiteral("ola"), ggAccount.data()));
    // By account, the gg account gives only jan. A null weak pointer gives the items with no
    // account.
    QCOMPARE(controller->findContactItemByPlugin(ggAccount.toWeakRef()),
             (QList<QSharedPointer<ImContactItem> >{jan}));
    QCOMPARE(controller->findContactItemByPlugin(QWeakPointer<ProtocolPlugin>()),
             (QList<QSharedPointer<ImContactItem> >{unbound}));
    // Room items are found by room name, case-sensitively, and a room name does not count as an im
    // login.
    QCOMPARE(controller->findRoomContactItemByRoom(QStringLiteral("#r")),
             r->getItem().staticCast<RoomContactItem>());
    QVERIFY(!controller->containsRoomContactItemByRoom(QStringLiteral("#R")));
    QVERIFY(!controller->containsImContactItemByLogin(QStringLiteral("#r")));
    // toSharePtr maps a raw pointer back to the listed shared pointer, hidden contacts included;
    // an unlisted contact gives null.
    QCOMPARE(controller->toSharePtr(second.data()), second.staticCast<Contact>());
    QVERIFY(controller->toSharePtr(makeMetaContact(QStringLiteral("x")).data()).isNull());
}

void TestContactsController::uniqueNames()
{
    // The listed names are Jan, Jan(2) and Ola(2) twice; there is no plain Ola or Ewa.
    controller->loadContacts({}, {makeMetaContact(QStringLiteral("Jan")), makeMetaContact(QStringLiteral("Jan(2)")),
                                  makeMetaContact(QStringLiteral("Ola(2)")), makeMetaContact(QStringLiteral("Ola(2)"))});
    // A suffix is added even when the plain name is free, as Ewa(2) shows, and the two Ola(2)
    // entries lead to Ola(4).
    QCOMPARE(controller->getUniqueName(QStringLiteral("Jan")), QStringLiteral("Jan(3)"));
    QCOMPARE(controller->getUniqueName(QStringLiteral("Ola")), QStringLiteral("Ola(4)"));
    QCOMPARE(controller->getUniqueName(QStringLiteral("Ewa")), QStringLiteral("Ewa(2)"));
    // The group names the controller holds back; Pozostali, one of them, is also refused as a
    // protocol group.
    QCOMPARE(controller->getBlackListGroups(),
             QStringList({"Velmoras", "Grupa tymczasowa", "Pozostali"}));
}

HOLLET_TEST_MAIN(TestContactsController)
#include "tst_contactscontroller.moc"
