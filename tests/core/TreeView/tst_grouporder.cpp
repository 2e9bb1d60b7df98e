// The process-wide group order table: inserting, removing, renaming and reordering groups,
// recording a view's order and applying the table to a view's rows.

#include <QWebView>

#include <algorithm>

#include "TreeView/embeddedtreeview.h"
#include "listpage.h"
#include "testmain.h"
#include "testrow.h"

namespace {

// Key shared by most tests; fill and table fall back to it when no other key is given.
const QString list = QStringLiteral("list");

// "A B C" (all expanded) or "A B- C" (B collapsed), positions in the order written.
void fill(const QString &key, const QString &groups)
{
    // The table is built in full before the single insert, so the key ends up holding exactly the
    // groups written, e.g. "A B- C" gives A (0, expanded), B (1, collapsed), C (2, expanded).
    QHash<QString, QPair<int, bool>> table;
    int position = 0;
    // SkipEmptyParts means doubled or trailing spaces add no empty group, and an empty string
    // stores an empty table under the key.
    for (QString group : groups.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const bool collapsed = group.endsWith(QLatin1Char('-'));
        if (collapsed)
            group.chop(1);
        table.insert(group, qMakePair(position++, !collapsed));
    }
    EmbeddedTreeView::getOrderGroups().insert(key, table);
}

// The list's groups by position: "A0 B1- C2", a collapsed group marked with "-".
QString table(const QString &key = list)
{
    // value() yields an empty hash for an unknown key, so an absent list prints as "" instead of
    // failing.
    const QHash<QString, QPair<int, bool>> groups = EmbeddedTreeView::orderGroups.value(key);
    QStringList entries;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        entries << QStringLiteral("%1%2%3").arg(it.key()).arg(it->first).arg(it->second ? "" : "-");
    // QHash iteration order is unspecified, so entries are sorted by stored position to give a
    // string that can be compared.
    std::sort(entries.begin(), entries.end(), [&groups](const QString &a, const QString &b) {
        const auto position = [&groups](const QString &entry) {
            QString name = entry;
            // Strips the digits and "-" appended above to recover the group name, e.g. "B1-"
            // becomes "B", which is then looked up for its position.
            while (!name.isEmpty() && (name.back().isDigit() || name.back() == QLatin1Char('-')))
                name.chop(1);
            // Pairs compare by position first and by name second, so two groups with the same
            // position still sort the same way every time.
            return qMakePair(groups.value(name).first, name);
        };
        return position(a) < position(b);
    });
    return entries.join(QLatin1Char(' '));
}

// Row ids in the view's list order, for comparing the layout as a string list.
QStringList ids(const QList<WebTreeItem *> &rows)
{
    QStringList out;
    for (WebTreeItem *row : rows)
        out << row->getId();
    return out;
}

} // namespace

// Each test sets up the static table or view rows, calls one EmbeddedTreeView operation and
// compares the table through the table() string form.
class TestGroupOrder : public QObject
{
    Q_OBJECT

private slots:
    // The table is static and shared by the whole process, so it is cleared before each test
    // function to keep one case's entries out of the next.
    void init() { EmbeddedTreeView::getOrderGroups().clear(); }

    void insert_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("after");
        // The expected results show the new group placed at the position and later groups shifted
        // up. A position at or past the count, or a negative one, appends at the end. An already
        // listed group moves and closes its old gap, e.g. A moved to 2 in "A B C D" gives "B0 C1
        // A2 D3".
        QTest::newRow("between two") << "A C" << "B" << true << 1 << "A0 B1 C2";
        QTest::newRow("at the count") << "A C" << "B" << false << 2 << "A0 C1 B2-";
        QTest::newRow("beyond the count") << "A C" << "B" << true << 9 << "A0 C1 B2";
        QTest::newRow("negative") << "A C" << "B" << true << -1 << "A0 C1 B2";
        QTest::newRow("first") << "A C" << "B" << true << 0 << "B0 A1 C2";
        QTest::newRow("empty list") << "" << "B" << true << 3 << "B0";
        QTest::newRow("own place, new flag") << "A B C" << "B" << false << 1 << "A0 B1- C2";
        QTest::newRow("listed, moved back") << "A B C D" << "A" << true << 2 << "B0 C1 A2 D3";
        QTest::newRow("listed, moved first") << "A B C D" << "D" << true << 0 << "D0 A1 B2 C3";
    }

    void insert()
    {
        QFETCH(QString, before);
        QFETCH(QString, group);
        QFETCH(bool, expanded);
        QFETCH(int, position);
        QFETCH(QString, after);
        // An empty "before" leaves the key absent, covering insertion into a list that has no
        // table yet.
        if (!before.isEmpty())
            fill(list, before);
        EmbeddedTreeView::insertInOrderGroups(list, group, expanded, position);
        QCOMPARE(table(), after);
    }

    void remove_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("after");
        // Starting from "A B C-", removal shifts later groups down by one, and C keeps its
        // collapsed flag. An absent name leaves the table as it was.
        QTest::newRow("middle") << "B" << "A0 C1-";
        QTest::newRow("first") << "A" << "B0 C1-";
        QTest::newRow("absent") << "X" << "A0 B1 C2-";
    }

    void remove()
    {
        QFETCH(QString, group);
        QFETCH(QString, after);
        fill(list, QStringLiteral("A B C-"));
        EmbeddedTreeView::removeFromOrderGroups(list, group);
        QCOMPARE(table(), after);
    }

    void removingFromAnAbsentListCreatesNothing()
    {
        // Removing from a key with no table must not leave an empty table behind under that key.
        EmbeddedTreeView::removeFromOrderGroups(list, QStringLiteral("A"));
        QVERIFY(!EmbeddedTreeView::orderGroups.contains(list));
    }

    void rename_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("after");
        // A rename keeps the position and collapsed flag. Renaming onto existing C drops C's own
        // entry, so C takes B's slot 1 and B's collapsed flag, and the table shrinks to two.
        QTest::newRow("new name") << "B" << "E" << "A0 E1- C2";
        QTest::newRow("onto another group") << "B" << "C" << "A0 C1-";
    }

    void rename()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, after);
        fill(list, QStringLiteral("A B- C"));
        EmbeddedTreeView::changeNameOfOrderGroup(list, from, to);
        QCOMPARE(table(), after);
    }

    void reorder_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("after");
        // The first piece is the list key and the rest are group names. The expected results put
        // the named groups first, in order of first appearance, and the rest after them in their
        // old order. Absent names, repeats and empty pieces are ignored, a lone name changes
        // nothing, and collapsed flags travel with their groups.
        QTest::newRow("one move") << "list|C|A" << "C0 A1- B2";
        QTest::newRow("reversed") << "list|C|B|A" << "C0 B1 A2-";
        QTest::newRow("already in order") << "list|A|C" << "A0- B1 C2";
        QTest::newRow("one name") << "list|C" << "A0- B1 C2";
        QTest::newRow("no separator") << "list" << "A0- B1 C2";
        QTest::newRow("absent name") << "list|X|C|A" << "C0 A1- B2";
        QTest::newRow("repeated name") << "list|C|A|C" << "C0 A1- B2";
        QTest::newRow("empty pieces") << "list||C||A|" << "C0 A1- B2";
        QTest::newRow("alternating repeats") << "list|A|B|A|B|C" << "A0- B1 C2";
    }

    void reorder()
    {
        QFETCH(QString, order);
        QFETCH(QString, after);
        fill(list, QStringLiteral("A- B C"));
        EmbeddedTreeView::changeOrderGroups(order);
        QCOMPARE(table(), after);
    }

    void reorderingAnAbsentListCreatesNothing()
    {
        // The key comes from the first piece; an unknown key must not gain a table.
        EmbeddedTreeView::changeOrderGroups(QStringLiteral("other|A|B"));
        QVERIFY(!EmbeddedTreeView::orderGroups.contains(QStringLiteral("other")));
    }

    void groupRowsRegisterOnce_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<QString>("after");
        // Constructing a TestGroup registers it under its list key. With no table it gets 0 and is
        // expanded, in a list of three it is appended at 3, and if it is already stored it takes
        // the stored position and collapsed flag.
        QTest::newRow("unknown list") << "" << 0 << true << "G0";
        QTest::newRow("list of three") << "A B C" << 3 << true << "A0 B1 C2 G3";
        QTest::newRow("stored") << "A G- B" << 1 << false << "A0 G1- B2";
    }

    void groupRowsRegisterOnce()
    {
        QFETCH(QString, before);
        QFETCH(int, order);
        QFETCH(bool, expanded);
        QFETCH(QString, after);
        if (!before.isEmpty())
            fill(QStringLiteral("rsslist"), before);
        TestGroup group(QStringLiteral("G"), QStringLiteral("http://g/"), QStringLiteral("rsslist"));
        QCOMPARE(group.getOrderNumber(), order);
        QCOMPARE(group.isShowAdditional(), expanded);
        QCOMPARE(table(QStringLiteral("rsslist")), after);
        // A second group with the same name and list must reuse the entry, neither adding one nor
        // shifting the others.
        TestGroup again(QStringLiteral("G"), QStringLiteral("http://g/"), QStringLiteral("rsslist"));
        QCOMPARE(again.getOrderNumber(), order);
        QCOMPARE(table(QStringLiteral("rsslist")), after);
        // Another list keeps its own entry.
        TestGroup blog(QStringLiteral("G"), QStringLiteral("http://g/"), QStringLiteral("bloglist"));
        QCOMPARE(blog.getOrderNumber(), 0);
        QCOMPARE(table(QStringLiteral("rsslist")), after);
    }

    void recordingAViewsOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("meta");
        QTest::addColumn<QString>("key");
        QTest::newRow("meta switch on the chat list") << "chatlist" << true << "chatlistmeta";
        QTest::newRow("meta switch elsewhere") << "maillist" << true << "maillist";
        QTest::newRow("without the switch") << "chatlist" << false << "chatlist";
    }

    void recordingAViewsOrder()
    {
        QFETCH(QString, name);
        QFETCH(bool, meta);
        QFETCH(QString, key);
        EmbeddedTreeView view(nullptr, name);
        // The table is seeded with a group Gone that the view lacks, and with B collapsed, so the
        // check shows setOrderGroups rebuilding the entry from the view's rows.
        fill(key, QStringLiteral("Gone A B-"));
        auto *b = new TestRow(QStringLiteral("B"));
        auto *a = new TestRow(QStringLiteral("A"));
        auto *fresh = new TestRow(QStringLiteral("New"));
        auto *child = new TestRow(QStringLiteral("Child"));
        for (TestRow *row : {b, child, a, fresh})
            view.appendSorted(row);
        // Child becomes a child of A, and the expected table lists only B, A and New. B keeps its
        // collapsed flag and the new group New is recorded as collapsed.
        child->appendParent(a);
        view.setOrderGroups(meta);
        QCOMPARE(table(key), QStringLiteral("B0- A1 New2-"));
        QCOMPARE(view.getGroups(), (QStringList{"B", "A", "New"}));
    }

    void applyingTheTableMovesTheGroups()
    {
        EmbeddedTreeView view(nullptr, list);
        auto *a = new TestGroup(QStringLiteral("A"), QString(), list);
        auto *b = new TestGroup(QStringLiteral("B"), QString(), list);
        auto *c = new TestGroup(QStringLiteral("C"), QString(), list);
        auto *row = new TestRow(QStringLiteral("row"));
        auto *loose = new TestRow(QStringLiteral("loose"));
        // The cast picks the overload taking a WebTreeItem parent, since appendItem is also called
        // with WebNodeIter::root.
        for (TestGroup *item : {a, b, c})
            view.appendItem(item, static_cast<WebTreeItem *>(nullptr));
        view.appendItem(row, a);
        view.appendItem(loose, static_cast<WebTreeItem *>(nullptr));
        QCOMPARE(ids(view.getAllItems()), (QStringList{"A", "B", "C", "row", "loose"}));

        // The constructors registered A0 B1 C2. The reorder gives C0 A1 B2, and inserting B
        // collapsed at 1 then gives C0 B1- A2.
        EmbeddedTreeView::changeOrderGroups(QStringLiteral("list|C|A"));
        EmbeddedTreeView::insertInOrderGroups(list, QStringLiteral("B"), false, 1);
        QCOMPARE(table(), QStringLiteral("C0 B1- A2"));
        // The expected layout moves only the group rows into table order, keeping the child row
        // and the ungrouped row after them, and copies each position and collapsed flag onto its
        // group.
        view.updateGroupsOrder(list);
        QCOMPARE(ids(view.getAllItems()), (QStringList{"C", "B", "A", "row", "loose"}));
        QCOMPARE(c->getOrderNumber(), 0);
        QCOMPARE(b->getOrderNumber(), 1);
        QVERIFY(!b->isShowAdditional());
        QVERIFY(a->isShowAdditional());
    }

    void applyingATableWithoutTheGroupsChangesNothing()
    {
        EmbeddedTreeView view(nullptr, list);
        auto *a = new TestGroup(QStringLiteral("A"), QString(), list);
        auto *b = new TestGroup(QStringLiteral("B"), QString(), list);
        view.appendItem(a, static_cast<WebTreeItem *>(nullptr));
        view.appendItem(b, static_cast<WebTreeItem *>(nullptr));
        // A hand-set order number shows that a table naming none of the view's groups, or a
        // missing table, leaves the numbers untouched.
        a->setOrderNumber(5);
        fill(QStringLiteral("other"), QStringLiteral("X- Y"));
        view.updateGroupsOrder(QStringLiteral("other"));
        view.updateGroupsOrder(QStringLiteral("unknown"));
        QCOMPARE(ids(view.getAllItems()), (QStringList{"A", "B"}));
        QCOMPARE(a->getOrderNumber(), 5);
        QVERIFY(b->isShowAdditional());
    }

    void groupByNameFindsTheFirstListedRow()
    {
        EmbeddedTreeView view(nullptr, list);
        auto *group = new TestRow(QStringLiteral("G"));
        auto *child = new TestRow(QStringLiteral("same"));
        auto *root = new TestRow(QStringLiteral("same"));
        view.appendItem(group, static_cast<WebTreeItem *>(nullptr));
        view.appendItem(child, group);
        view.appendItem(root, static_cast<WebTreeItem *>(nullptr));
        // The expected result is the first row in list order, child rows included, with the name
        // matched case-sensitively, while getGroups lists the two top-level rows.
        QCOMPARE(view.getGroupByName(QStringLiteral("same")), child);
        QCOMPARE(view.getGroupByName(QStringLiteral("SAME")), nullptr);
        QCOMPARE(view.getGroups(), (QStringList{"G", "same"}));
    }

    void orderedGroupsAskThePage()
    {
        QWebView web;
        EmbeddedTreeView view(&web, list);
        // The expected pairs follow the expanded state set on the loaded page by script, not a
        // flag set on the rows themselves.
        QVERIFY(ListPage::load(web, ListPage::recordingPage()));
        auto *a = new TestRow(QStringLiteral("A"));
        auto *b = new TestRow(QStringLiteral("B"));
        view.appendItem(a, static_cast<WebTreeItem *>(nullptr));
        view.appendItem(b, static_cast<WebTreeItem *>(nullptr));
        view.appendItem(a, WebNodeIter::root);
        view.appendItem(b, WebNodeIter::root);
        ListPage::run(web, QStringLiteral("expanded['rec1'] = true"));
        const QList<QPair<QString, bool>> expected{{"A", false}, {"B", true}};
        QCOMPARE(view.getOrderedGroups(), expected);
    }
};

HOLLET_TEST_MAIN(TestGroupOrder)
#include "tst_grouporder.moc"
