// The contact list's group headers: their place from the group order table and in the
// view's row list, their markup, double clicks and the notifications signal, the view's
// notice when the notifications header leaves it, and the user group's menu with its
// deletion.

#include <QPointer>
#include <QSignalSpy>

#include <ContactList/contactscontroller.h>
#include <ContactList/group.h>
#include <ContactList/metacontact.h>
#include <TreeView/accountgrouptreeitem.h>
#include <TreeView/communitygrouptreeitem.h>
#include <TreeView/contactsgrouptreeitem.h>
#include <TreeView/embeddedtreeview.h>
#include <TreeView/othergrouptreeitem.h>
#include <TreeView/roomgrouptreeitem.h>
#include <TreeView/temporarygrouptreeitem.h>

#include "contactrowtools.h"
#include "modalboxresponder.h"
#include "recordingactionhelper.h"
#include "testaccount.h"
#include "testmain.h"
#include "testrow.h"

using Places = QList<QPair<QString, int>>;
// Registers the list of name and position pairs with the meta-type system, so QTest::addColumn and
// QFETCH can carry it as a data row's stored table.
Q_DECLARE_METATYPE(Places)

namespace {

// The list's groups as "name:position:expanded", by name.
QStringList tableOf(const QString &list)
{
    // Each entry becomes one string, so a whole list's table can be checked with a single QCOMPARE
    // against a QStringList.
    QStringList entries;
    // The table maps a list name to its groups, and each group name to a pair of position and
    // expanded flag; value() gives an empty map for an unknown list, and the result is then an
    // empty list.
    const auto groups = EmbeddedTreeView::orderGroups.value(list);
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        entries << QStringLiteral("%1:%2:%3").arg(it.key()).arg(it.value().first).arg(
            it.value().second ? QStringLiteral("open") : QStringLiteral("closed"));
    }
    // Sorting on the whole string makes the result independent of map order; "Dom:1:closed" comes
    // before "Praca:0:closed" even though Praca holds position 0.
    entries.sort();
    return entries;
}

} // namespace

// Headers read and write the static EmbeddedTreeView::orderGroups table while they are being
// built, so every test here relies on init emptying it.
class TestGroupTreeItems : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs init before every test function and before each of its data rows, so positions
    // given to new groups in one row never shift those of the next.
    void init() { EmbeddedTreeView::orderGroups.clear(); }

    void headersTakeTheirPlaceFromTheTable_data()
    {
        QTest::addColumn<Places>("stored"); // the "chatlist" table before
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<QStringList>("after"); // the "chatlist" table after
        // The stored groups are written collapsed, so any "open" in an expected table can only
        // come from a header built in that row.
        const Places three{{"Praca", 0}, {"Dom", 1}, {"Szkoła", 2}};
        // A known name takes its stored position and expanded flag and adds nothing, so the table
        // after equals the table before.
        QTest::newRow("known group keeps its place, collapsed")
            << three << "Dom" << "chatlist" << 1 << false
            << QStringList{"Dom:1:closed", "Praca:0:closed", "Szkoła:2:closed"};
        // An unknown name is added open, at a position equal to the number of groups already in
        // the list: three are stored, so it gets 3.
        QTest::newRow("new group goes last, expanded")
            << three << "Nowa" << "chatlist" << 3 << true
            << QStringList{"Dom:1:closed", "Nowa:3:open", "Praca:0:closed", "Szkoła:2:closed"};
        // With nothing stored, the first group of a list takes position 0 and is open.
        QTest::newRow("new list") << Places{} << "Praca" << "chatlist" << 0 << true
                                  << QStringList{"Praca:0:open"};
        // Positions are kept per list: "chatlistmeta" has no entries, so Praca gets 0 and is open
        // there, and the chatlist table, the only one checked, is left untouched.
        QTest::newRow("the same name in another list")
            << three << "Praca" << "chatlistmeta" << 0 << true
            << QStringList{"Dom:1:closed", "Praca:0:closed", "Szkoła:2:closed"};
        // The new position is the count of entries, not one past the highest: with A at 0 and B at
        // 2, C gets 2 and shares B's position.
        QTest::newRow("colliding position")
            << Places{{"A", 0}, {"B", 2}} << "C" << "chatlist" << 2 << true
            << QStringList{"A:0:closed", "B:2:closed", "C:2:open"};
    }

    void headersTakeTheirPlaceFromTheTable()
    {
        QFETCH(Places, stored);
        QFETCH(QString, name);
        QFETCH(QString, list);
        QFETCH(int, order);
        QFETCH(bool, expanded);
        QFETCH(QStringList, after);
        for (const auto &place : stored)
            EmbeddedTreeView::orderGroups[QStringLiteral("chatlist")][place.first] = {place.second, false};
        // Building the header is what looks up its entry, or adds it when the name is new in that
        // list.
        OtherGroupTreeItem header(name, list);
        QCOMPARE(header.getId(), name);
        QCOMPARE(header.getName(), name);
        QCOMPARE(header.getListName(), list);
        QCOMPARE(header.getOrderNumber(), order);
        QCOMPARE(header.isShowAdditional(), expanded);
        QCOMPARE(header.getCounter(), 0);
        QVERIFY(!header.isNewNotification());
        QCOMPARE(tableOf(QStringLiteral("chatlist")), after);

        // A second header of the same group finds it.
        RoomGroupTreeItem twin(name, list);
        // A header of another class reads the entry the first one found or added; in the new-group
        // row it gets 3, not 4, because the first header has already stored the group.
        QCOMPARE(twin.getOrderNumber(), order);
        QCOMPARE(twin.isShowAdditional(), expanded);
        QCOMPARE(tableOf(QStringLiteral("chatlist")), after);
    }

    void defaultHeadersStayOutOfTheTable()
    {
        // Default-built headers have no name and no list, and the empty-table check below shows
        // they add no entry.
        OtherGroupTreeItem other;
        ContactsGroupTreeItem contacts;
        AccountGroupTreeItem account;
        QCOMPARE(other.getOrderNumber(), 0);
        QCOMPARE(contacts.getOrderNumber(), 0);
        QVERIFY(other.getName().isNull());
        QVERIFY(contacts.getGroup().isNull());
        QVERIFY(account.getAccount().isNull());
        QVERIFY(EmbeddedTreeView::orderGroups.isEmpty());

        // Their slots do nothing, with or without a helper.
        RecordingActionHelper helper;
        // The responder stays alive across the calls below, so any message box they opened would
        // be recorded in its boxes.
        ModalBoxResponder responder;
        contacts.actionDelete();
        contacts.actionRename();
        // Requesting a menu between the two pairs of calls shows that the slots of a header with
        // no group stay silent both before and after a menu request.
        contacts.requestContextMenu(&helper);
        contacts.actionDelete();
        contacts.actionRename();
        contacts.hideContextMenu();
        QVERIFY(helper.calls.isEmpty());
        QVERIFY(responder.boxes.isEmpty());
    }

    void markup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("news");
        QTest::addColumn<QString>("markup");
        // Without news only the name is wrapped; the counter the test sets never appears in this
        // markup.
        QTest::newRow("plain") << "Praca" << false << "<html><div>Praca</div></html>";
        // With news a star image follows the name, and its id is "star" followed by the name.
        QTest::newRow("star") << "Praca" << true
                              << "<html><div>Praca<img class='group_star' src='img/star.png' "
                                 "id='starPraca' /></div></html>";
        // Blanks in the shown text become &nbsp;, while the id attribute keeps the plain blank.
        QTest::newRow("blanks") << "Moi znajomi" << true
                                << "<html><div>Moi&nbsp;znajomi<img class='group_star' "
                                   "src='img/star.png' id='starMoi znajomi' /></div></html>";
        // Apostrophes and angle brackets are escaped as entities both in the text and in the
        // single-quoted id, so the name can neither close the attribute nor open a tag.
        QTest::newRow("quotes and markup escaped")
            << "a'b <i>" << true
            << "<html><div>a&#39;b&nbsp;&lt;i&gt;<img class='group_star' src='img/star.png' "
               "id='stara&#39;b &lt;i&gt;' /></div></html>";
    }

    void markup()
    {
        QFETCH(QString, name);
        QFETCH(bool, news);
        QFETCH(QString, markup);
        TemporaryGroupTreeItem header(name, QStringLiteral("chatlist"));
        // The counter of 5 is set to show that it plays no part in this header's markup.
        header.setCounter(5);
        header.setNewNotification(news);
        QCOMPARE(header.toXML(), markup);
    }

    void renamingChangesTheShownNameOnly()
    {
        OtherGroupTreeItem header(QStringLiteral("Stara"), QStringLiteral("chatlist"));
        header.setNewNotification(true);
        header.setName(QStringLiteral("Nowa"));
        QCOMPARE(header.toXML(), QStringLiteral("<html><div>Nowa<img class='group_star' "
                                                "src='img/star.png' id='starNowa' /></div></html>"));
        // The id stays the name the header was built with; the table keeps its entry under that
        // id, with no entry added for the new name.
        QCOMPARE(header.getId(), QStringLiteral("Stara"));
        QCOMPARE(tableOf(QStringLiteral("chatlist")), QStringList{QStringLiteral("Stara:0:open")});
    }

    void headersSortByOrderNumber()
    {
        // With an empty table the first header gets position 0 and the second gets 1, since one
        // entry is stored by then.
        OtherGroupTreeItem first(QStringLiteral("A"), QStringLiteral("chatlist"));
        CommunityGroupTreeItem second(QStringLiteral("B"), QStringLiteral("chatlist"));
        // A default header gets 0 and is then moved to 1, matching the second header, so that a
        // tie can be checked.
        RoomGroupTreeItem tied;
        tied.setOrderNumber(1);
        // The comparison goes through WebTreeItem references, the way a sorted list of rows would
        // see the headers.
        const WebTreeItem &a = first;
        const WebTreeItem &b = second;
        QVERIFY(a < b);
        QVERIFY(!(b < a));
        // Equal order numbers compare false in both directions, so neither tied header goes before
        // the other.
        QVERIFY(!(b < tied));
        QVERIFY(!(tied < b));
    }

    void headersStayInFrontByOrderNumber()
    {
        EmbeddedTreeView view(nullptr, QStringLiteral("chatlist"));
        auto *one = new OtherGroupTreeItem(QStringLiteral("one"), QStringLiteral("chatlist"));
        auto *three = new OtherGroupTreeItem(QStringLiteral("three"), QStringLiteral("chatlist"));
        // Explicit orders override those taken from the table; the headers are then appended in
        // the order three, one, two, five.
        one->setOrderNumber(1);
        three->setOrderNumber(3);
        view.appendItem(three, nullptr);
        view.appendItem(one, nullptr);
        auto *child = new TestRow(QStringLiteral("child"));
        // In the expected list the child row sits after every header, even after five, which is
        // appended later.
        view.appendItem(child, one);
        // A community header with order 2 lands between one and three, so the ordering spans
        // header classes.
        auto *two = new CommunityGroupTreeItem(QStringLiteral("two"), QStringLiteral("chatlist"));
        two->setOrderNumber(2);
        view.appendItem(two, nullptr);
        auto *five = new OtherGroupTreeItem(QStringLiteral("five"), QStringLiteral("chatlist"));
        five->setOrderNumber(5);
        view.appendItem(five, nullptr);
        QCOMPARE(idsOf(view), (QStringList{"one", "two", "three", "five", "child"}));
    }

    void aHeaderGoesBeforeALeadingChildRow()
    {
        EmbeddedTreeView view(nullptr, QStringLiteral("chatlist"));
        auto *group = new OtherGroupTreeItem(QStringLiteral("g"), QStringLiteral("chatlist"));
        auto *child = new TestRow(QStringLiteral("child"));
        // The child is linked to its group before either is in the view, and it is handed to
        // appendSorted first.
        child->appendParent(group);
        view.appendSorted(child);
        // Although it is added second, the header goes in front of its child row.
        view.appendSorted(group);
        QCOMPARE(idsOf(view), (QStringList{"g", "child"}));
        view.remove(child);
        delete child;
    }

    void removingTheNotificationsHeaderIsAnnounced()
    {
        EmbeddedTreeView view(nullptr, QStringLiteral("chatlist"));
        CommunityGroupTreeItem notifications(QStringLiteral("Powiadomienia"),
                                             QStringLiteral("chatlist"));
        OtherGroupTreeItem other(QStringLiteral("Inni"), QStringLiteral("chatlist"));
        view.appendItem(&notifications, nullptr);
        view.appendItem(&other, nullptr);
        QSignalSpy shown(&view, &EmbeddedTreeView::notificationGroupShow);
        // remove returns the number of entries it took out; removing the other header emits
        // nothing.
        QCOMPARE(view.remove(&other), 1);
        QVERIFY(shown.isEmpty());
        QCOMPARE(view.remove(&notifications), 1);
        // A second remove finds nothing and returns 0, yet the signal still fires, giving two
        // emissions that each carry false.
        QCOMPARE(view.remove(&notifications), 0);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).at(0).toBool(), false);
        QCOMPARE(shown.at(1).at(0).toBool(), false);
    }

    void doubleClicksReachTheHost_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        // Only a community header named "Powiadomienia" notifies; the account header with the same
        // name shows that the name alone is not enough.
        QTest::addColumn<int>("notified");
        QTest::newRow("notifications header") << "community" << "Powiadomienia" << 1;
        QTest::newRow("another community header") << "community" << "Portale" << 0;
        QTest::newRow("account header") << "account" << "Powiadomienia" << 0;
        QTest::newRow("user group header") << "contacts" << "Praca" << 0;
    }

    void doubleClicksReachTheHost()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(int, notified);
        // The scoped pointer owns whichever header the row builds and deletes it through the
        // GroupTreeItem base.
        QScopedPointer<GroupTreeItem> header;
        RecordingActionHelper helper;
        if (kind == QLatin1String("community")) {
            auto *community = new CommunityGroupTreeItem(name, QStringLiteral("chatlist"));
            // The signal is written into the helper's own call list, so its order relative to the
            // helper's double-click call can be checked.
            connect(community, &CommunityGroupTreeItem::notificationGroupClicked, this,
                    [&helper] { helper.calls << QStringLiteral("notificationGroupClicked"); });
            header.reset(community);
        } else if (kind == QLatin1String("account")) {
            header.reset(new AccountGroupTreeItem(TestAccount::makeScripted(QStringLiteral("acc")),
                                                  name, QStringLiteral("chatlist")));
        } else {
            header.reset(new ContactsGroupTreeItem(makeGroup(name), name, QStringLiteral("chatlist")));
        }
        header->doubleClick(&helper);
        // The double-click call always comes first; the notification, when expected, follows it.
        QStringList expected{QStringLiteral("groupDoubleClicked")};
        if (notified)
            expected << QStringLiteral("notificationGroupClicked");
        QCOMPARE(helper.calls, expected);
        // The helper receives the header itself as the double-clicked group, exactly once.
        QCOMPARE(helper.doubleClickedGroups, QList<WebTreeItem *>{header.data()});
    }

    void headersWithoutMenuShowNothing()
    {
        RecordingActionHelper helper;
        QSharedPointer<ProtocolPlugin> account = TestAccount::makeScripted(QStringLiteral("acc"));
        const QWeakPointer<ProtocolPlugin> watched = account;
        QList<GroupTreeItem *> headers{
            new OtherGroupTreeItem(QStringLiteral("Inni"), QStringLiteral("chatlist")),
            new TemporaryGroupTreeItem(QStringLiteral("Tymczasowe"), QStringLiteral("chatlist")),
            new RoomGroupTreeItem(QStringLiteral("Pokoje"), QStringLiteral("chatlist")),
            new CommunityGroupTreeItem(QStringLiteral("Powiadomienia"), QStringLiteral("chatlist")),
            new AccountGroupTreeItem(account, QStringLiteral("Konto"), QStringLiteral("chatlist"))};
        for (GroupTreeItem *header : headers) {
            // None of these classes shows a menu or acts on a "delete" link; the check after the
            // loop shows that neither call reaches the helper.
            header->requestContextMenu(&helper);
            QCOMPARE(shownMenu(), nullptr);
            header->handleLink(&helper, QStringLiteral("delete"), QString());
        }
        QVERIFY(helper.calls.isEmpty());
        // The account header hands back the same shared pointer it was built with.
        QCOMPARE(static_cast<AccountGroupTreeItem *>(headers.last())->getAccount(), account);
        // The account header keeps its account alive until it goes.
        account.reset();
        QVERIFY(!watched.isNull());
        qDeleteAll(headers);
        QVERIFY(watched.isNull());
    }

    void userGroupMenuAddsAndRenames()
    {
        const auto group = makeGroup(QStringLiteral("Praca"));
        ContactsGroupTreeItem header(group, QStringLiteral("Praca"), QStringLiteral("chatlist"));
        QCOMPARE(header.getGroup(), group);
        RecordingActionHelper helper;
        header.requestContextMenu(&helper);
        QMenu *menu = shownMenu();
        QCOMPARE(describeMenu(menu), (QStringList{QStringLiteral("Dodaj grupę"),
                                                 QStringLiteral("Zmień nazwę grupy"),
                                                 QStringLiteral("Usuń grupę")}));
        // A second request reuses the same menu object and adds no actions, so it still has three.
        header.requestContextMenu(&helper);
        QCOMPARE(shownMenu(), menu);
        QCOMPARE(menu->actions().size(), 3);

        // The shown name is changed before the actions run, to see which name they pass on.
        header.setName(QStringLiteral("Widoczna"));
        // The first entry passes an empty name to the helper; the second passes Praca, the name
        // the header was built with, not the shown name.
        menu->actions().at(0)->trigger();
        menu->actions().at(1)->trigger();
        QCOMPARE(helper.calls, (QStringList{QStringLiteral("editContactGroup | "),
                                            QStringLiteral("editContactGroup | Praca")}));
        // After hideContextMenu the menu object can still be triggered, but it no longer reaches
        // the helper: the call count stays at 2.
        header.hideContextMenu();
        menu->actions().at(0)->trigger();
        QCOMPARE(helper.calls.size(), 2);
    }

    void deletingAUserGroup_data()
    {
        QTest::addColumn<int>("liveMembers");
        QTest::addColumn<int>("deadMembers");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QString>("answer"); // for the question; empty: Escape
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<bool>("removed");
        const QString refused = QStringLiteral("Grupa ma przypisane kontakty!");
        // The question has two blanks before the group name, and the comparison is exact.
        const QString question = QStringLiteral("Czy na pewno chcesz usunąć grupę:  Praca?");
        // Live members bring the refusal box instead of a question, and the group stays.
        QTest::newRow("members") << 2 << 0 << false << "" << refused << false;
        // One live member is enough for a refusal, however many dead entries sit beside it.
        QTest::newRow("members beside dead entries") << 1 << 2 << false << "" << refused << false;
        // An empty group that the host reports as being edited gets its own refusal box.
        QTest::newRow("edited") << 0 << 0 << true << "" << QStringLiteral("Grupa jest edytowana!")
                                << false;
        QTest::newRow("yes") << 0 << 0 << false << QStringLiteral("&Tak") << question << true;
        // Dead entries do not count as members, so the user is asked and the group is removed.
        QTest::newRow("only dead entries") << 0 << 2 << false << QStringLiteral("&Tak") << question
                                           << true;
        QTest::newRow("no") << 0 << 0 << false << QStringLiteral("&Nie") << question << false;
        QTest::newRow("escape") << 0 << 0 << false << "" << question << false;
    }

    void deletingAUserGroup()
    {
        QFETCH(int, liveMembers);
        QFETCH(int, deadMembers);
        QFETCH(bool, edited);
        QFETCH(QString, answer);
        QFETCH(QString, boxText);
        QFETCH(bool, removed);
        // The controller is a shared instance, so the group added here is removed at the end of
        // each row.
        ContactsController *controller = ContactsController::getInstance();
        const auto group = makeGroup(QStringLiteral("Praca"));
        controller->addGroup(group);
        QList<QSharedPointer<MetaContact>> members;
        for (int i = 0; i < liveMembers + deadMembers; ++i) {
            members << makeMetaContact(QStringLiteral("Osoba %1").arg(i));
            group->addChild(members.last());
        }
        // All but the first liveMembers entries are dropped from the list, releasing the test's
        // hold on them; the data rows treat those as dead entries.
        members = members.mid(0, liveMembers);
        ContactsGroupTreeItem header(group, QStringLiteral("Praca"), QStringLiteral("chatlist"));
        RecordingActionHelper helper;
        helper.groupEdited = edited;
        ModalBoxResponder responder;
        if (!answer.isEmpty())
            responder.click(answer);
        header.requestContextMenu(&helper);
        shownMenu()->actions().at(2)->trigger();

        // Every row shows exactly one box, either a refusal or the question.
        QCOMPARE(responder.boxes.size(), 1);
        const ModalBoxResponder::Box &box = responder.boxes.first();
        QCOMPARE(box.text, boxText);
        QCOMPARE(box.parent, helper.parentWidget());
        // Only the question text starts with "Czy", which tells the two kinds of box apart for the
        // checks below.
        const bool asked = boxText.startsWith(QLatin1String("Czy"));
        QCOMPARE(box.icon, asked ? QMessageBox::Question : QMessageBox::Information);
        QCOMPARE(box.title, asked ? QStringLiteral("Usunąć grupę?") : QStringLiteral("Usuwanie grupy"));
        if (asked) {
            QCOMPARE(box.buttons, (QStringList{QStringLiteral("&Tak"), QStringLiteral("&Nie")}));
            QCOMPARE(box.defaultButton, QStringLiteral("&Tak"));
            // Plain text format shows the group name in the question literally, whatever markup it
            // holds.
            QCOMPARE(box.format, Qt::PlainText);
        } else {
            QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
        }
        // The host is asked about editing only for a group without members.
        QCOMPARE(helper.calls.contains(QStringLiteral("isContactGroupEdited | Praca")),
                 liveMembers == 0);
        // The group is gone from the controller exactly when the row expects removal.
        QCOMPARE(!controller->getGroups().contains(group), removed);
        header.hideContextMenu();
        controller->removeGroup(group);
    }
};

HOLLET_TEST_MAIN(TestGroupTreeItems)
#include "tst_grouptreeitems.moc"
