// What list objects, list web views and rows release when they are destroyed, and what
// they leave alone.

#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QWebFrame>

#include <baseutils.h>
#include <iconhandler.h>

#include "TreeView/communityembeddedtreeview.h"
#include "TreeView/conferencewebtreeview.h"
#include "TreeView/iconembeddedtreeview.h"
#include "TreeView/rssitem.h"
#include "TreeView/webtreeview.h"
#include "listpage.h"
#include "testmain.h"
#include "testrow.h"

namespace {

// Entry dates are this time plus a number of days, so the day offsets decide their order.
const QDateTime published(QDate(2013, 3, 4), QTime(9, 15, 30), Qt::UTC);

// Writes down the names of objects as they are destroyed.
class DestructionRecord
{
public:
    // The connection has no context object, so the record must outlive every watched object that
    // is destroyed later.
    void watch(QObject *object, const QString &name)
    {
        QObject::connect(object, &QObject::destroyed, [this, name] { names << name; });
    }
    // Names are kept in the order their objects were destroyed.
    QStringList names;
};

} // namespace

class TestListRelease : public QObject
{
    Q_OBJECT

private:
    QString previousDataDir;

    // A header and three entries below it, listed newest first whatever the order of adding;
    // every row is also shown on the page, so it stands in the node table too.
    static void fill(EmbeddedTreeView &view, DestructionRecord &record)
    {
        auto *header = new TestGroup(QStringLiteral("News"), QStringLiteral("http://feed.example.org/"),
                                     QStringLiteral("rsslist"));
        // The cast picks the row overload, and the header is listed at the top level.
        view.appendItem(header, static_cast<WebTreeItem *>(nullptr));
        record.watch(header, QStringLiteral("header"));
        // The same header is also placed on the page at the root, and its node becomes the
        // entries' parent there.
        const WebNodeIter headerNode = view.appendItem(header, WebNodeIter::root);
        // Entries are added in the order oldest, newest, middle, with day offsets 0, 2 and 1.
        const QList<QPair<QString, int>> entries{
            {QStringLiteral("oldest"), 0}, {QStringLiteral("newest"), 2}, {QStringLiteral("middle"), 1}};
        for (const auto &entry : entries) {
            auto *row = new RssItem(entry.first, entry.first, published.addDays(entry.second), QString());
            // Each entry goes both into the row list under the header and onto the page under the
            // header node, which gives four list items.
            view.appendItem(row, header);
            view.appendItem(row, headerNode);
            record.watch(row, entry.first);
        }
    }

private slots:
    void initTestCase()
    {
        // The data directory is pointed at the folder holding the list page, since the list web
        // views below are not given a page by the test.
        previousDataDir = BaseUtils::getDataDir();
        BaseUtils::setDataDir(QFileInfo(ListPage::treeViewPage()).absolutePath());
    }

    void cleanupTestCase() { BaseUtils::setDataDir(previousDataDir); }

    void listWebViewsDeleteTheirRowsFirst_data()
    {
        QTest::addColumn<bool>("conference");
        QTest::newRow("WebTreeView") << false;
        QTest::newRow("ConferenceWebTreeView") << true;
    }

    void listWebViewsDeleteTheirRowsFirst()
    {
        QFETCH(bool, conference);
        DestructionRecord record;
        QWebView *web = nullptr;
        EmbeddedTreeView *view = nullptr;
        if (conference) {
            // Both kinds of web view hold their list view as the treeView member.
            auto *made = new ConferenceWebTreeView;
            web = made;
            view = &made->treeView;
        } else {
            auto *made = new WebTreeView;
            web = made;
            view = &made->treeView;
        }
        QSignalSpy embedded(view, &EmbeddedTreeView::embedded);
        // Rows are added only after the embedded signal arrives, waiting up to 20 seconds.
        QVERIFY(embedded.wait(20000));
        fill(*view, record);
        QCOMPARE(ListPage::run(*web, QStringLiteral("document.getElementById('treeview').getElementsByTagName('li').length"))
                     .toInt(),
                 4);
        record.watch(view, QStringLiteral("list view"));
        record.watch(web, QStringLiteral("web view"));
        // A guarded pointer shows whether the page is destroyed along with the web view.
        QPointer<QWebPage> page = web->page();
        // The rows go first, the header and then the entries newest first; after them go the list
        // view and finally the web view.
        delete web;
        QCOMPARE(record.names, (QStringList{QStringLiteral("header"), QStringLiteral("newest"), QStringLiteral("middle"),
                                            QStringLiteral("oldest"), QStringLiteral("list view"),
                                            QStringLiteral("web view")}));
        QVERIFY(page.isNull());
    }

    void aListViewLeavesItsWebViewParentsAndHandler_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("plain") << "plain";
        QTest::newRow("community") << "community";
        QTest::newRow("icon") << "icon";
    }

    void aListViewLeavesItsWebViewParentsAndHandler()
    {
        QFETCH(QString, kind);
        QWebView web;
        QVERIFY(ListPage::load(web, ListPage::treeViewPage()));
        // The handler is owned by the test, not by the icon view.
        auto handler = QScopedPointer<IconHandler>(new IconHandler);
        EmbeddedTreeView *view = kind == QLatin1String("community")
            ? new CommunityEmbeddedTreeView(&web, QStringLiteral("treeview"))
            : kind == QLatin1String("icon") ? new IconEmbeddedTreeView(&web, QStringLiteral("treeview"), handler.data())
                                             : new EmbeddedTreeView(&web, QStringLiteral("treeview"));
        view->embed();
        // A parent row the view does not hold, and a child it does.
        TestRow outside(QStringLiteral("outside"));
        auto *child = new TestRow(QStringLiteral("child"));
        // The child is listed under a row the view does not hold, which raises that row's counter
        // to 1.
        view->appendItem(child, &outside);
        view->appendItem(child, WebNodeIter::root);
        DestructionRecord record;
        record.watch(child, QStringLiteral("child"));
        delete view;
        QCOMPARE(record.names, QStringList{QStringLiteral("child")});
        // The parent keeps its count, the web view and its page work on.
        QCOMPARE(outside.getCounter(), 1);
        QCOMPARE(outside.toXML(), QStringLiteral("outside"));
        // There is still one list item, so deleting the view does not remove its node from the
        // page.
        QCOMPARE(ListPage::run(web, QStringLiteral("document.getElementById('treeview').getElementsByTagName('li').length"))
                     .toInt(),
                 1);
        QVERIFY(!handler.isNull());
    }

    void aNullRowIsNeverListed()
    {
        DestructionRecord record;
        auto *view = new EmbeddedTreeView(nullptr, QStringLiteral("treeview"));
        // Neither null call adds an entry, so the list holds only the real row.
        view->appendSorted(nullptr);
        view->appendItem(nullptr, static_cast<WebTreeItem *>(nullptr));
        auto *row = new TestRow(QStringLiteral("r"));
        view->appendItem(row, static_cast<WebTreeItem *>(nullptr));
        QCOMPARE(view->getAllItems(), QList<WebTreeItem *>{row});
        record.watch(row, QStringLiteral("r"));
        // Deleting the view destroys that row and nothing else.
        delete view;
        QCOMPARE(record.names, QStringList{QStringLiteral("r")});
    }

    void aRowDeletedElsewhereIsNotDeletedAgain()
    {
        DestructionRecord record;
        auto *first = new EmbeddedTreeView(nullptr, QStringLiteral("first"));
        auto *second = new EmbeddedTreeView(nullptr, QStringLiteral("second"));
        auto *group = new TestRow(QStringLiteral("group"));
        auto *child = new TestRow(QStringLiteral("child"));
        auto *shared = new TestRow(QStringLiteral("shared"));
        first->appendItem(group, static_cast<WebTreeItem *>(nullptr));
        first->appendItem(child, group);
        first->appendItem(shared, static_cast<WebTreeItem *>(nullptr));
        second->appendItem(shared, static_cast<WebTreeItem *>(nullptr));
        // Each row is watched under its id.
        for (TestRow *row : {group, child, shared})
            record.watch(row, row->getId());

        // Deleted by its owner's neighbour while listed: the list forgets it, and the child
        // no longer names it as its parent.
        delete group;
        // The child and shared remain, in their original order.
        QCOMPARE(first->getAllItems(), (QList<WebTreeItem *>{child, shared}));
        QVERIFY(!child->hasParents());
        first->removeItem(child);
        // The child, no longer under a group, is listed again at the top level, after shared.
        first->appendItem(child, static_cast<WebTreeItem *>(nullptr));

        // A row in two lists is deleted by the first list that goes.
        delete first;
        // The first list destroys its rows in list order, shared before child, since child was
        // re-added after shared.
        QCOMPARE(record.names, (QStringList{QStringLiteral("group"), QStringLiteral("shared"), QStringLiteral("child")}));
        // The second list has forgotten shared once it was destroyed.
        QVERIFY(second->getAllItems().isEmpty());
        delete second;
        // Deleting the second list destroys nothing more.
        QCOMPARE(record.names.size(), 3);
    }

    void aRowsOpenMenuGoesWithIt()
    {
        auto *view = new EmbeddedTreeView(nullptr, QStringLiteral("treeview"));
        auto *row = new MenuRow(QStringLiteral("r"));
        auto *quiet = new MenuRow(QStringLiteral("q"));
        view->appendItem(row, static_cast<WebTreeItem *>(nullptr));
        view->appendItem(quiet, static_cast<WebTreeItem *>(nullptr));
        row->requestContextMenu(nullptr);
        QPointer<QMenu> menu = row->menu();
        QVERIFY(menu && menu->isVisible());
        // The menu is shown as the active popup.
        QCOMPARE(QApplication::activePopupWidget(), menu.data());
        QPointer<QAction> entry = menu->actions().first();
        // A row whose menu was never requested has none.
        QCOMPARE(quiet->menu(), nullptr);
        // Deleting the view deletes the row, and with it the menu and its action, so no popup is
        // left active.
        delete view;
        QVERIFY(menu.isNull());
        QVERIFY(entry.isNull());
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
    }
};

HOLLET_TEST_MAIN(TestListRelease)
#include "tst_listrelease.moc"
