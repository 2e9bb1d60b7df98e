// The meta-contact row: its lookups, top state, order, strip id and per-item actions, and its
// context menu with one submenu per further IM item.

#include <QClipboard>
#include <QPointer>

#include <ContactList/addresscontactitem.h>
#include <ContactList/metacontact.h>
#include <ContactList/phonecontactitem.h>
#include <ContactList/roomcontactitem.h>
#include <TreeView/metacontacttreeitem.h>

#include "contactrowtools.h"
#include "recordingactionhelper.h"
#include "testaccount.h"
#include "testmain.h"

using StateList = QList<int>;
// Makes StateList usable as a QTest column type, so the data functions below can pass lists of
// state numbers through QFETCH.
Q_DECLARE_METATYPE(StateList)

namespace {

// A meta contact with one IM item per state, on one account, logins "<name>0", "<name>1"...
QSharedPointer<MetaContact> withStates(const QString &name, const StateList &states,
                                       const QSharedPointer<ProtocolPlugin> &account)
{
    // Each state becomes one IM item in list order, so a state's place in a data row is its item's
    // place in the contact; an empty list gives a meta contact with no items.
    QList<QSharedPointer<ContactItem>> items;
    for (int i = 0; i < states.size(); ++i)
        items << makeImItem(name + QString::number(i), account, Protocol::State(states.at(i)));
    return makeMetaContact(name, items);
}

// The ten top-level entries of a meta row's menu in the order describeMenu reports them, with the
// separator at index 7; the tests mark entries by index with " (disabled)" or " (hidden)", so
// changing this order changes what every such index means.
QStringList topEntries(const QStringList &tail = {})
{
    return QStringList{QStringLiteral("Archiwum"), QStringLiteral("Rozmowa"),
                       QStringLiteral("Konferencja"), QStringLiteral("Usuń"),
                       QStringLiteral("Edytuj"), QStringLiteral("Wyślij plik"),
                       QStringLiteral("Wyślij sms"), QStringLiteral("--"),
                       QStringLiteral("Wyślij prośbę o autoryzację"),
                       QStringLiteral("Kopiuj opis")}
        + tail;
}

} // namespace

class TestMetaContactTreeItem : public QObject
{
    Q_OBJECT

private slots:
    // The items are laid out so each lookup must skip something: the phone item comes first, so
    // the any-kind lookup returns it while the IM lookups skip to i1, and the room sits between
    // the two IM items.
    void lookupsFindTheFirstItemOfEachKind()
    {
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        const auto phone = makePhoneItem(QStringLiteral("600"));
        const auto first = makeImItem(QStringLiteral("i1"), account, Protocol::StateAway);
        const auto room = makeRoomItem(QStringLiteral("Pokój"), QStringLiteral("#room"), account);
        const auto second = makeImItem(QStringLiteral("i2"), account, Protocol::StateAvailable);
        const auto contact = makeMetaContact(QStringLiteral("Jan"), {phone, first, room, second});
        MetaContactTreeItem row(contact);

        QCOMPARE(row.getContact(), contact.staticCast<Contact>());
        QCOMPARE(row.getMetaContact(), contact);
        QCOMPARE(row.getFirstContactItem(), phone);
        QCOMPARE(row.getFirstPhoneContactItem(), phone.staticCast<PhoneContactItem>());
        QCOMPARE(row.getFirstImContactItem(), first);
        QCOMPARE(row.getFirstProtocolContactItem(), first.staticCast<ProtocolContactItem>());
        QCOMPARE(row.getFirstRoomContactItem(), room);
        QVERIFY(row.getFirstAddressContactItem().isNull());
        // Only IM items are counted: of the four items, the phone and the room are left out,
        // giving 2.
        QCOMPARE(row.getItemsCount(), 2);
        // Positions start as one index per IM item present when the row was built, here 0 and 1.
        QCOMPARE(row.getActualAccountsPositions(), (QList<int>{0, 1}));
        // i1 is away and i2 available; these two rank alike, so the earlier item, i1, gives the
        // top state.
        QCOMPARE(row.getTopState(), Protocol::StateAway);

        // Later items are seen by every lookup but leave the positions as they were.
        const auto address = makeAddressItem(QStringLiteral("Nowak"));
        contact->addItem(makeImItem(QStringLiteral("i3"), account, Protocol::StateOffline));
        contact->addItem(address);
        // Three now: i1, i2 and the added offline i3; the address item is not counted.
        QCOMPARE(row.getItemsCount(), 3);
        QCOMPARE(row.getFirstAddressContactItem(), address.staticCast<AddressContactItem>());
        QCOMPARE(row.getActualAccountsPositions(), (QList<int>{0, 1}));
        // Setting replaces the stored list, and the getter then returns it exactly as given.
        row.setActualAccountsPositions({1, 0, 2});
        QCOMPARE(row.getActualAccountsPositions(), (QList<int>{1, 0, 2}));
        // A fresh row reports false until the setter is called.
        QVERIFY(!row.isSortableInitialized());
        row.setSortableInitialized(true);
        QVERIFY(row.isSortableInitialized());
    }

    void emptyAndMissingMetaContactsGiveNull_data()
    {
        QTest::addColumn<bool>("withContact");
        QTest::newRow("no items") << true;
        QTest::newRow("no meta contact") << false;
    }

    // Both rows give null from every lookup. They differ only in getContact and in the id, which
    // keeps its fixed prefix when a meta contact exists and is empty without one.
    void emptyAndMissingMetaContactsGiveNull()
    {
        QFETCH(bool, withContact);
        MetaContactTreeItem row(withContact ? makeMetaContact(QStringLiteral("Pusty"))
                                            : QSharedPointer<MetaContact>());
        QCOMPARE(row.getContact().isNull(), !withContact);
        QVERIFY(row.getFirstContactItem().isNull());
        QVERIFY(row.getFirstImContactItem().isNull());
        QVERIFY(row.getFirstProtocolContactItem().isNull());
        QVERIFY(row.getFirstRoomContactItem().isNull());
        QVERIFY(row.getFirstPhoneContactItem().isNull());
        QVERIFY(row.getFirstAddressContactItem().isNull());
        QCOMPARE(row.getItemsCount(), 0);
        QVERIFY(row.getActualAccountsPositions().isEmpty());
        // With no IM items the top state falls back to StateDoNotDisturb, the same value the
        // "none" row of the next test expects.
        QCOMPARE(row.getTopState(), Protocol::StateDoNotDisturb);
        QCOMPARE(row.getIdForJs().isEmpty(), !withContact);
    }

    // Trace of "available wins late": the states are 4, 8, 2, 6. The 2 outranks the items before
    // it, and the 6 after it does not displace it, so the result is 2. When two states rank alike,
    // as 5 and 2 or 1 and 7, the earlier item wins.
    void topStateIsTheFirstOfTheBestRank_data()
    {
        QTest::addColumn<StateList>("states");
        QTest::addColumn<int>("top");
        QTest::newRow("away before available") << StateList{5, 2} << 5;
        QTest::newRow("invisible above offline") << StateList{1, 4} << 4;
        QTest::newRow("offline and mobile rank alike") << StateList{1, 7} << 1;
        QTest::newRow("unset then do not disturb") << StateList{0, 3} << 3;
        QTest::newRow("available wins late") << StateList{4, 8, 2, 6} << 2;
        QTest::newRow("tune then primitives") << StateList{8, 9} << 8;
        QTest::newRow("none") << StateList{} << int(Protocol::StateDoNotDisturb);
    }

    void topStateIsTheFirstOfTheBestRank()
    {
        QFETCH(StateList, states);
        QFETCH(int, top);
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        // Logins are Ola0, Ola1 and so on, all on one scripted account, so the items differ only
        // in state.
        MetaContactTreeItem row(withStates(QStringLiteral("Ola"), states, account));
        QCOMPARE(int(row.getTopState()), top);
    }

    // Each row checks both directions. A tie therefore shows as false both ways, as in the
    // case-only name difference, where neither row precedes the other.
    void orderByImItemsRankAndName_data()
    {
        QTest::addColumn<QString>("nameA");
        QTest::addColumn<StateList>("statesA");
        QTest::addColumn<QString>("nameB");
        QTest::addColumn<StateList>("statesB");
        QTest::addColumn<bool>("aBeforeB");
        QTest::addColumn<bool>("bBeforeA");
        // Rank is compared first and names only on equal rank. So "Zenon", with a single offline
        // IM item, still precedes "anna", who has none.
        QTest::newRow("IM items before none, whatever the name")
            << "Zenon" << StateList{1} << "anna" << StateList{} << true << false;
        QTest::newRow("available before invisible")
            << "Zenon" << StateList{2} << "anna" << StateList{4} << true << false;
        QTest::newRow("invisible before offline")
            << "Zenon" << StateList{4} << "anna" << StateList{1} << true << false;
        // These two states rank alike, so "anna" precedes "Bartek" by name and a < b is false.
        QTest::newRow("available and do not disturb: by name")
            << "Bartek" << StateList{2} << "anna" << StateList{3} << false << true;
        // Names are compared lower-cased, so "anna" precedes "Bartek" even though 'B' comes before
        // 'a' in a plain case-sensitive comparison.
        QTest::newRow("names lower-cased")
            << "anna" << StateList{5} << "Bartek" << StateList{6} << true << false;
        QTest::newRow("names differing in case only")
            << "Ola" << StateList{2} << "ola" << StateList{2} << false << false;
        QTest::newRow("without IM items: by name")
            << "anna" << StateList{} << "Bartek" << StateList{} << true << false;
        // Zenon's first item is offline but the second is available, so his top state outranks
        // anna's invisible item.
        QTest::newRow("top state decides, not the first item")
            << "Zenon" << StateList{1, 2} << "anna" << StateList{4} << true << false;
        QTest::newRow("offline and mobile rank alike")
            << "b" << StateList{1} << "a" << StateList{7} << false << true;
    }

    void orderByImItemsRankAndName()
    {
        QFETCH(QString, nameA);
        QFETCH(StateList, statesA);
        QFETCH(QString, nameB);
        QFETCH(StateList, statesB);
        QFETCH(bool, aBeforeB);
        QFETCH(bool, bBeforeA);
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        MetaContactTreeItem a(withStates(nameA, statesA, account));
        MetaContactTreeItem b(withStates(nameB, statesB, account));
        QCOMPARE(a < b, aBeforeB);
        QCOMPARE(b < a, bBeforeA);
        // The contact rows' order hands two meta rows to this one.
        const AbstractContactTreeItem &baseA = a;
        const AbstractContactTreeItem &baseB = b;
        QCOMPARE(baseA < baseB, aBeforeB);
        QCOMPARE(baseB < baseA, bBeforeA);
    }

    // The order a row keeps follows its contact: a state change, a rename, an item added,
    // removed or replaced, and the state of an item that joined later. Row a, "Bartek", starts
    // with the given states; row b, "anna", has one offline IM item.
    void orderFollowsTheContact_data()
    {
        QTest::addColumn<StateList>("statesA");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("aBeforeB");
        // Trace: both rows start with one offline item, so names decide and "anna" precedes
        // "Bartek". Making a's item away raises its rank and puts it first.
        QTest::newRow("state of the item") << StateList{1} << "state" << true;
        QTest::newRow("state of a later item") << StateList{1, 1} << "second state" << true;
        QTest::newRow("rename") << StateList{1} << "rename" << true;
        QTest::newRow("IM item added") << StateList{} << "add" << true;
        // Here a starts first with an available item. Once that item is removed, a has no IM items
        // left and falls behind b.
        QTest::newRow("IM item removed") << StateList{2} << "remove" << false;
        QTest::newRow("items replaced") << StateList{1} << "replace" << true;
        // This row first adds an offline item, which leaves a behind b. Only the later state
        // change of that added item moves a ahead.
        QTest::newRow("state of an added item") << StateList{1} << "add, then state" << true;
    }

    void orderFollowsTheContact()
    {
        QFETCH(StateList, statesA);
        QFETCH(QString, change);
        QFETCH(bool, aBeforeB);
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        const QSharedPointer<MetaContact> contactA = withStates(QStringLiteral("Bartek"), statesA, account);
        MetaContactTreeItem a(contactA);
        MetaContactTreeItem b(withStates(QStringLiteral("anna"), {1}, account));
        // Every row starts in the opposite order to its expected result, so each change must flip
        // the order.
        QCOMPARE(a < b, !aBeforeB);
        const auto imItem = [&](Protocol::State state) {
            return makeImItem(QStringLiteral("new"), account, state);
        };
        if (change == QLatin1String("state")) {
            contactA->getItems<ImContactItem>().first()->setState(Protocol::StateAway);
        } else if (change == QLatin1String("second state")) {
            contactA->getItems<ImContactItem>().last()->setState(Protocol::StateAvailable);
        } else if (change == QLatin1String("rename")) {
            contactA->setName(QStringLiteral("Adam"));
        } else if (change == QLatin1String("add")) {
            contactA->addItem(imItem(Protocol::StateAvailable));
        } else if (change == QLatin1String("remove")) {
            // getItem(0) is a's only item in the "remove" row.
            contactA->removeItem(contactA->getItem(0));
        } else if (change == QLatin1String("replace")) {
            // setItems drops the offline item and installs a single invisible one, which outranks
            // b's offline item.
            contactA->setItems({imItem(Protocol::StateInvisible)});
        } else {
            // The intermediate check shows that adding the offline item alone keeps a after b. The
            // final comparison therefore depends on the state of an item that joined after the row
            // was built.
            const QSharedPointer<ImContactItem> added = imItem(Protocol::StateOffline);
            contactA->addItem(added);
            QCOMPARE(a < b, false);
            added->setState(Protocol::StateExtendedAway);
        }
        QCOMPARE(a < b, aBeforeB);
        QCOMPARE(b < a, !aBeforeB);
    }

    // The id is the fixed prefix "account_icons_" followed by the name percent-encoded as UTF-8,
    // with letters, digits and ".-_~" kept as they are. For example, 'Ł' is two UTF-8 bytes and
    // gives %C5%81. A literal '%' becomes %25, so it cannot start an escape. An empty name leaves
    // only the prefix.
    void idForJsIsThePercentEncodedName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::newRow("blank") << "Jan Nowak" << "account_icons_Jan%20Nowak";
        QTest::newRow("polish letter") << QStringLiteral("Łucja") << "account_icons_%C5%81ucja";
        QTest::newRow("unreserved kept") << "a.b-c_d~e" << "account_icons_a.b-c_d~e";
        QTest::newRow("percent") << "50%" << "account_icons_50%25";
        QTest::newRow("quotes and markup") << "<a'\">" << "account_icons_%3Ca%27%22%3E";
        QTest::newRow("empty") << "" << "account_icons_";
    }

    void idForJsIsThePercentEncodedName()
    {
        QFETCH(QString, name);
        QFETCH(QString, id);
        MetaContactTreeItem row(makeMetaContact(name));
        QCOMPARE(row.getIdForJs(), id);
    }

    // Only IM items that have an account reach an account. The phone item, the room, the IM item
    // with a null account and a null pointer each go through all three per-item slots, and neither
    // account may record a call.
    void perItemSlotsActOnImItemsWithAnAccount()
    {
        const auto first = TestAccount::makeScripted(QStringLiteral("first"));
        const auto second = TestAccount::makeScripted(QStringLiteral("second"));
        const auto i1 = makeImItem(QStringLiteral("i1"), first, Protocol::StateAvailable);
        const auto i2 = makeImItem(QStringLiteral("i2"), second, Protocol::StateAvailable);
        const auto orphan = makeImItem(QStringLiteral("orphan"), QSharedPointer<ProtocolPlugin>(),
                                       Protocol::StateAvailable);
        const auto phone = makePhoneItem(QStringLiteral("600"));
        const auto room = makeRoomItem(QStringLiteral("Pokój"), QStringLiteral("#r"), second);
        MetaContactTreeItem row(makeMetaContact(QStringLiteral("Jan"), {i1, i2, orphan, phone, room}));

        for (const QSharedPointer<ContactItem> &ignored :
             {phone, room.staticCast<ContactItem>(), orphan.staticCast<ContactItem>(),
              QSharedPointer<ContactItem>()}) {
            row.actionChat(ignored);
            row.actionConference(ignored);
            row.actionAuthorize(ignored);
        }
        QVERIFY(first->calls.isEmpty());
        QVERIFY(second->calls.isEmpty());

        // The calls go to the account of the item passed, here second, in the order the slots were
        // called.
        row.actionChat(i2);
        row.actionConference(i2);
        row.actionAuthorize(i2);
        QCOMPARE(second->calls, (QStringList{QStringLiteral("startChat | i2"),
                                             QStringLiteral("startConference | i2"),
                                             QStringLiteral("authorize | i2")}));
        QVERIFY(first->calls.isEmpty());

        // The top-level actions take the first IM item, through its own account.
        row.actionChat();
        row.actionConference();
        QCOMPARE(first->calls, (QStringList{QStringLiteral("startChat | i1"),
                                            QStringLiteral("startConference | i1")}));
    }

    // These actions go through the action helper that requestContextMenu hands to the row. Before
    // that call, and after hideContextMenu, they record nothing.
    void actionsThatNeedTheHelperDoNothingWithoutIt()
    {
        RecordingActionHelper helper;
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        const auto item = makeImItem(QStringLiteral("i1"), account, Protocol::StateAvailable);
        MetaContactTreeItem row(makeMetaContact(QStringLiteral("Jan"), {item}));

        row.actionDelete();
        row.actionTransfer(item);
        row.actionEdit();
        row.actionArchive();
        QVERIFY(helper.calls.isEmpty());

        row.requestContextMenu(&helper);
        row.actionDelete();
        row.actionTransfer(item);
        // A transfer to a phone item is dropped even while the helper is set, so only two calls
        // are recorded.
        row.actionTransfer(makePhoneItem(QStringLiteral("600")));
        QCOMPARE(helper.calls, (QStringList{QStringLiteral("deleteContacts | Jan"),
                                            QStringLiteral("sendFile | i1")}));

        // After the menu is hidden, the three actions, sms included, add nothing, so the count
        // stays at 2.
        row.hideContextMenu();
        row.actionDelete();
        row.actionTransfer(item);
        row.actionSms();
        QCOMPARE(helper.calls.size(), 2);
    }

    // The expected lists are built from topEntries by index. 5 is the file-transfer entry
    // (actionTransfer in later tests), 8 is the authorization request and 9 is the description
    // copy (actionCopyDesc), so these indices must follow topEntries' order.
    void topLevelEntriesFollowTheFirstItem_data()
    {
        QTest::addColumn<bool>("withAccount");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("sendsFiles");
        QTest::addColumn<bool>("authorized");
        QTest::addColumn<bool>("withPhone");
        QTest::addColumn<QStringList>("entries");

        QTest::newRow("online, everything offered")
            << true << 2 << "w pracy" << true << false << true << topEntries();
        // With state 1 only the transfer entry is disabled; every other entry stays as in the
        // online row.
        QTest::newRow("offline: only the transfer goes")
            << true << 1 << "w pracy" << true << false << true
            << topEntries().replaceInStrings(QStringLiteral("Wyślij plik"),
                                             QStringLiteral("Wyślij plik (disabled)"));
        // State 0 disables the transfer and the missing phone disables entry 6. The authorized
        // account hides entry 8, while the separator at 7 stays visible, unlike in the submenus.
        QStringList unset = topEntries();
        unset[5] += QStringLiteral(" (disabled)");
        unset[8] += QStringLiteral(" (hidden)");
        unset[6] += QStringLiteral(" (disabled)");
        QTest::newRow("unset state, authorized, no phone")
            << true << 0 << "w pracy" << true << true << false << unset;
        // Without an account, entries 0, 1, 2 and 5 are disabled and entry 8 is hidden. Entry 6
        // stays enabled because a phone item is present, and entry 9 stays enabled because the
        // description is set.
        QStringList noAccount = topEntries();
        for (int i : {0, 1, 2, 5})
            noAccount[i] += QStringLiteral(" (disabled)");
        noAccount[8] += QStringLiteral(" (hidden)");
        QTest::newRow("no account") << false << 2 << "w pracy" << true << false << true
                                    << noAccount;
        // An empty description disables entry 9. An account that cannot send files disables entry
        // 5 even though the item is online.
        QStringList noDescription = topEntries();
        noDescription[9] += QStringLiteral(" (disabled)");
        noDescription[5] += QStringLiteral(" (disabled)");
        QTest::newRow("no description, cannot send")
            << true << 2 << "" << false << false << true << noDescription;
    }

    void topLevelEntriesFollowTheFirstItem()
    {
        QFETCH(bool, withAccount);
        QFETCH(int, state);
        QFETCH(QString, description);
        QFETCH(bool, sendsFiles);
        QFETCH(bool, authorized);
        QFETCH(bool, withPhone);
        QFETCH(QStringList, entries);
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        account->sendsFiles = sendsFiles;
        account->authorized = authorized;
        // The IM item comes first, so every top-level entry is judged by it; the phone item, when
        // added, follows it.
        QList<QSharedPointer<ContactItem>> items{
            makeImItem(QStringLiteral("i1"), withAccount ? account : QSharedPointer<TestAccount>(),
                       Protocol::State(state), description)};
        if (withPhone)
            items << makePhoneItem(QStringLiteral("600"));
        MetaContactTreeItem row(makeMetaContact(QStringLiteral("Jan"), items));
        RecordingActionHelper helper;
        row.requestContextMenu(&helper);
        QCOMPARE(describeMenu(shownMenu()), entries);
        row.hideContextMenu();
        // An offline item's account is not asked whether it can send files.
        if (state <= 1)
            QVERIFY(!account->asked.contains(QStringLiteral("canSendFile | i1")));
    }

    // Here entry 6 is disabled even though a phone item is present, whereas in the no-account row
    // above, beside an IM item, it stays enabled. Only entries 3 and 4 and the separator are left
    // as they are.
    void withoutImItemsOnlyEditAndDeleteAreEnabled()
    {
        MetaContactTreeItem row(makeMetaContact(QStringLiteral("Jan"),
                                                {makePhoneItem(QStringLiteral("600"))}));
        RecordingActionHelper helper;
        row.requestContextMenu(&helper);
        QStringList entries = topEntries();
        for (int i : {0, 1, 2, 5, 6, 9})
            entries[i] += QStringLiteral(" (disabled)");
        entries[8] += QStringLiteral(" (hidden)");
        QCOMPARE(describeMenu(shownMenu()), entries);
        row.hideContextMenu();
    }

    // Each IM item after the first gets its own submenu, judged by that item and its own account.
    // i1 stays available on its own account in every row, so any difference comes from i2.
    void submenusFollowTheirOwnItem_data()
    {
        QTest::addColumn<bool>("withAccount");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("sendsFiles");
        QTest::addColumn<bool>("authorized");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("everything offered")
            << true << 2 << true << false << "Drugie konto (i2)"
            << QStringList{"Rozmowa", "Konferencja", QStringLiteral("Wyślij plik"), "--",
                           QStringLiteral("Wyślij prośbę o autoryzację")};
        // When the account reports the item as authorized, the submenu hides both the
        // authorization entry and the separator before it, whereas the top-level menu keeps its
        // separator.
        QTest::newRow("authorized: the separator goes with the entry")
            << true << 2 << false << true << "Drugie konto (i2)"
            << QStringList{"Rozmowa", "Konferencja", QStringLiteral("Wyślij plik (disabled)"),
                           "-- (hidden)", QStringLiteral("Wyślij prośbę o autoryzację (hidden)")};
        QTest::newRow("offline") << true << 1 << true << false << "Drugie konto (i2)"
                                 << QStringList{"Rozmowa", "Konferencja",
                                                QStringLiteral("Wyślij plik (disabled)"), "--",
                                                QStringLiteral("Wyślij prośbę o autoryzację")};
        // Without an account, the title keeps the " (login)" part with an empty name before it,
        // and chat and conference are disabled too.
        QTest::newRow("no account: titled with the login alone")
            << false << 2 << true << false << " (i2)"
            << QStringList{"Rozmowa (disabled)", "Konferencja (disabled)",
                           QStringLiteral("Wyślij plik (disabled)"), "-- (hidden)",
                           QStringLiteral("Wyślij prośbę o autoryzację (hidden)")};
    }

    void submenusFollowTheirOwnItem()
    {
        QFETCH(bool, withAccount);
        QFETCH(int, state);
        QFETCH(bool, sendsFiles);
        QFETCH(bool, authorized);
        QFETCH(QString, title);
        QFETCH(QStringList, entries);
        const auto first = TestAccount::makeScripted(QStringLiteral("first"));
        const auto second = TestAccount::makeScripted(QStringLiteral("second"));
        second->displayName = QStringLiteral("Drugie konto");
        second->sendsFiles = sendsFiles;
        second->authorized = authorized;
        MetaContactTreeItem row(makeMetaContact(
            QStringLiteral("Jan"),
            {makeImItem(QStringLiteral("i1"), first, Protocol::StateAvailable),
             makeImItem(QStringLiteral("i2"), withAccount ? second : QSharedPointer<TestAccount>(),
                        Protocol::State(state))}));
        RecordingActionHelper helper;
        row.requestContextMenu(&helper);
        QMenu *menu = shownMenu();
        // After the ten top-level entries come a separator and one bracketed line per submenu,
        // here the single submenu for i2.
        QCOMPARE(describeMenu(menu).mid(10),
                 (QStringList{QStringLiteral("--"), QLatin1Char('[') + title + QLatin1Char(']')}));
        QCOMPARE(describeMenu(submenus(menu).value(0)), entries);
        row.hideContextMenu();
    }

    // Three IM items on three accounts: i1 drives the top-level entries, while i2 and i3 each get
    // a submenu, i3's being the second.
    void entriesReachTheRowsSlots()
    {
        const auto first = TestAccount::makeScripted(QStringLiteral("first"));
        const auto second = TestAccount::makeScripted(QStringLiteral("second"));
        const auto third = TestAccount::makeScripted(QStringLiteral("third"));
        third->displayName = QStringLiteral("Trzecie");
        third->authorized = false;
        third->sendsFiles = true;
        const auto i3 = makeImItem(QStringLiteral("i3"), third, Protocol::StateAvailable);
        MetaContactTreeItem row(makeMetaContact(
            QStringLiteral("Jan"),
            {makeImItem(QStringLiteral("i1"), first, Protocol::StateAvailable, QStringLiteral("opis")),
             makeImItem(QStringLiteral("i2"), second, Protocol::StateAvailable), i3}));
        RecordingActionHelper helper;
        row.requestContextMenu(&helper);
        QMenu *menu = shownMenu();
        const QList<QMenu *> perAccount = submenus(menu);
        QCOMPARE(perAccount.size(), 2);
        QCOMPARE(perAccount.at(1)->title(), QStringLiteral("Trzecie (i3)"));

        // Chat, conference and authorize go straight to i3's account, while transfer goes through
        // the helper, so third records only three calls.
        menuEntry(perAccount.at(1), QStringLiteral("actionChat"))->trigger();
        menuEntry(perAccount.at(1), QStringLiteral("actionConference"))->trigger();
        menuEntry(perAccount.at(1), QStringLiteral("actionAuthorize"))->trigger();
        menuEntry(perAccount.at(1), QStringLiteral("actionTransfer"))->trigger();
        QCOMPARE(third->calls, (QStringList{QStringLiteral("startChat | i3"),
                                            QStringLiteral("startConference | i3"),
                                            QStringLiteral("authorize | i3")}));
        // The top-level chat uses i1 through first. Archive and delete go to the helper, archive
        // with i1's login and delete with the contact's name. The copy entry puts i1's description
        // on the clipboard.
        menuEntry(menu, QStringLiteral("actionChat"))->trigger();
        menuEntry(menu, QStringLiteral("actionArchive"))->trigger();
        menuEntry(menu, QStringLiteral("actionDelete"))->trigger();
        menuEntry(menu, QStringLiteral("actionCopyDesc"))->trigger();
        QCOMPARE(first->calls, QStringList{QStringLiteral("startChat | i1")});
        // i2's account receives nothing, since no entry of its submenu was triggered.
        QVERIFY(second->calls.isEmpty());
        QCOMPARE(helper.calls, (QStringList{QStringLiteral("sendFile | i3"),
                                            QStringLiteral("showArchive | i1"),
                                            QStringLiteral("deleteContacts | Jan")}));
        QCOMPARE(QApplication::clipboard()->text(QClipboard::Clipboard), QStringLiteral("opis"));
        row.hideContextMenu();
    }

    // The menu is kept between requests only while the IM items stay the same. After an item is
    // added or replaced, the next request deletes the old menu, which the QPointer observes, and
    // builds a new one.
    void theMenuIsRebuiltWhenItsItemsChange()
    {
        const auto first = TestAccount::makeScripted(QStringLiteral("first"));
        const auto second = TestAccount::makeScripted(QStringLiteral("second"));
        const auto contact = makeMetaContact(
            QStringLiteral("Jan"), {makeImItem(QStringLiteral("i1"), first, Protocol::StateAvailable)});
        MetaContactTreeItem row(contact);
        RecordingActionHelper helper;

        row.requestContextMenu(&helper);
        const QPointer<QMenu> alone = shownMenu();
        QVERIFY(submenus(alone).isEmpty());
        // With one IM item the menu holds just the ten top-level entries, with no separator or
        // submenu after them.
        QCOMPARE(describeMenu(alone).size(), 10);

        // A second IM item: a new menu with its submenu; asking again keeps that one.
        const auto i2 = makeImItem(QStringLiteral("i2"), second, Protocol::StateAvailable);
        contact->addItem(i2);
        row.requestContextMenu(&helper);
        QVERIFY(alone.isNull());
        const QPointer<QMenu> withTwo = shownMenu();
        QCOMPARE(submenus(withTwo).size(), 1);
        row.requestContextMenu(&helper);
        QCOMPARE(shownMenu(), withTwo.data());

        // The same number of items, but another one: the submenu must not chat with i2.
        contact->removeItem(i2);
        const auto i3 = makeImItem(QStringLiteral("i3"), second, Protocol::StateAvailable);
        contact->addItem(i3);
        row.requestContextMenu(&helper);
        QVERIFY(withTwo.isNull());
        QMenu *replaced = shownMenu();
        QCOMPARE(submenus(replaced).value(0)->title(), QStringLiteral("second (i3)"));
        // Triggering chat in the rebuilt submenu reaches second with i3, so the submenu is bound
        // to the current item.
        menuEntry(submenus(replaced).value(0), QStringLiteral("actionChat"))->trigger();
        QCOMPARE(second->calls, QStringList{QStringLiteral("startChat | i3")});
        row.hideContextMenu();
    }

    // A reused menu still has its entries' enabled states recomputed from the item at each
    // request.
    void statesAreSetAgainAtEveryRequest()
    {
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        account->sendsFiles = true;
        const auto item = makeImItem(QStringLiteral("i1"), account, Protocol::StateAvailable);
        MetaContactTreeItem row(makeMetaContact(QStringLiteral("Jan"), {item}));
        RecordingActionHelper helper;
        row.requestContextMenu(&helper);
        QMenu *menu = shownMenu();
        QVERIFY(menuEntry(menu, QStringLiteral("actionTransfer"))->isEnabled());
        QVERIFY(!menuEntry(menu, QStringLiteral("actionCopyDesc"))->isEnabled());

        // Going offline disables the transfer, and a non-empty description enables the copy; both
        // changes show up on the same QMenu object.
        item->setState(Protocol::StateOffline);
        item->setDescription(QStringLiteral("zaraz wracam"));
        row.requestContextMenu(&helper);
        QCOMPARE(shownMenu(), menu);
        QVERIFY(!menuEntry(menu, QStringLiteral("actionTransfer"))->isEnabled());
        QVERIFY(menuEntry(menu, QStringLiteral("actionCopyDesc"))->isEnabled());
        row.hideContextMenu();
        // The pointer is still dereferenced here, so hideContextMenu hides the menu rather than
        // deleting it.
        QVERIFY(!menu->isVisible());
    }

    // actionRefresh leaves the item's state and description unchanged and makes no call on the
    // account.
    void refreshChangesNothingObservable()
    {
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        const auto item = makeImItem(QStringLiteral("i1"), account, Protocol::StateAway,
                                     QStringLiteral("opis"));
        MetaContactTreeItem row(makeMetaContact(QStringLiteral("Jan"), {item}));
        row.actionRefresh();
        QCOMPARE(item->getState(), Protocol::StateAway);
        QCOMPARE(item->getDescription(), QStringLiteral("opis"));
        QVERIFY(account->calls.isEmpty());
    }
};

HOLLET_TEST_MAIN(TestMetaContactTreeItem)
#include "tst_metacontacttreeitem.moc"
