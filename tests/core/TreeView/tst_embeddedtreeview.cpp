// The list engine against a real off-screen page that records every call it receives:
// single-node calls, embedding, the listener, the whole-list build and its expansion pass.

#include <QPointer>
#include <QSignalSpy>
#include <QWebView>

#include "TreeView/embeddedtreeview.h"
#include "TreeView/webtreeitem.h"
#include "listpage.h"
#include "testmain.h"
#include "testrow.h"

namespace {

// The class attribute every row's markup is expected to carry: it is filled into each expected
// appendItem, insertItem and updateItem record and matches the class attribute of each div in the
// whole-list markup.
const QString classes = QStringLiteral("TestRow WebTreeItem");

// Flattens recorded page calls into one comparable string, with each call's fields joined by '|'
// and the calls joined by newlines; {{"removeItem","treeview","rec1"}} gives
// "removeItem|treeview|rec1", and an empty list gives an empty string.
QString text(const QList<QStringList> &calls)
{
    QStringList lines;
    for (const QStringList &call : calls)
        lines << call.join(QLatin1Char('|'));
    return lines.join(QLatin1Char('\n'));
}

// Picks the single action singleNodeCalls runs after its shared setup; the data rows carry it as
// an int column and the test casts it back.
enum Operation {
    AppendAtTop,
    AppendUnderNode,
    Insert,
    Update,
    RemoveNode,
    RemoveRow,
    IsExpanded,
    Expand,
    ForceExpand,
    Clear,
    ClearAll,
};

} // namespace

// Each test drives an EmbeddedTreeView against a QWebView showing the recording page, and
// ListPage::takeCalls drains what the page logged, so tests drain once after setup and compare
// only what their own action sent.
class TestEmbeddedTreeView : public QObject
{
    Q_OBJECT

private:
    // Replaced in init() before every test function and data row, so no page state or logged calls
    // carry over.
    QScopedPointer<QWebView> web;

    // A view on a freshly loaded recording page, embedded, with nothing recorded yet.
    EmbeddedTreeView *makeView(const QString &name = QStringLiteral("treeview"))
    {
        // The view exists before the load so it is attached when the page finishes loading; the
        // caller owns the returned view.
        auto *view = new EmbeddedTreeView(web.data(), name);
        // On a failed load the view is returned as is, and the later call comparisons fail on what
        // is left in the log.
        if (!ListPage::load(*web, ListPage::recordingPage()))
            return view;
        // Drops the create record the embedding leaves, so callers start with an empty log.
        ListPage::takeCalls(*web);
        return view;
    }

    // Writes "id=rowId" for each id that converts to a row and skips the rest; with rec0 and rec1
    // known and rec2 unknown it gives "rec0=G rec1=R".
    QString nodeTable(EmbeddedTreeView &view, const QStringList &ids)
    {
        QStringList shown;
        for (const QString &id : ids) {
            if (WebTreeItem *item = view.convertId2Item(id))
                shown << id + QLatin1Char('=') + item->getId();
        }
        return shown.join(QLatin1Char(' '));
    }

private slots:
    void init()
    {
        web.reset(new QWebView);
        // The order groups are static and shared between views, so they are emptied to keep
        // earlier tests' groups out of this one.
        EmbeddedTreeView::getOrderGroups().clear();
    }

    // Columns: the action, the exact call text it should send, the node table afterwards, and the
    // id of the row getGroupByChildId finds for rec2 (empty for none).
    void singleNodeCalls_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("calls");
        QTest::addColumn<QString>("nodes");
        QTest::addColumn<QString>("parentOfOther");

        // The two-argument arg() fills %1 and %2 in a single pass, so the quote, apostrophe,
        // backslash and the %2 inside this text are expected to reach the page unchanged.
        const QString other = QStringLiteral("<i title=\"q\">O's \\ %2</i>");
        // The update row expects this text sent as it stands, with its %1 left in.
        const QString row = QStringLiteral("R %1");
        // A top-level append records its parent field as "<null>"; rec2 is the third id handed
        // out, after rec0 and rec1 from setup.
        QTest::newRow("append at the top level")
            << int(AppendAtTop)
            << QStringLiteral("appendItem|treeview|%1|<null>|%2").arg(other, classes)
            << QStringLiteral("rec0=G rec1=R rec2=O") << QString();
        // rec0 is G's node, so G is expected back as the group of rec2.
        QTest::newRow("append under a node")
            << int(AppendUnderNode)
            << QStringLiteral("appendItem|treeview|%1|rec0|%2").arg(other, classes)
            << QStringLiteral("rec0=G rec1=R rec2=O") << QStringLiteral("G");
        // Only rec1 shows up in the record even though rec0 is passed too; G is still expected as
        // the group of other's node.
        QTest::newRow("insert before a node")
            << int(Insert) << QStringLiteral("insertItem|treeview|%1|rec1|%2").arg(other, classes)
            << QStringLiteral("rec0=G rec1=R rec2=O") << QStringLiteral("G");
        // Updating keeps the id rec1 and creates no rec2, so no group is expected.
        QTest::newRow("update a node")
            << int(Update) << QStringLiteral("updateItem|treeview|%1|rec1|%2").arg(row, classes)
            << QStringLiteral("rec0=G rec1=R") << QString();
        // Removing by node and removing by row both send the same single call for rec1, leaving
        // only rec0 mapped.
        QTest::newRow("remove a node") << int(RemoveNode)
                                       << QStringLiteral("removeItem|treeview|rec1")
                                       << QStringLiteral("rec0=G") << QString();
        QTest::newRow("remove a row") << int(RemoveRow)
                                      << QStringLiteral("removeItem|treeview|rec1")
                                      << QStringLiteral("rec0=G") << QString();
        // Asking and expanding leave the two setup nodes mapped as they were.
        QTest::newRow("ask for expansion") << int(IsExpanded)
                                           << QStringLiteral("isExpandedItem|treeview|rec0")
                                           << QStringLiteral("rec0=G rec1=R") << QString();
        QTest::newRow("toggle expansion") << int(Expand)
                                          << QStringLiteral("expandItem|treeview|rec0")
                                          << QStringLiteral("rec0=G rec1=R") << QString();
        QTest::newRow("expand") << int(ForceExpand) << QStringLiteral("expandItem2|treeview|rec0")
                                << QStringLiteral("rec0=G rec1=R") << QString();
        // Both clears send one clear call; clearList is expected to drop every id, leaving the
        // node table empty.
        QTest::newRow("clear") << int(Clear) << QStringLiteral("clear|treeview") << QString()
                               << QString();
        QTest::newRow("clear all") << int(ClearAll) << QStringLiteral("clear|treeview") << QString()
                                   << QString();
    }

    void singleNodeCalls()
    {
        QFETCH(int, operation);
        QFETCH(QString, calls);
        QFETCH(QString, nodes);
        QFETCH(QString, parentOfOther);

        QScopedPointer<EmbeddedTreeView> view(makeView());
        // The rows are heap-allocated because the view deletes the rows it lists when it is
        // destroyed; the ClearAll case frees them itself instead.
        auto *group = new TestRow(QStringLiteral("G"));
        auto *row = new TestRow(QStringLiteral("R"), QStringLiteral("R %1"));
        auto *other = new TestRow(QStringLiteral("O"), QStringLiteral("<i title=\"q\">O's \\ %2</i>"));
        QPointer<TestRow> watchRow(row);
        // Registration first: G at the top, R under G (raising G's counter to 1), and O sorted in
        // with G set as its parent on the row itself.
        view->appendItem(group, static_cast<WebTreeItem *>(nullptr));
        view->appendItem(row, group);
        view->appendSorted(other);
        other->appendParent(group);
        // Node calls hand out ids in order: G's node becomes rec0 and R's node, under rec0,
        // becomes rec1.
        QCOMPARE(view->appendItem(group, WebNodeIter::root).getId(), QStringLiteral("rec0"));
        QCOMPARE(view->appendItem(row, WebNodeIter(QStringLiteral("rec0"))).getId(),
                 QStringLiteral("rec1"));
        // Setup calls are discarded so each case compares only its own.
        ListPage::takeCalls(*web);

        // Cases that break fall through to the shared checks at the end; ClearAll returns early
        // because its view is already gone.
        switch (Operation(operation)) {
        case AppendAtTop:
            QCOMPARE(view->appendItem(other, WebNodeIter::root), WebNodeIter(QStringLiteral("rec2")));
            break;
        case AppendUnderNode:
            QCOMPARE(view->appendItem(other, WebNodeIter(QStringLiteral("rec0"))).getId(),
                     QStringLiteral("rec2"));
            break;
        case Insert:
            QCOMPARE(view->insertItem(other, WebNodeIter(QStringLiteral("rec1")),
                                      WebNodeIter(QStringLiteral("rec0")))
                         .getId(),
                     QStringLiteral("rec2"));
            break;
        case Update:
            QCOMPARE(view->updateItem(row, WebNodeIter(QStringLiteral("rec1"))).getId(),
                     QStringLiteral("rec1"));
            break;
        case RemoveNode:
            QCOMPARE(view->removeItem(WebNodeIter(QStringLiteral("rec1"))).getId(),
                     QStringLiteral("rec0"));
            // Removing a node removes only the node: all three registered rows stay listed.
            QCOMPARE(view->getAllItems().size(), 3);
            break;
        case RemoveRow:
            QCOMPARE(group->getCounter(), 1);
            // Removing by row returns how many nodes went, here one (rec1), and counts G down to
            // 0.
            QCOMPARE(view->removeItem(static_cast<WebTreeItem *>(row)), 1);
            QCOMPARE(group->getCounter(), 0);
            QVERIFY(!view->getAllItems().contains(row));
            // R is no longer listed, so the view would not free it and the test does.
            delete row;
            break;
        case IsExpanded:
            // The page flag is set directly; isExpandedGroup is expected to read it through rec0,
            // G's node.
            ListPage::run(*web, QStringLiteral("expanded['rec0'] = true"));
            QVERIFY(view->isExpandedGroup(group));
            break;
        case Expand:
            view->expandGroup(group);
            // The flag for rec0 starts unset, so expandGroup is expected to leave it true.
            QCOMPARE(ListPage::run(*web, QStringLiteral("expanded['rec0']")).toBool(), true);
            break;
        case ForceExpand:
            view->forceExpandGroup(group);
            break;
        case Clear:
            view->clearList();
            // clearList empties the page but keeps all three rows listed.
            QCOMPARE(view->getAllItems().size(), 3);
            break;
        case ClearAll:
            view->clearAllLists();
            // After clearAllLists the view lists nothing, so destroying it must leave the rows
            // alive, which watchRow confirms before the test frees them.
            QVERIFY(view->getAllItems().isEmpty());
            // The view no longer owns them.
            view.reset();
            QVERIFY(watchRow);
            delete group;
            delete row;
            delete other;
            QCOMPARE(text(ListPage::takeCalls(*web)), calls);
            return;
        }
        QCOMPARE(text(ListPage::takeCalls(*web)), calls);
        QCOMPARE(nodeTable(*view, {QStringLiteral("rec0"), QStringLiteral("rec1"),
                                   QStringLiteral("rec2")}),
                 nodes);
        // rec2 exists only in the append and insert cases; elsewhere no group is expected.
        WebTreeItem *parent = view->getGroupByChildId(other, QStringLiteral("rec2"));
        QCOMPARE(parent ? parent->getId() : QString(), parentOfOther);
    }

    void aNodeAtTheTopLevelHasNoParentNode()
    {
        QScopedPointer<EmbeddedTreeView> view(makeView());
        TestRow row(QStringLiteral("R"));
        const WebNodeIter node = view->appendItem(&row, WebNodeIter::root);
        // A top-level node's parent is the root, so removing it is expected to return
        // WebNodeIter::root.
        QCOMPARE(view->removeItem(node), WebNodeIter::root);
        QCOMPARE(text(ListPage::takeCalls(*web)),
                 QStringLiteral("appendItem|treeview|R|<null>|%1\nremoveItem|treeview|rec0").arg(classes));
    }

    // Two groups each count R once; R then gets two page nodes, rec0 and rec1, under the parent
    // ids x and y.
    void removingARowRemovesEachOfItsNodes()
    {
        QScopedPointer<EmbeddedTreeView> view(makeView());
        auto *first = new TestRow(QStringLiteral("A"));
        auto *second = new TestRow(QStringLiteral("B"));
        auto *row = new TestRow(QStringLiteral("R"));
        view->appendItem(first, static_cast<WebTreeItem *>(nullptr));
        view->appendItem(second, static_cast<WebTreeItem *>(nullptr));
        view->appendItem(row, first);
        view->appendItem(row, second);
        QCOMPARE(first->getCounter(), 1);
        QCOMPARE(second->getCounter(), 1);
        view->appendItem(row, WebNodeIter(QStringLiteral("x")));
        view->appendItem(row, WebNodeIter(QStringLiteral("y")));
        ListPage::takeCalls(*web);

        // The return value counts the removed nodes, and one removal is sent per node in creation
        // order.
        QCOMPARE(view->removeItem(static_cast<WebTreeItem *>(row)), 2);
        QCOMPARE(text(ListPage::takeCalls(*web)),
                 QStringLiteral("removeItem|treeview|rec0\nremoveItem|treeview|rec1"));
        QCOMPARE(first->getCounter(), 0);
        QCOMPARE(second->getCounter(), 0);
        // Shown nowhere now: no page call, but the parents count down again.
        QCOMPARE(view->removeItem(static_cast<WebTreeItem *>(row)), 0);
        QVERIFY(ListPage::takeCalls(*web).isEmpty());
        QCOMPARE(first->getCounter(), -1);
        QCOMPARE(row->getParents().size(), 2);
        // R is no longer listed, so the test frees it; A and B stay listed and go with the view.
        delete row;
    }

    void aRepeatedNodeIdPointsToTheNewRow()
    {
        QScopedPointer<EmbeddedTreeView> view(makeView());
        TestRow first(QStringLiteral("A"));
        TestRow second(QStringLiteral("B"));
        // The page is told to answer both node requests with the same id; the id map is expected
        // to keep the later row.
        ListPage::run(*web, QStringLiteral("nodeAnswers = ['same', 'same']"));
        // A and B live on the stack and are only given nodes, not listed, so the view's destructor
        // leaves them alone.
        view->appendItem(&first, WebNodeIter::root);
        view->appendItem(&second, WebNodeIter::root);
        QCOMPARE(view->convertId2Item(QStringLiteral("same")), &second);
    }

    void aFailedCallFilesTheRowNowhere()
    {
        // No page is loaded here, so the view is never embedded.
        EmbeddedTreeView view(web.data(), QStringLiteral("treeview"));
        TestRow row(QStringLiteral("R"));
        // No page with CPlusPlus: the call fails and answers nothing, and the row has no node.
        QCOMPARE(view.appendItem(&row, WebNodeIter::root), WebNodeIter::root);
        // Nothing is filed under an empty id either.
        QCOMPARE(view.convertId2Item(QString()), nullptr);
        QVERIFY(!view.isExpandedGroup(&row));
    }

    void destructionDeletesTheListedRowsOnly()
    {
        QPointer<TestRow> listed(new TestRow(QStringLiteral("A")));
        QPointer<TestRow> taken(new TestRow(QStringLiteral("B")));
        {
            QScopedPointer<EmbeddedTreeView> view(makeView());
            view->appendItem(listed.data(), static_cast<WebTreeItem *>(nullptr));
            view->appendItem(taken.data(), static_cast<WebTreeItem *>(nullptr));
            // remove returns 1 for the one row taken off the list; that row is no longer the
            // view's to delete.
            QCOMPARE(view->remove(taken.data()), 1);
            ListPage::takeCalls(*web);
        }
        QVERIFY(!listed);
        QVERIFY(taken);
        // Destroying the view deletes the listed row but sends the page nothing.
        QVERIFY(ListPage::takeCalls(*web).isEmpty());
        delete taken.data();
    }

    void everyLoadEmbedsAgain()
    {
        EmbeddedTreeView view(web.data(), QStringLiteral("treeview"));
        QSignalSpy embedded(&view, &EmbeddedTreeView::embedded);
        // Built before any load, the view starts out unembedded.
        QVERIFY(!view.isEmbedded());
        QVERIFY(ListPage::load(*web, ListPage::recordingPage()));
        QCOMPARE(embedded.size(), 1);
        QVERIFY(view.isEmbedded());
        QCOMPARE(text(ListPage::takeCalls(*web)), QStringLiteral("create|treeview"));
        QCOMPARE(ListPage::run(*web, QStringLiteral("typeof treeview_listener")).toString(),
                 QStringLiteral("object"));
        TestRow row(QStringLiteral("R"));
        view.appendItem(&row, WebNodeIter::root);

        // A second load embeds again: one more embedded signal, another create call and a new
        // listener object.
        QVERIFY(ListPage::load(*web, ListPage::recordingPage()));
        QCOMPARE(embedded.size(), 2);
        QCOMPARE(text(ListPage::takeCalls(*web)), QStringLiteral("create|treeview"));
        QCOMPARE(ListPage::run(*web, QStringLiteral("typeof treeview_listener")).toString(),
                 QStringLiteral("object"));
        // Node ids from before the reload stay until the list is cleared or rebuilt.
        QCOMPARE(view.convertId2Item(QStringLiteral("rec0")), &row);
    }

    void aFailedLoadEmbedsToo()
    {
        EmbeddedTreeView view(web.data(), QStringLiteral("treeview"));
        QSignalSpy embedded(&view, &EmbeddedTreeView::embedded);
        QSignalSpy finished(web.data(), &QWebView::loadFinished);
        // A local address on port 1 makes the load fail; the embedded signal is still expected
        // once, and the 20-second wait only bounds how long the failure may take.
        web->load(QUrl(QStringLiteral("http://127.0.0.1:1/nothing.html")));
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 20000);
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(embedded.size(), 1);
    }

    // Each name holds a character or shape the view is expected to refuse with a "List name
    // refused" warning: a quote, a backslash, a line break, a blank, a placeholder, or nothing at
    // all.
    void refusedListNamesSendNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("quote") << QStringLiteral("tree'view");
        QTest::newRow("backslash") << QStringLiteral("tree\\view");
        QTest::newRow("line break") << QStringLiteral("tree\nview");
        QTest::newRow("blank") << QStringLiteral("tree view");
        QTest::newRow("placeholder") << QStringLiteral("tree%1");
        QTest::newRow("empty") << QString();
    }

    // Every kind of call is tried after a real page load: registration, node append, updateAll,
    // buildTree and clearList; none may reach the page, and the view never embeds.
    void refusedListNamesSendNothing()
    {
        QFETCH(QString, name);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("List name refused")));
        EmbeddedTreeView view(web.data(), name);
        QSignalSpy embedded(&view, &EmbeddedTreeView::embedded);
        QVERIFY(ListPage::load(*web, ListPage::recordingPage()));
        TestRow group(QStringLiteral("G"));
        TestRow row(QStringLiteral("R"));
        view.appendItem(&group, static_cast<WebTreeItem *>(nullptr));
        view.appendItem(&row, &group);
        view.appendItem(&row, WebNodeIter::root);
        view.updateAll();
        view.buildTree();
        view.clearList();
        QVERIFY(ListPage::takeCalls(*web).isEmpty());
        QVERIFY(embedded.isEmpty());
        QVERIFY(!view.isEmbedded());
        // Emptied last because the view, declared first, is destroyed after these stack rows and
        // would otherwise delete rows it still lists.
        view.clearAllLists();
    }

    // Each listener slot feeds the view signal of the same name, so both columns carry the same
    // string.
    void listenerSlotsReachTheViewsSignals_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("signal");
        const char *const relayed[] = {"rowCollapsed",        "rowExpanded", "barDrag",
                                       "imagesProtocolsDrag", "bookmarkDrag", "filterDrag",
                                       "accountImagesDrag",   "nodeSelected", "mouseOver",
                                       "mouseOut"};
        for (const char *name : relayed)
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(name);
    }

    void listenerSlotsReachTheViewsSignals()
    {
        QFETCH(QString, slot);
        QFETCH(QString, signal);
        QScopedPointer<EmbeddedTreeView> view(makeView());
        QStringList heard;
        // record gives each signal a lambda that logs "name:id"; mouseOver and mouseOut carry a
        // WebNodeIter, so their id comes from getId.
        const auto record = [&heard](const QString &name) {
            return [&heard, name](const QString &id) { heard << name + QLatin1Char(':') + id; };
        };
        connect(view.data(), &EmbeddedTreeView::rowCollapsed, record(QStringLiteral("rowCollapsed")));
        connect(view.data(), &EmbeddedTreeView::rowExpanded, record(QStringLiteral("rowExpanded")));
        connect(view.data(), &EmbeddedTreeView::barDrag, record(QStringLiteral("barDrag")));
        connect(view.data(), &EmbeddedTreeView::imagesProtocolsDrag,
                record(QStringLiteral("imagesProtocolsDrag")));
        connect(view.data(), &EmbeddedTreeView::bookmarkDrag, record(QStringLiteral("bookmarkDrag")));
        connect(view.data(), &EmbeddedTreeView::filterDrag, record(QStringLiteral("filterDrag")));
        connect(view.data(), &EmbeddedTreeView::accountImagesDrag,
                record(QStringLiteral("accountImagesDrag")));
        connect(view.data(), &EmbeddedTreeView::nodeSelected, record(QStringLiteral("nodeSelected")));
        connect(view.data(), &EmbeddedTreeView::mouseOver, [&heard](WebNodeIter iter) {
            heard << QStringLiteral("mouseOver:") + iter.getId();
        });
        connect(view.data(), &EmbeddedTreeView::mouseOut, [&heard](WebNodeIter iter) {
            heard << QStringLiteral("mouseOut:") + iter.getId();
        });

        ListPage::run(*web, QStringLiteral("treeview_listener.%1('');").arg(slot));
        // An empty id is expected to emit nothing.
        QVERIFY(heard.isEmpty());
        ListPage::run(*web, QStringLiteral("treeview_listener.%1(' Node 7 ');").arg(slot));
        // A non-empty id arrives unchanged, surrounding blanks included.
        QCOMPARE(heard, QStringList{signal + QStringLiteral(":") + QStringLiteral(" Node 7 ")});
    }

    void clicksAndMenusAreRelayedEveryTime()
    {
        QScopedPointer<EmbeddedTreeView> view(makeView());
        QSignalSpy doubleClicked(view.data(), &EmbeddedTreeView::doubleClicked);
        QSignalSpy contextMenu(view.data(), &EmbeddedTreeView::contextMenu);
        QSignalSpy clicked(view.data(), &EmbeddedTreeView::clicked);
        ListPage::run(*web, QStringLiteral("treeview_listener.doubleClickHandler();"
                                           "treeview_listener.doubleClickHandler();"
                                           "treeview_listener.contextMenuHandler();"
                                           "treeview_listener.singleClickHandler();"));
        // A double click is relayed each time and the context menu once, while singleClickHandler
        // is expected to leave clicked unemitted.
        QCOMPARE(doubleClicked.size(), 2);
        QCOMPARE(contextMenu.size(), 1);
        QCOMPARE(clicked.size(), 0);
    }

    void itemDeleteRelaysTheRow()
    {
        // No web view is needed: onItemDelete is called directly and must pass on the same
        // pointer.
        EmbeddedTreeView view(nullptr, QStringLiteral("list"));
        TestRow row(QStringLiteral("R"));
        QList<WebTreeItem *> relayed;
        connect(&view, &EmbeddedTreeView::itemDelete, [&relayed](WebTreeItem *item) { relayed << item; });
        view.onItemDelete(&row);
        QCOMPARE(relayed, QList<WebTreeItem *>{&row});
    }

    // G1 and G2 have no parents, so they are the roots; A and B are written under G1 in sorted
    // order, and B is written a second time under G2.
    void wholeListMarkup()
    {
        QScopedPointer<EmbeddedTreeView> view(makeView());
        auto *g1 = new TestRow(QStringLiteral("G1"), QStringLiteral("<html><b>G1</b></html>"));
        auto *a = new TestRow(QStringLiteral("A"), QStringLiteral("a"));
        auto *g2 = new TestRow(QStringLiteral("G2"), QStringLiteral("<html>g2</html><html>x</html>"));
        auto *b = new TestRow(QStringLiteral("B"), QStringLiteral("b</html>"));
        g1->setShowAdditional(true);
        g2->setShowAdditional(false);
        a->setShowAdditional(false);
        for (TestRow *row : {g1, a, g2, b})
            view->appendSorted(row);
        a->appendParent(g1);
        b->appendParent(g1);
        b->appendParent(g2);

        view->buildTree();
        const QList<QStringList> calls = ListPage::takeCalls(*web);
        // A build sends exactly two calls: a clear, then loadXML carrying the whole list as its
        // third field.
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.at(0), (QStringList{QStringLiteral("clear"), QStringLiteral("treeview")}));
        QCOMPARE(calls.at(1).value(0), QStringLiteral("loadXML"));
        QCOMPARE(calls.at(1).value(1), QStringLiteral("treeview"));
        const QString div = QStringLiteral("<div xmlns=\"http://www.w3.org/1999/xhtml\" class=\"TestRow WebTreeItem\">");
        // Every li and ul takes the next counter value: root li ids use a double underscore and
        // carry position: relative, while child and ul ids use one. Each <html>…</html> becomes
        // its own div, and an unopened "</html>" stays as text. G1 (setShowAdditional true) and
        // the child rows get "leaf"; G2 (false) gets "collapsed".
        const QString expected =
            QStringLiteral("<li id=\"treeview__cpp_node0\" style=\"position: relative;\">"
                           "<span class=\"TreeView_expander leaf\"></span>")
            + div + QStringLiteral("<b>G1</b></div><ul id=\"treeview_cpp_node1\">"
                                   "<li id=\"treeview_cpp_node2\"><span class=\"TreeView_expander leaf\"></span>")
            + div + QStringLiteral("a</div><ul id=\"treeview_cpp_node3\"></ul></li>"
                                   "<li id=\"treeview_cpp_node4\"><span class=\"TreeView_expander leaf\"></span>")
            + div + QStringLiteral("b</html></div><ul id=\"treeview_cpp_node5\"></ul></li></ul></li>"
                                   "<li id=\"treeview__cpp_node6\" style=\"position: relative;\">"
                                   "<span class=\"TreeView_expander collapsed\"></span>")
            + div + QStringLiteral("g2</div>") + div
            + QStringLiteral("x</div><ul id=\"treeview_cpp_node7\">"
                             "<li id=\"treeview_cpp_node8\"><span class=\"TreeView_expander leaf\"></span>")
            + div + QStringLiteral("b</html></div><ul id=\"treeview_cpp_node9\"></ul></li></ul></li>");
        QCOMPARE(calls.at(1).value(2), expected);

        QCOMPARE(view->convertId2Item(QStringLiteral("treeview__cpp_node0")), g1);
        QCOMPARE(view->convertId2Item(QStringLiteral("treeview_cpp_node2")), a);
        QCOMPARE(view->convertId2Item(QStringLiteral("treeview_cpp_node4")), b);
        QCOMPARE(view->convertId2Item(QStringLiteral("treeview__cpp_node6")), g2);
        QCOMPARE(view->convertId2Item(QStringLiteral("treeview_cpp_node8")), b);
        // Only li ids map to rows; ul ids such as node1 map to nothing.
        QCOMPARE(view->convertId2Item(QStringLiteral("treeview_cpp_node1")), nullptr);
        QCOMPARE(view->getGroupByChildId(a, QStringLiteral("treeview_cpp_node2")), g1);
        QCOMPARE(view->getGroupByChildId(b, QStringLiteral("treeview_cpp_node4")), g1);
        QCOMPARE(view->getGroupByChildId(b, QStringLiteral("treeview_cpp_node8")), g2);
        // getGroupByChildId finds the group of a child node, and a root node has none.
        QCOMPARE(view->getGroupByChildId(g1, QStringLiteral("treeview__cpp_node0")), nullptr);

        // The same rows give the same call again.
        view->buildTree();
        // Rebuilding restarts the counter from 0, so the markup matches exactly.
        QCOMPARE(ListPage::takeCalls(*web).value(1), calls.at(1));
    }

    // G is sorted in last but still becomes node0, because C and D both have parents.
    void buildWritesChildrenUnderTheirRootsOnly()
    {
        QScopedPointer<EmbeddedTreeView> view(makeView());
        auto *child = new TestRow(QStringLiteral("C"), QStringLiteral("c"));
        auto *grandChild = new TestRow(QStringLiteral("D"), QStringLiteral("d"));
        auto *root = new TestRow(QStringLiteral("G"), QStringLiteral("g"));
        for (TestRow *row : {child, grandChild, root})
            view->appendSorted(row);
        child->appendParent(root);
        grandChild->appendParent(child);
        view->buildTree();
        const QString markup = ListPage::takeCalls(*web).value(1).value(2);
        QVERIFY(markup.startsWith(QStringLiteral("<li id=\"treeview__cpp_node0\"")));
        QVERIFY(markup.contains(QStringLiteral(">c</div>")));
        // Only roots and their direct children are written, so D, a grandchild, is left out and
        // gets no id.
        QVERIFY(!markup.contains(QStringLiteral(">d</div>")));
        QCOMPARE(view->convertId2Item(QStringLiteral("treeview_cpp_node2")), child);
        QCOMPARE(view->convertId2Item(QStringLiteral("treeview_cpp_node4")), nullptr);
    }

    void buildWaitsForTheEmbedding()
    {
        EmbeddedTreeView view(web.data(), QStringLiteral("treeview"));
        auto *row = new TestRow(QStringLiteral("G"));
        view.appendSorted(row);
        view.appendItem(row, WebNodeIter(QStringLiteral("kept")));
        // Before the embedding, neither the node call nor the build leaves any id, not even an
        // empty one.
        view.buildTree();
        QCOMPARE(view.convertId2Item(QString()), nullptr);
        QVERIFY(ListPage::load(*web, ListPage::recordingPage()));
        ListPage::takeCalls(*web);
        view.buildTree();
        QCOMPARE(view.convertId2Item(QString()), nullptr);
        // After the load, the same build maps node0 to the row.
        QCOMPARE(view.convertId2Item(QStringLiteral("treeview__cpp_node0")), row);
    }

    void anEmptyListLoadsEmptyMarkup()
    {
        QScopedPointer<EmbeddedTreeView> view(makeView());
        TestRow row(QStringLiteral("R"));
        view->appendItem(&row, WebNodeIter::root);
        ListPage::takeCalls(*web);
        view->buildTree();
        // A row that only has a page node is not listed, so the build loads empty markup (the
        // trailing '|' is the empty third field) and drops the old rec0.
        QCOMPARE(text(ListPage::takeCalls(*web)), QStringLiteral("clear|treeview\nloadXML|treeview|"));
        QCOMPARE(view->convertId2Item(QStringLiteral("rec0")), nullptr);
    }

    // Any accepted name works as a list name, one that begins with a digit too.
    void aListNamedWithADigitFirstLoadsItsRows()
    {
        // The list name prefixes every node id, so here root ids start with "2nd_list__cpp_node".
        QScopedPointer<EmbeddedTreeView> view(makeView(QStringLiteral("2nd_list")));
        auto *row = new TestRow(QStringLiteral("G"), QStringLiteral("<html>shown</html>"));
        view->appendSorted(row);
        view->buildTree();
        const QList<QStringList> calls = ListPage::takeCalls(*web);
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.at(1).mid(0, 2), (QStringList{QStringLiteral("loadXML"), QStringLiteral("2nd_list")}));
        QVERIFY(calls.at(1).value(2).contains(QStringLiteral("WebTreeItem\">shown</div>")));
        QCOMPARE(view->convertId2Item(QStringLiteral("2nd_list__cpp_node0")), row);
    }

    void whitespaceRunsCollapse_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("received");
        // Expected: two blanks become one, and two no-break spaces become one plain blank; single
        // blanks, tabs, line breaks and line or paragraph separators pass as written.
        QTest::newRow("two blanks") << QStringLiteral("a  b") << QStringLiteral("a b");
        QTest::newRow("blank, written tab, blank")
            << QStringLiteral("a \t b") << QStringLiteral("a \t b");
        QTest::newRow("one blank") << QStringLiteral("a b c") << QStringLiteral("a b c");
        QTest::newRow("one tab") << QStringLiteral("a\tb") << QStringLiteral("a\tb");
        QTest::newRow("no-break spaces") << QStringLiteral("a\u00a0\u00a0b") << QStringLiteral("a b");
        QTest::newRow("written escapes") << QStringLiteral("a\n\nb") << QStringLiteral("a\n\nb");
        QTest::newRow("separators") << QStringLiteral("a\u2028\u2029b") << QStringLiteral("a\u2028\u2029b");
    }

    void whitespaceRunsCollapse()
    {
        QFETCH(QString, markup);
        QFETCH(QString, received);
        QScopedPointer<EmbeddedTreeView> view(makeView());
        auto *row = new TestRow(QStringLiteral("G"), QStringLiteral("<html>") + markup + QStringLiteral("</html>"));
        view->appendSorted(row);
        view->buildTree();
        const QString loaded = ListPage::takeCalls(*web).value(1).value(2);
        // Takes the text of the first div: whatever lies between its opening tag and the next
        // "</div>".
        QCOMPARE(loaded.section(QStringLiteral("WebTreeItem\">"), 1).section(QStringLiteral("</div>"), 0, 0),
                 received);
    }

    void expansionPassMatchesThePage()
    {
        QScopedPointer<EmbeddedTreeView> view(makeView());
        auto *open = new TestRow(QStringLiteral("open"));
        auto *closed = new TestRow(QStringLiteral("closed"));
        auto *child = new TestRow(QStringLiteral("child"));
        open->setShowAdditional(true);
        // Ids run open li node0, its ul node1, child li node2, child ul node3, then closed li
        // node4, so the roots sit at node0 and node4.
        for (TestRow *row : {open, closed, child})
            view->appendSorted(row);
        child->appendParent(open);
        view->buildTree();
        ListPage::takeCalls(*web);

        // The page shows both roots closed: only the open one is toggled.
        view->collapsBuildedTree();
        // The pass asks each root's state and sends expandItem only where the page differs from
        // the row, which here is the open one.
        QCOMPARE(text(ListPage::takeCalls(*web)),
                 QStringLiteral("isExpandedItem|treeview|treeview__cpp_node0\n"
                                "expandItem|treeview|treeview__cpp_node0\n"
                                "isExpandedItem|treeview|treeview__cpp_node4"));
        // Now every root matches: one question each, nothing else.
        view->collapsBuildedTree();
        QCOMPARE(text(ListPage::takeCalls(*web)),
                 QStringLiteral("isExpandedItem|treeview|treeview__cpp_node0\n"
                                "isExpandedItem|treeview|treeview__cpp_node4"));
    }

    void expansionPassWithoutRootsSendsNothing()
    {
        QScopedPointer<EmbeddedTreeView> view(makeView());
        // With no roots built, the pass asks nothing.
        view->collapsBuildedTree();
        QVERIFY(ListPage::takeCalls(*web).isEmpty());
    }
};

HOLLET_TEST_MAIN(TestEmbeddedTreeView)
#include "tst_embeddedtreeview.moc"
