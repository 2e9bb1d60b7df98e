// The single contact row: its lookups by item kind, its order among single rows, its own
// delete and refresh, and its menus for IM items and rooms.

#include <QPointer>
#include <QSignalSpy>

#include <ContactList/addresscontactitem.h>
#include <ContactList/metacontact.h>
#include <ContactList/phonecontactitem.h>
#include <ContactList/roomcontactitem.h>
#include <ContactList/singlecontact.h>
#include <TreeView/menuaction.h>
#include <TreeView/singlecontacttreeitem.h>

#include "contactrowtools.h"
#include "recordingactionhelper.h"
#include "testaccount.h"
#include "testmain.h"

namespace {

// Rows made from short descriptions, with the owners kept alive:
// "im:<name>:<state>", "room:<name>", "orphan" (an IM item nobody owns), "none".
class RowMaker
{
public:
    // Splits the description on ':'. "im:Ala:5" gives an IM item with login "ala" in state 5,
    // owned by a meta contact named "Ala". "room:Kanal" gives a room "Kanal" with id "#Kanal".
    // "orphan" has no second part, so its item gets no owner. "none" builds a row over a null
    // item. Rows and owners stay in the maker's lists, so the returned pointer and the row's owner
    // live as long as the maker.
    SingleContactTreeItem *make(const QString &description)
    {
        const QStringList parts = description.split(QLatin1Char(':'));
        QSharedPointer<ContactItem> item;
        if (parts.at(0) == QLatin1String("im")) {
            item = makeImItem(parts.value(1).toLower(), account, Protocol::State(parts.value(2).toInt()));
        } else if (parts.at(0) == QLatin1String("room")) {
            item = makeRoomItem(parts.value(1), QStringLiteral("#") + parts.value(1), account);
        } else if (parts.at(0) == QLatin1String("orphan")) {
            item = makeImItem(QStringLiteral("orphan"), account, Protocol::StateAvailable);
        }
        // Dropping an owner from this list later takes it away from the row, as the gone-owner
        // test does.
        if (item && parts.size() > 1)
            owners << makeMetaContact(parts.at(1), {item});
        rows << QSharedPointer<SingleContactTreeItem>(new SingleContactTreeItem(item));
        return rows.last().data();
    }

    // One scripted account is shared by every item the maker builds.
    QSharedPointer<ProtocolPlugin> account = TestAccount::makeScripted(QStringLiteral("acc"));
    QList<QSharedPointer<MetaContact>> owners;
    QList<QSharedPointer<SingleContactTreeItem>> rows;
};

// An item of the kind: "im" (login "jan"), "room" ("#p"), "phone", "address"; none else.
QSharedPointer<ContactItem> itemOfKind(const QString &kind,
                                       const QSharedPointer<ProtocolPlugin> &account)
{
    // Any other kind, such as "none", gives a null item.
    if (kind == QLatin1String("im"))
        return makeImItem(QStringLiteral("jan"), account);
    if (kind == QLatin1String("room"))
        return makeRoomItem(QStringLiteral("Pokój"), QStringLiteral("#p"), account);
    if (kind == QLatin1String("phone"))
        return makePhoneItem(QStringLiteral("600"));
    if (kind == QLatin1String("address"))
        return makeAddressItem(QStringLiteral("Nowak"));
    return QSharedPointer<ContactItem>();
}

// The full IM menu in its shown order, with "--" as the separator. The data rows mark entries by
// index: 0 archive, 1 chat, 2 conference, 5 send file, 6 send sms, 8 authorization request, 9 copy
// description.
QStringList imEntries()
{
    return {QStringLiteral("Archiwum"), QStringLiteral("Rozmowa"), QStringLiteral("Konferencja"),
            QStringLiteral("Usuń"), QStringLiteral("Edytuj"), QStringLiteral("Wyślij plik"),
            QStringLiteral("Wyślij sms"), QStringLiteral("--"),
            QStringLiteral("Wyślij prośbę o autoryzację"), QStringLiteral("Kopiuj opis")};
}

} // namespace

class TestSingleContactTreeItem : public QObject
{
    Q_OBJECT

private slots:
    void lookupsAnswerByTheItemsKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("metaOwner");
        // A space-separated list of lookups. "im protocol" means the IM and the protocol lookups
        // both return the item, while a room counts as protocol but not IM.
        QTest::addColumn<QString>("answers"); // the lookups that give the item
        QTest::newRow("IM item of a meta contact") << "im" << true << "im protocol";
        QTest::newRow("IM item of a plain contact") << "im" << false << "im protocol";
        QTest::newRow("room") << "room" << true << "room protocol";
        QTest::newRow("phone") << "phone" << true << "phone";
        QTest::newRow("address") << "address" << false << "address";
        QTest::newRow("no item") << "none" << false << "";
    }

    // getContact() returns the owner of either kind, getMetaContact() only a meta owner, and
    // getFirstContactItem() returns the item of every kind. Each other lookup is non-null only
    // when it appears among the answers.
    void lookupsAnswerByTheItemsKind()
    {
        QFETCH(QString, kind);
        QFETCH(bool, metaOwner);
        QFETCH(QString, answers);
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        const QSharedPointer<ContactItem> item = itemOfKind(kind, account);
        QSharedPointer<Contact> owner;
        if (item && metaOwner)
            owner = makeMetaContact(QStringLiteral("Jan"), {item});
        else if (item)
            owner = makeSingleContact(QStringLiteral("Jan"), item);

        // The row is made after its owner exists, since it finds the owner through the item.
        const SingleContactTreeItem row(item);
        // SkipEmptyParts turns the empty answers of "no item" into an empty list, so every typed
        // lookup is expected to be null.
        const QStringList gives = answers.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QCOMPARE(row.getContact(), owner);
        QCOMPARE(row.getMetaContact().isNull(), !(item && metaOwner));
        QCOMPARE(row.getFirstContactItem(), item);
        QCOMPARE(!row.getFirstImContactItem().isNull(), gives.contains(QLatin1String("im")));
        QCOMPARE(!row.getFirstRoomContactItem().isNull(), gives.contains(QLatin1String("room")));
        QCOMPARE(!row.getFirstProtocolContactItem().isNull(),
                 gives.contains(QLatin1String("protocol")));
        QCOMPARE(!row.getFirstPhoneContactItem().isNull(), gives.contains(QLatin1String("phone")));
        QCOMPARE(!row.getFirstAddressContactItem().isNull(),
                 gives.contains(QLatin1String("address")));
    }

    // The first phone follows the meta contact's item order and skips the IM item before it. An
    // IM-only or empty meta contact gives null.
    void firstPhoneIsTheFirstInItemOrder()
    {
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        const auto phoneA = makePhoneItem(QStringLiteral("600"));
        const auto phoneB = makePhoneItem(QStringLiteral("700"));
        const auto withPhones = makeMetaContact(
            QStringLiteral("Jan"), {makeImItem(QStringLiteral("jan"), account), phoneA, phoneB});
        QCOMPARE(SingleContactTreeItem::findFirstPhoneContactItem(withPhones.data()),
                 phoneA.staticCast<PhoneContactItem>());
        const auto imOnly = makeMetaContact(QStringLiteral("Ola"),
                                            {makeImItem(QStringLiteral("ola"), account)});
        QVERIFY(SingleContactTreeItem::findFirstPhoneContactItem(imOnly.data()).isNull());
        QVERIFY(SingleContactTreeItem::findFirstPhoneContactItem(
                    makeMetaContact(QStringLiteral("Pusty")).data())
                    .isNull());
    }

    void orderByPresenceThenName_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("aBeforeB");
        QTest::addColumn<bool>("bBeforeA");
        // Both directions are checked, so a pair where neither comes first is asserted as equal
        // rank. As the rows show, names compare without regard to case. An IM row never sorts
        // before a room, but a room whose name sorts first goes before an IM row. Rows with no
        // owner or no item sort after owned ones.
        QTest::newRow("same rank: by name") << "im:Ala:5" << "im:bartek:2" << true << false;
        QTest::newRow("available before offline") << "im:Zenon:2" << "im:Ala:1" << true << false;
        QTest::newRow("invisible before offline") << "im:Zenon:4" << "im:Ala:1" << true << false;
        QTest::newRow("do not disturb and away alike") << "im:Zenon:3" << "im:Ala:5" << false
                                                       << true;
        QTest::newRow("names differing in case") << "im:ola:2" << "im:Ola:6" << false << false;
        QTest::newRow("two rooms, case") << "room:Kanal" << "room:kanal" << false << false;
        QTest::newRow("IM row never before a room") << "im:Ala:2" << "room:Zosia" << false
                                                    << false;
        QTest::newRow("a room sorting first goes first") << "im:Ala:2" << "room:Agata" << false
                                                         << true;
        QTest::newRow("ownerless after owned") << "orphan" << "im:Ala:1" << false << true;
        QTest::newRow("no item after owned") << "none" << "room:Ala" << false << true;
        QTest::newRow("two ownerless") << "orphan" << "none" << false << false;
    }

    void orderByPresenceThenName()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, aBeforeB);
        QFETCH(bool, bBeforeA);
        RowMaker maker;
        const SingleContactTreeItem *rowA = maker.make(a);
        const SingleContactTreeItem *rowB = maker.make(b);
        QCOMPARE(*rowA < *rowB, aBeforeB);
        QCOMPARE(*rowB < *rowA, bBeforeA);
        // Through the base-class reference, the comparison must give the same answers as the
        // direct one.
        const AbstractContactTreeItem &baseA = *rowA;
        const AbstractContactTreeItem &baseB = *rowB;
        QCOMPARE(baseA < baseB, aBeforeB);
        QCOMPARE(baseB < baseA, bBeforeA);
    }

    // Jan is available and Zenon offline, so Jan's row sorts first while its owner exists.
    void aRowWhoseOwnerIsGoneSortsLastAndStillDeletes()
    {
        RecordingActionHelper helper;
        RowMaker maker;
        SingleContactTreeItem *row = maker.make(QStringLiteral("im:Jan:2"));
        const SingleContactTreeItem *other = maker.make(QStringLiteral("im:Zenon:1"));
        QVERIFY(*row < *other);
        // Jan's owner was made first, so this drops the maker's only hold on it. The checks below
        // show the row then sees no contact.
        maker.owners.removeFirst();
        QVERIFY(row->getContact().isNull());
        QVERIFY(row->getMetaContact().isNull());
        // Without an owner the row drops behind even an offline one and renders no markup, yet its
        // "delete" link still hands the helper its IM item by login.
        QVERIFY(!(*row < *other));
        QVERIFY(*other < *row);
        QCOMPARE(row->toXML(), QString());
        row->handleLink(&helper, QStringLiteral("delete"), QString());
        QCOMPARE(helper.calls, QStringList{QStringLiteral("deleteContactItems | jan")});
    }

    // IM items and rooms are handed over, the room by its id "#p". A phone or no item is handed
    // over as null.
    void deleteHandsTheProtocolItemOrNull_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("call");
        QTest::newRow("IM item") << "im" << "deleteContactItems | jan";
        QTest::newRow("room") << "room" << "deleteContactItems | #p";
        QTest::newRow("phone") << "phone" << "deleteContactItems | null";
        QTest::newRow("no item") << "none" << "deleteContactItems | null";
    }

    void deleteHandsTheProtocolItemOrNull()
    {
        QFETCH(QString, kind);
        QFETCH(QString, call);
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        const QSharedPointer<ContactItem> item = itemOfKind(kind, account);
        SingleContactTreeItem row(item);
        RecordingActionHelper helper;
        // Delete reaches the helper only between requestContextMenu and hideContextMenu: the calls
        // before and after add nothing, so exactly one call is recorded.
        row.actionDelete();
        QVERIFY(helper.calls.isEmpty());
        row.requestContextMenu(&helper);
        row.actionDelete();
        row.hideContextMenu();
        row.actionDelete();
        QCOMPARE(helper.calls, QStringList{call});
    }

    // Refreshing an IM row, a room row and a row with no item changes neither the IM item's state
    // nor its description, and asks nothing of the account.
    void refreshTouchesNothing()
    {
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        const auto item = makeImItem(QStringLiteral("jan"), account, Protocol::StateAway,
                                     QStringLiteral("opis"));
        const auto owner = makeMetaContact(QStringLiteral("Jan"), {item});
        SingleContactTreeItem row(item);
        row.actionRefresh();
        SingleContactTreeItem(makeRoomItem(QStringLiteral("P"), QStringLiteral("#p"), account))
            .actionRefresh();
        SingleContactTreeItem(QSharedPointer<ContactItem>()).actionRefresh();
        QCOMPARE(item->getState(), Protocol::StateAway);
        QCOMPARE(item->getDescription(), QStringLiteral("opis"));
        QVERIFY(account.staticCast<TestAccount>()->calls.isEmpty());
    }

    void imMenuFollowsTheItem_data()
    {
        QTest::addColumn<bool>("withAccount");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("sendsFiles");
        QTest::addColumn<bool>("authorized");
        // "meta+phone" adds a phone item to the meta contact, which is what leaves "Wyślij sms"
        // enabled in the other rows.
        QTest::addColumn<QString>("owner"); // "meta+phone", "meta", "plain"
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("everything offered") << true << 2 << "opis" << true << false
                                            << "meta+phone" << imEntries();
        // Offline disables only file sending. A meta contact without a phone, or a plain owner,
        // disables sms. Being authorized hides the authorization request, and an empty description
        // disables copying it. With no account, archive, chat, conference and file sending are
        // disabled and the request is hidden.
        QStringList offline = imEntries();
        offline[5] += QStringLiteral(" (disabled)");
        QTest::newRow("offline") << true << 1 << "opis" << true << false << "meta+phone"
                                 << offline;
        QStringList noPhone = imEntries();
        noPhone[6] += QStringLiteral(" (disabled)");
        QTest::newRow("meta contact without phone") << true << 2 << "opis" << true << false
                                                    << "meta" << noPhone;
        QTest::newRow("no meta contact") << true << 2 << "opis" << true << false << "plain"
                                         << noPhone;
        QStringList authorized = imEntries();
        authorized[8] += QStringLiteral(" (hidden)");
        authorized[9] += QStringLiteral(" (disabled)");
        QTest::newRow("authorized, no description") << true << 2 << "" << true << true
                                                    << "meta+phone" << authorized;
        QStringList noAccount = imEntries();
        for (int i : {0, 1, 2, 5})
            noAccount[i] += QStringLiteral(" (disabled)");
        noAccount[8] += QStringLiteral(" (hidden)");
        QTest::newRow("no account") << false << 2 << "opis" << true << false << "meta+phone"
                                    << noAccount;
    }

    void imMenuFollowsTheItem()
    {
        QFETCH(bool, withAccount);
        QFETCH(int, state);
        QFETCH(QString, description);
        QFETCH(bool, sendsFiles);
        QFETCH(bool, authorized);
        QFETCH(QString, owner);
        QFETCH(QStringList, entries);
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        account->sendsFiles = sendsFiles;
        account->authorized = authorized;
        const auto item = makeImItem(QStringLiteral("jan"),
                                     withAccount ? account : QSharedPointer<TestAccount>(),
                                     Protocol::State(state), description);
        QSharedPointer<Contact> contact;
        if (owner == QLatin1String("plain"))
            contact = makeSingleContact(QStringLiteral("Jan"), item);
        else if (owner == QLatin1String("meta"))
            contact = makeMetaContact(QStringLiteral("Jan"), {item});
        else
            contact = makeMetaContact(QStringLiteral("Jan"), {item, makePhoneItem(QStringLiteral("600"))});
        SingleContactTreeItem row(item);
        RecordingActionHelper helper;
        row.requestContextMenu(&helper);
        // Entries come back as their texts, with " (disabled)" or " (hidden)" appended, in the
        // form the data rows expect.
        QCOMPARE(describeMenu(shownMenu()), entries);
        row.hideContextMenu();
        // For an offline item the menu disables file sending without ever asking the account
        // whether it can send a file to "jan".
        if (state <= 1)
            QVERIFY(!account->asked.contains(QStringLiteral("canSendFile | jan")));
    }

    // The second request shows the same menu with the same number of entries, but its states are
    // worked out again. File sending turns off once the item is offline, copying the description
    // turns on once there is one, and sms turns on once the owner gains a phone.
    void theImMenuIsBuiltOnceAndItsStatesFollowTheItem()
    {
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        account->sendsFiles = true;
        const auto item = makeImItem(QStringLiteral("jan"), account, Protocol::StateAvailable);
        const auto owner = makeMetaContact(QStringLiteral("Jan"), {item});
        SingleContactTreeItem row(item);
        RecordingActionHelper helper;
        row.requestContextMenu(&helper);
        QMenu *menu = shownMenu();
        const QStringList first = describeMenu(menu);
        QVERIFY(menuEntry(menu, QStringLiteral("actionTransfer"))->isEnabled());

        item->setState(Protocol::StateOffline);
        item->setDescription(QStringLiteral("zaraz"));
        owner->addItem(makePhoneItem(QStringLiteral("600")));
        row.requestContextMenu(&helper);
        QCOMPARE(shownMenu(), menu);
        QCOMPARE(menu->actions().size(), first.size());
        QVERIFY(!menuEntry(menu, QStringLiteral("actionTransfer"))->isEnabled());
        QVERIFY(menuEntry(menu, QStringLiteral("actionCopyDesc"))->isEnabled());
        QVERIFY(menuEntry(menu, QStringLiteral("actionSms"))->isEnabled());

        // Each entry reaches its slot once.
        menuEntry(menu, QStringLiteral("actionChat"))->trigger();
        menuEntry(menu, QStringLiteral("actionConference"))->trigger();
        menuEntry(menu, QStringLiteral("actionAuthorize"))->trigger();
        menuEntry(menu, QStringLiteral("actionArchive"))->trigger();
        menuEntry(menu, QStringLiteral("actionSms"))->trigger();
        menuEntry(menu, QStringLiteral("actionEdit"))->trigger();
        menuEntry(menu, QStringLiteral("actionTransfer"))->trigger();
        menuEntry(menu, QStringLiteral("actionDelete"))->trigger();
        // Chat, conference and authorization go to the account with the item's login. Archive,
        // file sending and delete go to the helper with the login, while sms and edit carry the
        // owner's name "Jan". Each list keeps trigger order.
        QCOMPARE(account->calls, (QStringList{QStringLiteral("startChat | jan"),
                                              QStringLiteral("startConference | jan"),
                                              QStringLiteral("authorize | jan")}));
        QCOMPARE(helper.calls, (QStringList{QStringLiteral("showArchive | jan"),
                                            QStringLiteral("sendSms | Jan"),
                                            QStringLiteral("editContact | Jan"),
                                            QStringLiteral("sendFile | jan"),
                                            QStringLiteral("deleteContactItems | jan")}));
        row.hideContextMenu();
    }

    void roomMenuJoinsAndLeaves()
    {
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        // The account is disconnected, yet the room menu still offers opening and leaving, and
        // joining still reaches the account with the room id.
        account->connected = false;
        const auto room = makeRoomItem(QStringLiteral("Pokój"), QStringLiteral("#p"), account);
        const auto owner = makeMetaContact(QStringLiteral("Kanał"), {room});
        SingleContactTreeItem row(room);
        RecordingActionHelper helper;
        row.requestContextMenu(&helper);
        QMenu *menu = shownMenu();
        QCOMPARE(describeMenu(menu),
                 (QStringList{QStringLiteral("Otwórz kanał"), QStringLiteral("Opuść kanał")}));
        // A second request reuses the menu instead of adding its two entries again.
        row.requestContextMenu(&helper);
        QCOMPARE(shownMenu(), menu);
        QCOMPARE(menu->actions().size(), 2);
        menuEntry(menu, QStringLiteral("actionJoin"))->trigger();
        QCOMPARE(account->calls, QStringList{QStringLiteral("joinRoom | #p")});
        row.hideContextMenu();
    }

    void otherItemsGetNoMenu_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("phone") << "phone";
        QTest::newRow("address") << "address";
        QTest::newRow("none") << "none";
    }

    // Phone, address and empty rows get no menu even with a helper, and render no markup.
    void otherItemsGetNoMenu()
    {
        QFETCH(QString, kind);
        SingleContactTreeItem row(itemOfKind(kind, QSharedPointer<ProtocolPlugin>()));
        RecordingActionHelper helper;
        row.requestContextMenu(&helper);
        QCOMPARE(shownMenu(), nullptr);
        QCOMPARE(row.toXML(), QString());
    }

    void aMenuActionHandsOnItsItem()
    {
        QSharedPointer<ContactItem> item = makePhoneItem(QStringLiteral("600"));
        QMenu menu;
        // A QPointer is used so the entry can be deleted by hand below while the menu still
        // parents it.
        QPointer<MenuAction> entry = new MenuAction(QStringLiteral("Numer"), item, &menu);
        auto *empty = new MenuAction(QStringLiteral("Nic"), QSharedPointer<ContactItem>(), &menu);
        QCOMPARE(entry->text(), QStringLiteral("Numer"));
        QCOMPARE(entry->parent(), &menu);
        QSignalSpy handed(entry.data(), &MenuAction::triggered);
        QSignalSpy handedNothing(empty, &MenuAction::triggered);
        entry->trigger();
        empty->trigger();
        QCOMPARE(handed.size(), 1);
        // The signal carries the entry's own item, and the entry made with a null item emits a
        // null pointer.
        QCOMPARE(handed.first().first().value<QSharedPointer<ContactItem>>(), item);
        QCOMPARE(handedNothing.size(), 1);
        QVERIFY(handedNothing.first().first().value<QSharedPointer<ContactItem>>().isNull());

        // The entry keeps its item alive until it goes.
        const QWeakPointer<ContactItem> watched = item;
        // The spy's recorded arguments hold a copy of the item, so they are cleared before the
        // check. Otherwise the item would outlive the entry.
        handed.clear();
        item.reset();
        QVERIFY(!watched.isNull());
        delete entry.data();
        QVERIFY(watched.isNull());
    }
};

HOLLET_TEST_MAIN(TestSingleContactTreeItem)
#include "tst_singlecontacttreeitem.moc"
