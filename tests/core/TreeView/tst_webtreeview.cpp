// The contact list's web view loads the list page from the data directory and embeds its
// engine there; the project's list page answers the list protocol.

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QWebElement>
#include <QWebFrame>

#include <baseutils.h>

#include "TreeView/webtreeview.h"
#include "listpage.h"
#include "testmain.h"
#include "testrow.h"

namespace {

// Runs a script on the page and returns the class attribute of the first child element of the node
// with the given id.
QString classOf(QWebView &view, const QString &node)
{
    return ListPage::run(view, QStringLiteral("document.getElementById('%1').firstElementChild.className").arg(node))
        .toString();
}

} // namespace

// initTestCase points the data directory at the folder that holds the list page, so each
// WebTreeView loads it from there; cleanupTestCase restores the saved directory.
class TestWebTreeView : public QObject
{
    Q_OBJECT

private:
    QString previousDataDir;

    // The embedded signal may already have fired before the spy exists, so the current state is
    // checked first. Otherwise it waits up to 20 s and returns false on timeout.
    static bool waitForEmbedding(WebTreeView &view)
    {
        QSignalSpy embedded(&view.treeView, &EmbeddedTreeView::embedded);
        return view.treeView.isEmbedded() || embedded.wait(20000);
    }

private slots:
    void initTestCase()
    {
        previousDataDir = BaseUtils::getDataDir();
        BaseUtils::setDataDir(QFileInfo(ListPage::treeViewPage()).absolutePath());
    }

    void cleanupTestCase() { BaseUtils::setDataDir(previousDataDir); }

    // The order groups are static and shared by every view, so they are cleared before each test
    // to stop groups leaking in from earlier slots.
    void init() { EmbeddedTreeView::getOrderGroups().clear(); }

    // Before embedding, the engine already has the root id "treeview" and no parent. After
    // embedding, the view shows treeview.html from the data directory, the page holds the
    // treeview_listener object, and the root element has the class TreeView.
    void loadsTheListPageOfTheDataDirectory()
    {
        WebTreeView view;
        QCOMPARE(view.treeView.getRootId(), QStringLiteral("treeview"));
        QCOMPARE(view.treeView.parent(), nullptr);
        QVERIFY(waitForEmbedding(view));
        QCOMPARE(view.url(), QUrl::fromLocalFile(QDir(BaseUtils::getDataDir()).absoluteFilePath(
                                 QStringLiteral("treeview.html"))));
        QCOMPARE(ListPage::run(view, QStringLiteral("typeof treeview_listener")).toString(),
                 QStringLiteral("object"));
        QCOMPARE(ListPage::run(view, QStringLiteral("document.getElementById('treeview').className")).toString(),
                 QStringLiteral("TreeView"));
    }

    // Each view owns a separate engine, so a row appended to the first view never shows up in the
    // second.
    void eachViewHasItsOwnEngine()
    {
        WebTreeView first;
        WebTreeView second;
        QVERIFY(&first.treeView != &second.treeView);
        QCOMPARE(second.treeView.getRootId(), QStringLiteral("treeview"));
        QVERIFY(waitForEmbedding(first));
        QVERIFY(waitForEmbedding(second));
        QPointer<TestRow> row(new TestRow(QStringLiteral("R")));
        // The null pointer is cast to WebTreeItem* to pick the overload that takes a parent item
        // instead of a WebNodeIter; a null parent makes the row a root item.
        first.treeView.appendItem(row.data(), static_cast<WebTreeItem *>(nullptr));
        QVERIFY(second.treeView.getAllItems().isEmpty());
    }

    // Deleting the view must also destroy its engine and the rows appended to it; the guarded
    // pointers show both are gone.
    void deletingTheViewDeletesTheEngineAndItsRows()
    {
        auto *view = new WebTreeView;
        QPointer<EmbeddedTreeView> engine(&view->treeView);
        QPointer<TestRow> row(new TestRow(QStringLiteral("R")));
        view->treeView.appendItem(row.data(), static_cast<WebTreeItem *>(nullptr));
        delete view;
        QVERIFY(!engine);
        QVERIFY(!row);
    }

    void thePageAnswersSingleNodeCalls()
    {
        WebTreeView view;
        QVERIFY(waitForEmbedding(view));
        EmbeddedTreeView &tree = view.treeView;
        auto *group = new TestGroup(QStringLiteral("G"), QString(), QStringLiteral("treeview"));
        auto *first = new TestRow(QStringLiteral("a"), QStringLiteral("<html><b>a</b></html>"));
        auto *second = new TestRow(QStringLiteral("b"), QStringLiteral("b"));
        // These item-based calls record only the relations: the group at the root and both rows
        // under it. The WebNodeIter calls below then place the nodes on the page.
        tree.appendItem(group, static_cast<WebTreeItem *>(nullptr));
        tree.appendItem(first, group);
        tree.appendItem(second, group);

        const WebNodeIter groupNode = tree.appendItem(group, WebNodeIter::root);
        const WebNodeIter secondNode = tree.appendItem(second, groupNode);
        // Inserting first before secondNode under the group makes the page text read "ab" after
        // the group's "G (2)".
        const WebNodeIter firstNode = tree.insertItem(first, secondNode, groupNode);
        QVERIFY(groupNode.getId().startsWith(QStringLiteral("treeview_js_node")));
        QCOMPARE(QSet<QString>({groupNode.getId(), firstNode.getId(), secondNode.getId()}).size(), 3);
        QCOMPARE(ListPage::run(view, QStringLiteral("document.getElementById('treeview').textContent")).toString(),
                 QStringLiteral("G (2)ab"));
        QCOMPARE(classOf(view, groupNode.getId()), QStringLiteral("TreeView_expander leaf"));
        QCOMPARE(ListPage::run(view, QStringLiteral("document.getElementById('%1').children[1].className")
                                         .arg(firstNode.getId()))
                     .toString(),
                 QStringLiteral("TestRow WebTreeItem"));

        // Expansion: new nodes start expanded; toggle and force.
        QVERIFY(tree.isExpandedGroup(group));
        // expandGroup toggles the state, so an expanded group collapses. forceExpandGroup only
        // expands, so calling it twice leaves the group expanded.
        tree.expandGroup(group);
        QVERIFY(!tree.isExpandedGroup(group));
        tree.forceExpandGroup(group);
        QVERIFY(tree.isExpandedGroup(group));
        tree.forceExpandGroup(group);
        QVERIFY(tree.isExpandedGroup(group));

        // updateItem redraws the node from the item's current markup; the page then shows
        // "changed".
        first->markup = QStringLiteral("<i>changed</i>");
        tree.updateItem(first);
        QCOMPARE(ListPage::run(view, QStringLiteral("document.getElementById('%1').textContent").arg(firstNode.getId()))
                     .toString(),
                 QStringLiteral("changed"));
        // The node keeps the nodes under it.
        tree.updateItem(group);
        QCOMPARE(ListPage::run(view, QStringLiteral("document.getElementById('%1').children[2].children.length")
                                         .arg(groupNode.getId()))
                     .toInt(),
                 2);

        // Selection: the page's own clicks select, the view reads the ids back.
        QSignalSpy selected(&tree, &EmbeddedTreeView::nodeSelected);
        // A click on the row's content is handled by the page itself. The view gets nodeSelected
        // once with that node's id and maps the id back to the second row.
        ListPage::run(view, QStringLiteral("document.getElementById('%1').children[1].click()").arg(secondNode.getId()));
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().first().toString(), secondNode.getId());
        QCOMPARE(tree.getSelection(), QList<WebTreeItem *>{second});

        // Removing a node deletes its element and takes it out of the selection; clearList then
        // empties the root element.
        tree.removeItem(secondNode);
        QCOMPARE(ListPage::run(view, QStringLiteral("document.getElementById('%1') === null").arg(secondNode.getId()))
                     .toBool(),
                 true);
        QVERIFY(tree.getSelection().isEmpty());
        tree.clearList();
        QCOMPARE(ListPage::run(view, QStringLiteral("document.getElementById('treeview').children.length")).toInt(), 0);
    }

    void thePageLoadsAWholeListAndReportsItsState()
    {
        WebTreeView view;
        QVERIFY(waitForEmbedding(view));
        EmbeddedTreeView &tree = view.treeView;
        auto *open = new TestGroup(QStringLiteral("open"), QString(), QStringLiteral("treeview"));
        auto *closed = new TestGroup(QStringLiteral("closed"), QString(), QStringLiteral("treeview"));
        // With showAdditional off, this group ends up collapsed after the build, while the other
        // group stays expanded.
        closed->setShowAdditional(false);
        tree.appendItem(open, static_cast<WebTreeItem *>(nullptr));
        tree.appendItem(closed, static_cast<WebTreeItem *>(nullptr));
        auto *row = new TestRow(QStringLiteral("row"), QStringLiteral("<html><span class='Nick'>row</span></html>"));
        tree.appendItem(row, open);
        // The same row under two groups is drawn twice, so the page holds two Nick spans.
        tree.appendItem(row, closed);
        tree.buildTree();
        tree.collapsBuildedTree();
        QVERIFY(tree.isExpandedGroup(open));
        QVERIFY(!tree.isExpandedGroup(closed));
        QCOMPARE(ListPage::run(view, QStringLiteral("document.querySelectorAll('#treeview span.Nick').length")).toInt(), 2);
        // A node added later gets an id of the page's own.
        auto *late = new TestRow(QStringLiteral("late"));
        tree.appendItem(late, static_cast<WebTreeItem *>(nullptr));
        // A node added after the build gets an id from the page, not a "cpp_node" id.
        // convertId2Item resolves both kinds, and node0 of the build is the first group.
        const WebNodeIter added = tree.appendItem(late, WebNodeIter::root);
        QVERIFY(!added.getId().contains(QStringLiteral("cpp_node")));
        QCOMPARE(tree.convertId2Item(added.getId()), late);
        QCOMPARE(tree.convertId2Item(QStringLiteral("treeview__cpp_node0")), open);

        // Clicking the expander reports the new state with the node's id.
        QSignalSpy expanded(&tree, &EmbeddedTreeView::rowExpanded);
        QSignalSpy collapsed(&tree, &EmbeddedTreeView::rowCollapsed);
        // Each click on the expander reports the new state together with the node's id: the first
        // click emits rowExpanded, the second emits rowCollapsed.
        ListPage::run(view, QStringLiteral("document.getElementById('treeview__cpp_node4').firstElementChild.click()"));
        QCOMPARE(expanded.size(), 1);
        QCOMPARE(expanded.first().first().toString(), QStringLiteral("treeview__cpp_node4"));
        ListPage::run(view, QStringLiteral("document.getElementById('treeview__cpp_node4').firstElementChild.click()"));
        QCOMPARE(collapsed.size(), 1);

        // Double click and menu select the row under the pointer first.
        QSignalSpy doubleClicked(&tree, &EmbeddedTreeView::doubleClicked);
        // This dispatches a synthetic double click on the Nick span inside node
        // treeview_cpp_node6; the view must select that row before it emits doubleClicked.
        ListPage::run(view, QStringLiteral("var e = document.createEvent('MouseEvents');"
                                           "e.initMouseEvent('dblclick', true, true, window, 2, 0, 0, 0, 0,"
                                           " false, false, false, false, 0, null);"
                                           "document.querySelector('#treeview_cpp_node6 span.Nick').dispatchEvent(e);"));
        QCOMPARE(doubleClicked.size(), 1);
        // value(0) returns an empty pair when nothing is selected, so an empty selection fails the
        // comparison instead of crashing.
        QCOMPARE(tree.getSelectionIds().value(0).first, QStringLiteral("treeview_cpp_node6"));
        QCOMPARE(tree.getSelection(), QList<WebTreeItem *>{row});
    }
};

HOLLET_TEST_MAIN(TestWebTreeView)
#include "tst_webtreeview.moc"
