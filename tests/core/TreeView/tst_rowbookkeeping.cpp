// Row bookkeeping against the recording page: linking rows under parents, moving and
// redrawing them, taking them out, lookups and the selection; and the sorted insertion of
// headers, community rows and mail rows.

#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <QSignalSpy>
#include <QWebView>

#include "Community/cmessageevent.h"
#include "TreeView/communityitem.h"
#include "TreeView/embeddedtreeview.h"
#include "TreeView/messageitem.h"
#include "TreeView/metacontacttreeitem.h"
#include "listpage.h"
#include "testmain.h"
#include "testrow.h"

namespace {

// Checks how EmbeddedTreeView keeps its rows, using a page that records each script call it
// receives. Results are checked two ways: by the listing order (ids of getAllItems) and by the
// recorded calls, which text() shortens to the call name, the list and a node. Each test starts
// from a new view on the shared QWebView, with the static order-group table cleared and the page
// reset. The expected call strings assume the page numbers nodes rec0, rec1, ... in the order it
// creates them within a test. insertSorted() reproduces the sorted placement independently and
// serves as the oracle for the randomized test near the end.
const QString list = QStringLiteral("treeview");
// Every row built here falls on this one date, so only the time of day decides which row is newer.
const QDate day(2013, 3, 4);

// Renders recorded calls one per line with fields joined by '|'; other calls such as clear,
// removeItem or expandItem pass through whole.
QString text(const QList<QStringList> &calls)
{
    QStringList lines;
    // The call is copied by value, so trimming it leaves the caller's list intact.
    for (QStringList call : calls) {
        // The markup and classes are checked elsewhere; here the call, the list and the node.
        if (call.value(0) == QLatin1String("appendItem") || call.value(0) == QLatin1String("insertItem")
            || call.value(0) == QLatin1String("updateItem")) {
            // Index 4 is removed first so that index 2 still names the same field afterwards;
            // [appendItem, treeview, text, rec0, x] becomes appendItem|treeview|rec0.
            call.removeAt(4);
            call.removeAt(2);
        }
        lines << call.join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n'));
}

// Keeps the row order, so comparing these lists checks the listing order as well as its content.
QStringList ids(const QList<WebTreeItem *> &rows)
{
    QStringList out;
    for (WebTreeItem *row : rows)
        out << row->getId();
    return out;
}

// The event time is the fixed date at the given UTC time, and the source stays empty unless one is
// passed; the explicit id lets assertions name the row.
CommunityItem *community(const QString &id, const QTime &time, const QString &source = QString())
{
    CommunityEvent::MessageEvent event(source, CommunityEvent::Event::NotificationType(1));
    event.setEventTime(QDateTime(day, time, Qt::UTC));
    auto *row = new CommunityItem(event, QString());
    row->setId(id);
    return row;
}

// The id is both the message argument and the row id, so listings compare by that name.
MessageItem *mail(const QString &id, const QTime &time)
{
    auto *row = new MessageItem(QStringLiteral("sender"), QStringLiteral("box@example.org"), id,
                                QDateTime(day, time, Qt::UTC));
    row->setId(id);
    return row;
}

// A null WebTreeItem pointer, typed so that appendItem takes the overload with a parent row; such
// a row is listed at the top level with no parent.
WebTreeItem *none()
{
    return nullptr;
}

// The sorted insertion as documented, walking the whole list: the oracle of the view's own.
template <class Row>
int rowPassPlace(const QList<WebTreeItem *> &rows, WebTreeItem *item)
{
    // Returns the index of the first listed row of class Row that has a parent and that the new
    // item sorts before, or -1 to append. Parentless rows and rows of other classes are passed
    // over, never compared with. Because "<" means newer here, an 11:00 mail goes in at index 1 of
    // [G, a10], ahead of the 10:00 row. An equal time never sorts before, so it lands after its
    // equals.
    for (int i = 0; i < rows.size(); ++i) {
        auto *listed = qobject_cast<Row *>(rows.at(i));
        if (listed && listed->hasParents() && *static_cast<Row *>(item) < *listed)
            return i;
    }
    return -1;
}

// An already listed row is not moved, and a class with no branch below keeps place at -1 and goes
// last.
void insertSorted(QList<WebTreeItem *> &rows, WebTreeItem *item)
{
    if (rows.contains(item))
        return;
    int place = -1;
    if (qobject_cast<CommunityItem *>(item))
        place = rowPassPlace<CommunityItem>(rows, item);
    else if (qobject_cast<MessageItem *>(item))
        place = rowPassPlace<MessageItem>(rows, item);
    else if (auto *group = qobject_cast<MessageGroup *>(item)) {
        // A header stops at the first row that has a parent, at the first non-header row, or at
        // the first header it sorts before. So headers stay ahead of every child row: inserting
        // two(2) into [one(1), three(3)] stops at index 1.
        for (int i = 0; i < rows.size() && place < 0; ++i) {
            auto *listed = qobject_cast<MessageGroup *>(rows.at(i));
            if (rows.at(i)->hasParents() || !listed || *group < *listed)
                place = i;
        }
    }
    // -1 stands for the end of the list.
    rows.insert(place < 0 ? rows.size() : place, item);
}

} // namespace

// Each slot is one scenario; QtTest runs init before it and cleanup after it.
class TestRowBookkeeping : public QObject
{
    Q_OBJECT

private:
    // The page is loaded once and shared by all tests; only its script state is reset between
    // them.
    QWebView web;
    // A new view is made for each test and dropped after it, so no listing or node lookup carries
    // over.
    QScopedPointer<EmbeddedTreeView> view;

    // Taking the calls also empties the record, so a bare call() marks a clean start before the
    // steps under test.
    QString calls() { return text(ListPage::takeCalls(web)); }

private slots:
    // If the recording page fails to load, the whole case fails before any test runs.
    void initTestCase() { QVERIFY(ListPage::load(web, ListPage::recordingPage())); }

    void init()
    {
        // The order groups are static and shared by every view, so headers from earlier tests
        // would otherwise keep their places.
        EmbeddedTreeView::getOrderGroups().clear();
        view.reset(new EmbeddedTreeView(&web, list));
        ListPage::run(web, QStringLiteral("reset()"));
    }

    void cleanup() { view.reset(); }

    void linkingUnderARowCountsAndRedrawsTheParent()
    {
        // Listing the group and then giving it a root node makes rec0; a parent needs a node
        // before anything can be redrawn.
        auto *group = new TestGroup(QStringLiteral("G"), QString(), list);
        view->appendItem(group, none());
        QCOMPARE(view->appendItem(group, WebNodeIter::root).getId(), QStringLiteral("rec0"));
        calls();
        QSignalSpy notified(view.data(), &EmbeddedTreeView::newNotification);

        auto *fresh = new TestRow(QStringLiteral("fresh"));
        fresh->setNewNotification(true);
        view->appendItem(fresh, group);
        QCOMPARE(group->getCounter(), 1);
        QVERIFY(group->isNewNotification());
        QCOMPARE(calls(), QStringLiteral("updateItem|treeview|rec0"));
        QVERIFY(group->toXML().contains(QStringLiteral("(1)")));

        auto *old = new TestRow(QStringLiteral("old"));
        view->appendItem(old, group);
        view->appendItem(old, group);
        // Each link counts, even a repeated one, so 1 + 1 + 1 = 3; getParents still holds the
        // group once.
        QCOMPARE(group->getCounter(), 3);
        // The flag stays set from the first row: a later old row does not clear it.
        QVERIFY(group->isNewNotification());
        QCOMPARE(old->getParents(), QList<WebTreeItem *>{group});
        QCOMPARE(ids(view->getAllItems()), (QStringList{"G", "fresh", "old"}));
        QCOMPARE(calls(), QStringLiteral("updateItem|treeview|rec0\nupdateItem|treeview|rec0"));
        // Linking by pointer never emits newNotification, even for a new row.
        QVERIFY(notified.isEmpty());
    }

    void aParentShownNowhereIsNotRedrawn()
    {
        auto *group = new TestRow(QStringLiteral("G"));
        view->appendItem(group, none());
        view->appendItem(new TestRow(QStringLiteral("R")), group);
        // The counter still rises, but the group has no node, so nothing is sent to the page.
        QCOMPARE(group->getCounter(), 1);
        QCOMPARE(calls(), QString());
    }

    void linkingUnderAnUnknownIdChangesNothing()
    {
        auto *group = new TestRow(QStringLiteral("G"));
        view->appendItem(group, none());
        QSignalSpy notified(view.data(), &EmbeddedTreeView::newNotification);
        TestRow row(QStringLiteral("R"));
        // Ids are matched exactly, so "g" does not find "G"; the call returns false and nothing is
        // linked or counted.
        QVERIFY(!view->appendItem(&row, QStringLiteral("g")));
        QCOMPARE(group->getCounter(), 0);
        QVERIFY(!row.hasParents());
        QCOMPARE(ids(view->getAllItems()), QStringList{"G"});
        QVERIFY(notified.isEmpty());
    }

    void theNotificationGroupReportsNewRows_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::newRow("new row") << true;
        QTest::newRow("old row") << false;
    }

    // Links by the group's name, Powiadomienia, and checks that the signal carries the row's own
    // new flag.
    void theNotificationGroupReportsNewRows()
    {
        QFETCH(bool, isNew);
        auto *group = new TestRow(QStringLiteral("Powiadomienia"));
        view->appendItem(group, none());
        view->appendItem(group, WebNodeIter::root);
        calls();
        QStringList heard;
        // The lambda records the calls made so far at the moment of the signal, which proves the
        // group is redrawn before newNotification fires.
        connect(view.data(), &EmbeddedTreeView::newNotification, this, [&heard, this](bool state) {
            heard << calls() + QStringLiteral(" then ") + (state ? "true" : "false");
        });
        auto *row = new TestRow(QStringLiteral("R"));
        row->setNewNotification(isNew);
        QVERIFY(view->appendItem(row, QStringLiteral("Powiadomienia")));
        QCOMPARE(heard, QStringList{QStringLiteral("updateItem|treeview|rec0 then ")
                                    + (isNew ? "true" : "false")});
        QCOMPARE(row->getParents(), QList<WebTreeItem *>{group});
        QCOMPARE(group->getCounter(), 1);

        // Linked by pointer instead, nothing is reported.
        heard.clear();
        view->appendItem(new TestRow(QStringLiteral("S")), group);
        QVERIFY(heard.isEmpty());
    }

    void movingARowRecreatesEachOfItsNodes()
    {
        auto *first = new TestGroup(QStringLiteral("G1"), QString(), list);
        auto *second = new TestGroup(QStringLiteral("G2"), QString(), list);
        view->appendItem(first, none());
        view->appendItem(second, none());
        // new (12:00), moved (11:00) and old (10:00) are listed newest first whatever order they
        // arrive in.
        view->appendItem(mail(QStringLiteral("new"), QTime(12, 0)), first);
        auto *moved = mail(QStringLiteral("moved"), QTime(11, 0));
        view->appendItem(mail(QStringLiteral("old"), QTime(10, 0)), first);
        view->appendItem(moved, first);
        view->appendItem(moved, second);
        QCOMPARE(ids(view->getAllItems()), (QStringList{"G1", "G2", "new", "moved", "old"}));
        view->updateAll();
        // Redrawing everything clears the list and then gives each listed row one node per parent,
        // in parent order; moved gets one node under rec0 and one under rec1.
        QCOMPARE(calls(), QStringLiteral("clear|treeview\n"
                                         "appendItem|treeview|<null>\n"
                                         "appendItem|treeview|<null>\n"
                                         "appendItem|treeview|rec0\n"
                                         "appendItem|treeview|rec0\n"
                                         "appendItem|treeview|rec1\n"
                                         "appendItem|treeview|rec0"));
        // rec0 G1, rec1 G2, rec2 new, rec3 moved under G1, rec4 moved under G2, rec5 old.
        view->updateAll(moved);
        // Each of moved's nodes is removed and made again: under G1 it is inserted before rec5,
        // old's node and its next sibling; under G2 it has no later sibling and is appended. The
        // new nodes are rec6 and rec7.
        QCOMPARE(calls(), QStringLiteral("removeItem|treeview|rec3\n"
                                         "insertItem|treeview|rec5\n"
                                         "removeItem|treeview|rec4\n"
                                         "appendItem|treeview|rec1"));
        QCOMPARE(view->convertId2Item(QStringLiteral("rec3")), nullptr);
        QCOMPARE(view->convertId2Item(QStringLiteral("rec6")), moved);
        QCOMPARE(view->convertId2Item(QStringLiteral("rec7")), moved);
        // Each new node still leads back to the parent it was made for.
        QCOMPARE(view->getGroupByChildId(moved, QStringLiteral("rec6")), first);
        QCOMPARE(view->getGroupByChildId(moved, QStringLiteral("rec7")), second);
        // Moving changes only nodes; the row keeps its sorted place in the listing.
        QCOMPARE(ids(view->getAllItems()), (QStringList{"G1", "G2", "new", "moved", "old"}));
    }

    void aRowShownNowhereIsPlacedUnderItsParents()
    {
        auto *group = new TestGroup(QStringLiteral("G"), QString(), list);
        view->appendItem(group, none());
        view->appendItem(group, WebNodeIter::root);
        auto *row = mail(QStringLiteral("m"), QTime(9, 0));
        view->appendItem(row, group);
        auto *root = new TestRow(QStringLiteral("root"));
        view->appendItem(root, none());
        calls();
        view->updateAll(row);
        view->updateAll(root);
        // The row had no node yet, so it gets one under the group's rec0 (making rec1); the
        // parentless root row gets a top-level node, rec2.
        QCOMPARE(calls(), QStringLiteral("appendItem|treeview|rec0\nappendItem|treeview|<null>"));
        // A root row moved again goes to the end of the top level.
        view->updateAll(root);
        QCOMPARE(calls(), QStringLiteral("removeItem|treeview|rec2\nappendItem|treeview|<null>"));
    }

    void nextSiblingIsTheNextListedRowUnderTheNode()
    {
        auto *group = new TestGroup(QStringLiteral("G"), QString(), list);
        view->appendItem(group, none());
        auto *a = mail(QStringLiteral("a"), QTime(12, 0));
        auto *b = mail(QStringLiteral("b"), QTime(11, 0));
        view->appendItem(a, group);
        view->appendItem(b, group);
        view->updateAll();
        calls();
        const WebNodeIter groupNode(QStringLiteral("rec0"));
        // With rec1 for a and rec2 for b, a's next sibling under the group is b's node; b is last
        // and gets an empty id.
        QCOMPARE(view->findNextIter(a, groupNode).getId(), QStringLiteral("rec2"));
        QCOMPARE(view->findNextIter(b, groupNode).getId(), QString());
        TestRow unlisted(QStringLiteral("u"));
        // A row with no node under the group gets the group's first child node, rec1.
        QCOMPARE(view->findNextIter(&unlisted, groupNode).getId(), QStringLiteral("rec1"));
        // a has no node at the top level, so the answer is empty.
        QCOMPARE(view->findNextIter(a, WebNodeIter::root).getId(), QString());
    }

    void redrawingEveryRowAppendsRootsThenChildren()
    {
        auto *open = new TestGroup(QStringLiteral("open"), QString(), list);
        auto *closed = new TestGroup(QStringLiteral("closed"), QString(), list);
        closed->setShowAdditional(false);
        auto *child = new TestRow(QStringLiteral("child"));
        auto *inner = new TestRow(QStringLiteral("inner"));
        view->appendItem(open, none());
        view->appendItem(closed, none());
        // inner has no pass of its own, so it is simply appended and ends up listed before child.
        view->appendSorted(inner);
        view->appendItem(child, closed);
        // A child of a child listed before it goes to the top level.
        inner->appendParent(child);
        // Nodes are made in listing order: open rec0, closed rec1, then expandItem for the closed
        // group right after its node. inner comes before child has a node, so it goes to the top
        // level as rec2, and child follows under rec1 as rec3.
        view->updateAll();
        QCOMPARE(calls(), QStringLiteral("clear|treeview\n"
                                         "appendItem|treeview|<null>\n"
                                         "appendItem|treeview|<null>\n"
                                         "expandItem|treeview|rec1\n"
                                         "appendItem|treeview|<null>\n"
                                         "appendItem|treeview|rec1"));
    }

    void batchedRedrawIsOneCall()
    {
        auto *a = new TestRow(QStringLiteral("a"), QStringLiteral("A %1"));
        auto *b = new TestRow(QStringLiteral("b"));
        auto *c = new TestRow(QStringLiteral("c"));
        auto *hidden = new TestRow(QStringLiteral("hidden"));
        for (TestRow *row : {a, b, c, hidden})
            view->appendItem(row, none());
        for (TestRow *row : {a, b, c})
            view->appendItem(row, WebNodeIter::root);
        calls();
        // One updateItem per node in the batch's order (c, a, b); hidden has no node and is
        // skipped.
        view->updateItems({c, hidden, a, b});
        const QList<QStringList> received = ListPage::takeCalls(web);
        QCOMPARE(text(received), QStringLiteral("updateItem|treeview|rec2\n"
                                                "updateItem|treeview|rec0\n"
                                                "updateItem|treeview|rec1"));
        // a's text reaches the page with its %1 unchanged.
        QCOMPARE(received.at(1).value(2), QStringLiteral("A %1"));
        // One script: a statement that throws ends the ones behind it.
        ListPage::run(web, QStringLiteral("failOn = 'rec2'"));
        view->updateItems({c, a, b});
        QCOMPARE(calls(), QStringLiteral("updateItem|treeview|rec2"));
        // An empty batch sends nothing.
        view->updateItems({});
        QCOMPARE(calls(), QString());
    }

    void redrawsByNode()
    {
        auto *row = new TestRow(QStringLiteral("row"));
        // The contact list's meta-contact rows are never redrawn by node id alone.
        auto *meta = new MetaContactTreeItem(QSharedPointer<MetaContact>());
        view->appendItem(row, none());
        view->appendItem(meta, none());
        // row gets rec0 under x and rec1 under y, and meta gets rec2 at the top level.
        view->appendItem(row, WebNodeIter(QStringLiteral("x")));
        view->appendItem(row, WebNodeIter(QStringLiteral("y")));
        view->appendItem(meta, WebNodeIter::root);
        calls();
        view->updateItemById(QStringLiteral("rec1"));
        view->updateItemById(QStringLiteral("nothing"));
        view->updateMetaItemById(QStringLiteral("rec2"));
        view->updateMetaItemById(QStringLiteral("rec0"));
        view->updateMetaItemById(QStringLiteral("nothing"));
        // updateItemById(rec1) and updateMetaItemById(rec0) each redraw row's node; the meta row's
        // own id and the unknown ids record nothing.
        QCOMPARE(calls(), QStringLiteral("updateItem|treeview|rec1\nupdateItem|treeview|rec0"));
        view->updateAllSimple(row);
        // updateAllSimple redraws every node of the row, in the order they were made.
        QCOMPARE(calls(), QStringLiteral("updateItem|treeview|rec0\nupdateItem|treeview|rec1"));
        view->updateItem(row);
        // updateItem redraws only the row's first node.
        QCOMPARE(calls(), QStringLiteral("updateItem|treeview|rec0"));
        TestRow shownNowhere(QStringLiteral("none"));
        view->updateItem(&shownNowhere);
        view->updateAllSimple(&shownNowhere);
        QCOMPARE(calls(), QString());
    }

    void aRemovedRowIsNoLongerFound()
    {
        auto *group = new TestRow(QStringLiteral("G"));
        auto *row = new TestRow(QStringLiteral("R"));
        view->appendItem(group, none());
        view->appendItem(row, group);
        view->appendItem(group, WebNodeIter::root);
        view->appendItem(row, WebNodeIter(QStringLiteral("rec0")));
        // The page will answer the selection with R's node, rec1.
        ListPage::run(web, QStringLiteral("selection = 'rec1'"));
        calls();

        QCOMPARE(view->remove(row), 1);
        QCOMPARE(view->convertId2Item(QStringLiteral("rec1")), nullptr);
        QCOMPARE(view->getGroupByChildId(row, QStringLiteral("rec1")), nullptr);
        QVERIFY(view->getSelection().isEmpty());
        view->updateItemById(QStringLiteral("rec1"));
        // Taking the row out sends nothing to the page: the only call recorded is the selection
        // query, whose answer now maps to no row.
        QCOMPARE(calls(), QStringLiteral("getSelection|treeview"));
        // A second removal finds nothing and returns 0.
        QCOMPARE(view->remove(row), 0);
        QCOMPARE(group->getCounter(), 1);
        // remove does not unlink the row from its parents or count it down, and it leaves the row
        // alive, so the test frees it.
        QCOMPARE(row->getParents(), QList<WebTreeItem *>{group});
        delete row;
    }

    void removingAGroupWithItsChildren()
    {
        auto *group = new TestGroup(QStringLiteral("G"), QString(), list);
        auto *other = new TestGroup(QStringLiteral("O"), QString(), list);
        auto *only = new TestRow(QStringLiteral("only"));
        auto *shared = new TestRow(QStringLiteral("shared"));
        QPointer<TestRow> watchOnly(only);
        view->appendItem(group, none());
        view->appendItem(other, none());
        view->appendItem(only, group);
        view->appendItem(shared, group);
        view->appendItem(shared, other);
        view->updateAll();
        calls();
        // The group has an entry in the static order table for this list from the moment it is
        // listed.
        QVERIFY(EmbeddedTreeView::orderGroups.value(list).contains(QStringLiteral("G")));

        // only has no parent but G and is taken out with it; shared also sits under O, so it stays
        // listed and just loses G.
        view->removeWithChildren(group);
        QCOMPARE(ids(view->getAllItems()), (QStringList{"O", "shared"}));
        QCOMPARE(shared->getParents(), QList<WebTreeItem *>{other});
        QVERIFY(!EmbeddedTreeView::orderGroups.value(list).contains(QStringLiteral("G")));
        // The entry for O, the remaining group, now holds 0 as its first member.
        QCOMPARE(EmbeddedTreeView::orderGroups.value(list).value(QStringLiteral("O")).first, 0);
        // No lookup reaches the rows taken out; the page is left for the next build.
        QCOMPARE(view->convertId2Item(QStringLiteral("rec0")), nullptr);
        QCOMPARE(view->convertId2Item(QStringLiteral("rec2")), nullptr);
        QCOMPARE(view->convertId2Item(QStringLiteral("rec3")), shared);
        QCOMPARE(calls(), QString());
        // only is deleted later rather than at once, so the check polls until the QPointer clears.
        QTRY_VERIFY(!watchOnly);
        // removeWithChildren does not delete the group itself.
        delete group;
    }

    void aGroupWithoutOwnChildrenKeepsItsPlace()
    {
        auto *group = new TestGroup(QStringLiteral("G"), QString(), list);
        auto *other = new TestGroup(QStringLiteral("O"), QString(), list);
        auto *shared = new TestRow(QStringLiteral("shared"));
        view->appendItem(group, none());
        view->appendItem(other, none());
        view->appendItem(shared, group);
        view->appendItem(shared, other);
        view->removeWithChildren(group);
        // The group had no child of its own, so its order entry is kept.
        QVERIFY(EmbeddedTreeView::orderGroups.value(list).contains(QStringLiteral("G")));
        QCOMPARE(ids(view->getAllItems()), (QStringList{"O", "shared"}));
        delete group;
    }

    void limitKeepsTheNewestRowsOfASource_data()
    {
        QTest::addColumn<QString>("groupName");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QString>("removed");
        // Listing when all five rows sit under G: s1 13:00, t1 12:30, s2 12:00, s3 10:00, s4 9:00;
        // their nodes are rec1 to rec5 in that order.
        const QStringList all{"G", "s1", "t1", "s2", "s3", "s4"};
        // The two newest rows of source s (s1, s2) stay; s3 (rec4) and s4 (rec5) go.
        QTest::newRow("two") << "G" << 2 << QStringList{"G", "s1", "t1", "s2"}
                             << "removeItem|treeview|rec4\nremoveItem|treeview|rec5";
        // A limit of 0 takes every s row, rec1, rec3, rec4 and rec5; t1 has a different source and
        // stays.
        QTest::newRow("none") << "G" << 0 << QStringList{"G", "t1"}
                              << "removeItem|treeview|rec1\nremoveItem|treeview|rec3\n"
                                 "removeItem|treeview|rec4\nremoveItem|treeview|rec5";
        QTest::newRow("more than listed") << "G" << 9 << all << "";
        // An unknown group name changes nothing, whatever the limit.
        QTest::newRow("unknown group") << "X" << 0 << all << "";
    }

    void limitKeepsTheNewestRowsOfASource()
    {
        QFETCH(QString, groupName);
        QFETCH(int, limit);
        QFETCH(QStringList, kept);
        QFETCH(QString, removed);
        auto *group = new TestGroup(QStringLiteral("G"), QString(), list);
        view->appendItem(group, none());
        const QString s = QStringLiteral("nk.pl::s");
        QList<QPointer<WebTreeItem>> rows;
        // The rows arrive out of order so that the listing and the limit depend on sorting, not on
        // arrival.
        for (CommunityItem *row :
             {community(QStringLiteral("s3"), QTime(10, 0), s), community(QStringLiteral("s1"), QTime(13, 0), s),
              community(QStringLiteral("t1"), QTime(12, 30), QStringLiteral("nk.pl::t")),
              community(QStringLiteral("s4"), QTime(9, 0), s), community(QStringLiteral("s2"), QTime(12, 0), s)}) {
            view->appendItem(row, group);
            rows << row;
        }
        view->updateAll();
        QCOMPARE(ids(view->getAllItems()), (QStringList{"G", "s1", "t1", "s2", "s3", "s4"}));
        calls();
        view->limitNumberOfItems(groupName, s, limit);
        QCOMPARE(ids(view->getAllItems()), kept);
        QCOMPARE(calls(), removed);
        // G is listed but not counted, so its counter equals the rows kept below it.
        QCOMPARE(group->getCounter(), kept.size() - 1);
        // Removed rows are deleted later, so the test polls; with a limit of 2, 6 - 4 = 2 pointers
        // go null.
        QTRY_COMPARE(std::count_if(rows.cbegin(), rows.cend(), [](const QPointer<WebTreeItem> &row) { return !row; }),
                     long(6 - kept.size()));
    }

    void selectionIsReadFromThePage_data()
    {
        // The page answers with node ids separated by commas.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("nothing") << "" << QStringList();
        QTest::newRow("two with a gap") << "rec0,,rec2" << QStringList{"a", "c"};
        QTest::newRow("unknown id skipped") << "rec9,rec1" << QStringList{"b"};
        // rec1 and rec3 are both b's nodes, so b appears twice; duplicates are not merged.
        QTest::newRow("one row twice") << "rec1,rec3" << QStringList{"b", "b"};
    }

    void selectionIsReadFromThePage()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, rows);
        auto *a = new TestRow(QStringLiteral("a"));
        auto *b = new TestRow(QStringLiteral("b"));
        auto *c = new TestRow(QStringLiteral("c"));
        for (TestRow *row : {a, b, c}) {
            view->appendItem(row, none());
            view->appendItem(row, WebNodeIter::root);
        }
        // b's second node, rec3, lets a selection name the same row twice.
        view->appendItem(b, WebNodeIter::root);
        ListPage::run(web, QStringLiteral("selection = '%1'").arg(answer));
        QCOMPARE(ids(view->getSelection()), rows);
        QStringList pairs;
        for (const auto &entry : view->getSelectionIds())
            pairs << entry.first + QLatin1Char('=') + entry.second->getId();
        // Each pair links a node id to its row, in the same order and number as getSelection.
        QCOMPARE(pairs.size(), rows.size());
        for (int i = 0; i < pairs.size(); ++i)
            QVERIFY(pairs.at(i).endsWith(QLatin1Char('=') + rows.at(i)));
    }

    // A row whose page call gave no node (the page not loaded yet) is filed nowhere, and
    // empty pieces of the page's answer select nothing.
    void aRowWithoutANodeIsNeverSelected_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("empty answer") << "";
        QTest::newRow("only a separator") << ",";
        QTest::newRow("empty pieces around unknown ids") << ",rec9,,";
    }

    void aRowWithoutANodeIsNeverSelected()
    {
        QFETCH(QString, answer);
        auto *a = new TestRow(QStringLiteral("a"));
        view->appendItem(a, none());
        // Both node-making calls below get an empty id from the page.
        ListPage::run(web, QStringLiteral("nodeAnswers = ['', '']"));
        QCOMPARE(view->appendItem(a, WebNodeIter::root).getId(), QString());
        QCOMPARE(view->insertItem(a, WebNodeIter(QStringLiteral("x")), WebNodeIter::root).getId(), QString());
        ListPage::run(web, QStringLiteral("selection = '%1'").arg(answer));
        // No node was filed for a, so none of these answers reaches it.
        QVERIFY(view->getSelection().isEmpty());
        QVERIFY(view->getSelectionIds().isEmpty());
        calls();
        view->updateItem(a);
        // Without a node, redrawing a sends nothing.
        QCOMPARE(calls(), QString());
    }

    void aSelectionAnswerThatIsNoTextSelectsNothing()
    {
        auto *a = new TestRow(QStringLiteral("a"));
        view->appendItem(a, none());
        view->appendItem(a, WebNodeIter::root);
        // The page's answer here is undefined rather than text.
        ListPage::run(web, QStringLiteral("selection = undefined"));
        QVERIFY(view->getSelection().isEmpty());
    }

    // Sorted insertion.

    void aListedRowStaysWhereItIs()
    {
        auto *a = mail(QStringLiteral("a"), QTime(9, 0));
        auto *group = new TestGroup(QStringLiteral("G"), QString(), list);
        view->appendItem(group, none());
        view->appendItem(a, group);
        view->appendItem(mail(QStringLiteral("b"), QTime(10, 0)), group);
        // Both rows are already listed, so appendSorted leaves them where they are: b (10:00)
        // before a (9:00), with the header first.
        view->appendSorted(a);
        view->appendSorted(group);
        QCOMPARE(ids(view->getAllItems()), (QStringList{"G", "b", "a"}));
    }

    void communityRowsGoNewestFirst_data()
    {
        QTest::addColumn<QList<QTime>>("arrivals");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("later after earlier") << QList<QTime>{QTime(10, 0), QTime(11, 0)}
                                             << QStringList{"G", "1", "0"};
        QTest::newRow("three") << QList<QTime>{QTime(10, 0), QTime(12, 0), QTime(11, 0)}
                               << QStringList{"G", "1", "2", "0"};
        QTest::newRow("equal time after the earlier equal")
            << QList<QTime>{QTime(10, 0), QTime(12, 0), QTime(11, 0), QTime(11, 0)}
            << QStringList{"G", "1", "2", "3", "0"};
        QTest::newRow("equal times keep arrival order")
            << QList<QTime>{QTime(8, 0), QTime(8, 0), QTime(8, 0)} << QStringList{"G", "0", "1", "2"};
    }

    void communityRowsGoNewestFirst()
    {
        QFETCH(QList<QTime>, arrivals);
        QFETCH(QStringList, order);
        auto *group = new TestGroup(QStringLiteral("G"), QString(), list);
        view->appendItem(group, none());
        for (int i = 0; i < arrivals.size(); ++i)
            view->appendItem(community(QString::number(i), arrivals.at(i)), group);
        QCOMPARE(ids(view->getAllItems()), order);
    }

    void headersGoByOrderNumberBeforeTheirRows()
    {
        auto header = [](const QString &name, int number) {
            auto *group = new TestGroup(name, QString(), list);
            group->setOrderNumber(number);
            return group;
        };
        view->appendItem(header(QStringLiteral("one"), 1), none());
        auto *three = header(QStringLiteral("three"), 3);
        view->appendItem(three, none());
        view->appendItem(mail(QStringLiteral("mail"), QTime(9, 0)), three);
        view->appendItem(header(QStringLiteral("two"), 2), none());
        view->appendItem(header(QStringLiteral("five"), 5), none());
        view->appendItem(header(QStringLiteral("three again"), 3), none());
        // Headers sort by order number and stay ahead of every row, even mail, which was listed
        // earlier; "three again" ties with three and goes after it.
        QCOMPARE(ids(view->getAllItems()),
                 (QStringList{"one", "two", "three", "three again", "five", "mail"}));
    }

    void aHeaderGoesFirstBeforeAChildRow()
    {
        auto *group = new TestRow(QStringLiteral("G"));
        view->appendItem(group, none());
        auto *child = mail(QStringLiteral("mail"), QTime(9, 0));
        view->appendItem(child, group);
        // G was a plain row, not a header, so taking it out leaves mail listed with its parent.
        view->remove(group);
        view->appendItem(new TestGroup(QStringLiteral("H"), QString(), list), none());
        // The new header stops at the first row that has a parent, here index 0.
        QCOMPARE(ids(view->getAllItems()), (QStringList{"H", "mail"}));
        delete group;
    }

    void mailRowsGoNewestFirstAcrossHeaders()
    {
        auto *first = new TestGroup(QStringLiteral("A"), QString(), list);
        auto *second = new TestGroup(QStringLiteral("B"), QString(), list);
        view->appendItem(first, none());
        view->appendItem(second, none());
        view->appendItem(mail(QStringLiteral("a10"), QTime(10, 0)), first);
        view->appendItem(mail(QStringLiteral("b12"), QTime(12, 0)), second);
        view->appendItem(mail(QStringLiteral("a11"), QTime(11, 0)), first);
        view->appendItem(new TestRow(QStringLiteral("plain")), first);
        view->appendItem(mail(QStringLiteral("b09"), QTime(9, 0)), second);
        // Mail rows under any header form one newest-first run. plain has no pass and is appended
        // when linked. b09 is newer than no listed mail, and plain is not mail, so b09 goes last,
        // after plain.
        QCOMPARE(ids(view->getAllItems()), (QStringList{"A", "B", "b12", "a11", "a10", "plain", "b09"}));
    }

    void aRootCommunityRowIsComparedButNeverComparedWith()
    {
        auto *group = new TestGroup(QStringLiteral("G"), QString(), list);
        view->appendItem(group, none());
        view->appendItem(community(QStringLiteral("child"), QTime(10, 0)), group);
        view->appendItem(community(QStringLiteral("root"), QTime(11, 0)), none());
        view->appendItem(community(QStringLiteral("late"), QTime(12, 0)), group);
        // root has no parent, yet it is placed before child (10:00). late (12:00) never compares
        // with root and lands after it, just ahead of child.
        QCOMPARE(ids(view->getAllItems()), (QStringList{"G", "root", "late", "child"}));
    }

    void sortedInsertionFollowsTheWalkThroughAnyChanges()
    {
        // This view has no page, so only the bookkeeping is checked: each step is applied to both
        // the view and the oracle, and the full listings must match after every step.
        EmbeddedTreeView lists(nullptr, QStringLiteral("shuffled"));
        QList<WebTreeItem *> expected;
        QList<WebTreeItem *> headers;
        QList<WebTreeItem *> taken;
        // A fixed seed makes every run take the same path.
        QRandomGenerator random(20130304);
        const auto pick = [&random](const QList<WebTreeItem *> &from) {
            return from.at(int(random.bounded(quint32(from.size()))));
        };
        for (int step = 0; step < 1500; ++step) {
            // Action 0 adds a header and is forced while there are none; 1 to 3 add mail, 4 and 5
            // add a community row, 6 removes, 7 moves, 8 relinks in place and 9 relists a removed
            // row.
            const quint32 action = headers.isEmpty() ? 0 : random.bounded(10u);
            // Times range from 8:00 to 11:45 in 15-minute steps, so equal times are common and the
            // tie rule is exercised.
            const QTime time(8 + int(random.bounded(4u)), 15 * int(random.bounded(4u)));
            // About one new row in eight gets no parent, which exercises the rule that parentless
            // rows are never compared with.
            WebTreeItem *parent = headers.isEmpty() || random.bounded(8u) == 0 ? nullptr : pick(headers);
            if (action == 0) {
                auto *header = new TestGroup(QStringLiteral("h%1").arg(step), QString(), QStringLiteral("shuffled"));
                header->setOrderNumber(int(random.bounded(6u)));
                headers << header;
                lists.appendItem(header, none());
                insertSorted(expected, header);
            } else if (action <= 3) {
                WebTreeItem *row = mail(QString::number(step), time);
                lists.appendItem(row, parent);
                insertSorted(expected, row);
            } else if (action <= 5) {
                WebTreeItem *row = community(QString::number(step), time);
                lists.appendItem(row, parent);
                insertSorted(expected, row);
            } else if (action == 6 && !expected.isEmpty()) {
                // One row, or a batch that may name a row twice, in one pass.
                QList<WebTreeItem *> batch = {pick(expected)};
                if (random.bounded(2u) == 0) {
                    for (int more = int(random.bounded(4u)); more > 0; --more)
                        batch << pick(expected);
                }
                // Both overloads return the number of distinct rows taken out, so a batch that
                // names a row twice counts it once.
                QCOMPARE(batch.size() == 1 ? lists.remove(batch.first()) : lists.remove(batch),
                         int(QSet<WebTreeItem *>(batch.begin(), batch.end()).size()));
                for (WebTreeItem *row : qAsConst(batch)) {
                    // removeAll returns how many were dropped, so a row named twice goes into
                    // taken only once.
                    if (expected.removeAll(row))
                        taken << row;
                }
            } else if (action == 7 && !expected.isEmpty()) {
                WebTreeItem *row = pick(expected);
                lists.updateAll(row);
                expected.removeAll(row);
                insertSorted(expected, row);
            } else if (action == 8 && !expected.isEmpty()) {
                // A listed row gains a parent, or loses all of them, without moving.
                WebTreeItem *row = pick(expected);
                if (headers.contains(row))
                    continue;
                if (row->hasParents() && random.bounded(2u) == 0)
                    row->clearParents();
                else
                    lists.appendItem(row, pick(headers));
            } else if (action == 9 && !taken.isEmpty()) {
                WebTreeItem *row = taken.takeLast();
                // remove kept the row's parents, so it is placed as a child row would be, and the
                // oracle places it the same way.
                lists.appendItem(row, none());
                insertSorted(expected, row);
            }
            QCOMPARE(lists.getAllItems(), expected);
        }
        // Rows still outside the listing are relisted at the top level without parents; remove
        // left them with the caller.
        for (WebTreeItem *row : taken) {
            row->clearParents();
            lists.appendItem(row, none());
        }
    }

    void rowsOfAClassWithoutAPassGoLast()
    {
        auto *group = new TestGroup(QStringLiteral("G"), QString(), list);
        view->appendItem(group, none());
        // TestRow has no pass, so plain is appended after the header.
        view->appendItem(new TestRow(QStringLiteral("plain")), none());
        // The first community row orders before nothing either.
        view->appendItem(community(QStringLiteral("c"), QTime(10, 0)), group);
        QCOMPARE(ids(view->getAllItems()), (QStringList{"G", "plain", "c"}));
        // A later plain row also goes to the end, after the community row.
        view->appendItem(new TestRow(QStringLiteral("later")), group);
        QCOMPARE(ids(view->getAllItems()), (QStringList{"G", "plain", "c", "later"}));
    }
};

// The .moc include below is required because this Q_OBJECT class is declared in a .cpp file.
HOLLET_TEST_MAIN(TestRowBookkeeping)
#include "tst_rowbookkeeping.moc"
