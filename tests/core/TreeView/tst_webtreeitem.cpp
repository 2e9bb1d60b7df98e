// The row base: parents, counter, class string, and the context menu's placement near the
// corners of the off-screen desktop.

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include "TreeView/webnodeiter.h"
#include "recordingactionhelper.h"
#include "testmain.h"
#include "testrow.h"

namespace {

// A row class without a meta-object of its own.
class PlainRow : public TestRow
{
public:
    using TestRow::TestRow;
};

} // namespace

// Each slot builds its own rows, so no state carries from one slot to the next; the menu slots
// depend on a primary screen and on being able to move the pointer.
class TestWebTreeItem : public QObject
{
    Q_OBJECT

private slots:
    // Parents keep the order they were appended in. Appending one that is already listed changes
    // nothing, and removing one that is not listed changes nothing.
    void parentsAreListedOnceInTheirOrder()
    {
        TestRow row(QStringLiteral("R"));
        TestRow a(QStringLiteral("A"));
        TestRow b(QStringLiteral("B"));
        QVERIFY(!row.hasParents());
        row.appendParent(&a);
        row.appendParent(&b);
        // Appending a second time neither duplicates nor moves it, so the list stays {a, b} rather
        // than becoming {b, a}.
        row.appendParent(&a);
        QCOMPARE(row.getParents(), (QList<WebTreeItem *>{&a, &b}));
        // The row is not one of its own parents, so this removal must leave the list untouched.
        row.removeParent(&row);
        QCOMPARE(row.getParents(), (QList<WebTreeItem *>{&a, &b}));
        row.removeParent(&a);
        QCOMPARE(row.getParents(), QList<WebTreeItem *>{&b});
        QVERIFY(row.hasParent(&b));
        QVERIFY(!row.hasParent(&a));
        row.clearParents();
        QVERIFY(!row.hasParents());
    }

    // The counter is not clamped at either end: decrementing from 0 gives -1, and setCounter(5)
    // followed by one increment gives 6.
    void theCounterHasNoBounds()
    {
        TestRow row(QStringLiteral("R"));
        QCOMPARE(row.getCounter(), 0);
        row.decrementCounter();
        QCOMPARE(row.getCounter(), -1);
        row.setCounter(5);
        row.incrementCounter();
        QCOMPARE(row.getCounter(), 6);
    }

    // Neither flag is set on a fresh row. Two fresh rows with different names compare neither way,
    // so operator< does not order by name here.
    void aNewRowHasTheDefaults()
    {
        TestRow row(QStringLiteral("R"));
        QVERIFY(!row.isNewNotification());
        QVERIFY(!row.isShowAdditional());
        TestRow other(QStringLiteral("S"));
        QVERIFY(!(row < other));
        QVERIFY(!(other < row));
    }

    // The kind value picks the class that is built below. The expected string runs from the most
    // derived class up to WebTreeItem, with single spaces between names. PlainRow has no Q_OBJECT,
    // so its own name never appears.
    void classStringRunsFromTheRowsClassToTheBase_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("classes");
        QTest::newRow("direct subclass") << 0 << QStringLiteral("TestRow WebTreeItem");
        QTest::newRow("two levels") << 1 << QStringLiteral("MenuRow TestRow WebTreeItem");
        QTest::newRow("no meta-object of its own") << 2 << QStringLiteral("TestRow WebTreeItem");
        QTest::newRow("account header") << 3 << QStringLiteral("TestGroup MessageGroup WebTreeItem");
    }

    void classStringRunsFromTheRowsClassToTheBase()
    {
        QFETCH(int, kind);
        QFETCH(QString, classes);
        QScopedPointer<WebTreeItem> row;
        switch (kind) {
        case 0:
            row.reset(new TestRow(QStringLiteral("R")));
            break;
        case 1:
            row.reset(new MenuRow(QStringLiteral("R")));
            break;
        case 2:
            row.reset(new PlainRow(QStringLiteral("R")));
            break;
        default:
            // Kind 3 and any other value build a TestGroup, whose chain goes through MessageGroup
            // rather than TestRow.
            row.reset(new TestGroup(QStringLiteral("G"), QStringLiteral("g"), QStringLiteral("itemtest")));
        }
        QCOMPARE(row->htmlClass(), classes);
    }

    // Iterators compare only their ids. A null id and an empty id both equal root, and the
    // comparison is case-sensitive, so "a" differs from "A".
    void nodeItersCompareTheirIds()
    {
        QVERIFY(WebNodeIter(QString()) == WebNodeIter::root);
        QVERIFY(WebNodeIter(QLatin1String("")) == WebNodeIter::root);
        QVERIFY(WebNodeIter(QStringLiteral("a")) != WebNodeIter::root);
        QVERIFY(WebNodeIter(QStringLiteral("a")) != WebNodeIter(QStringLiteral("A")));
        QVERIFY(WebNodeIter(QStringLiteral("a")) == WebNodeIter(QStringLiteral("a")));
    }

    // When the row builds no menu, the request still stores the helper but creates nothing and
    // shows no top-level widget. Hiding then drops the helper, and the helper records no calls.
    void aRowWithoutMenuKeepsTheHelperAndShowsNothing()
    {
        RecordingActionHelper helper;
        MenuRow row(QStringLiteral("R"));
        row.buildsMenu = false;
        row.requestContextMenu(&helper);
        QCOMPARE(row.helper(), &helper);
        QCOMPARE(row.menu(), nullptr);
        for (QWidget *widget : QApplication::topLevelWidgets())
            QVERIFY(!widget->isVisible());
        row.hideContextMenu();
        QCOMPARE(row.helper(), nullptr);
        QVERIFY(helper.calls.isEmpty());
    }

    // The menu is created on the first request and reused afterwards: the second request returns
    // the same pointer. Hiding only hides the menu and clears the helper.
    void theMenuIsKeptBetweenRequests()
    {
        RecordingActionHelper helper;
        MenuRow row(QStringLiteral("R"));
        row.requestContextMenu(&helper);
        QMenu *const first = row.menu();
        QVERIFY(first->isVisible());
        row.hideContextMenu();
        QVERIFY(!first->isVisible());
        QCOMPARE(row.helper(), nullptr);
        row.requestContextMenu(&helper);
        QCOMPARE(row.menu(), first);
        QCOMPARE(row.helper(), &helper);
        row.hideContextMenu();
    }

    // flipsLeft and flipsUp say whether the menu must open to the left of or above the pointer.
    // Corner pointers sit 5 px from the right or bottom edge; "exact" puts the menu's far corner
    // right on the desktop edge, so it fits without flipping.
    void theMenuOpensInsideTheDesktop_data()
    {
        QTest::addColumn<QString>("corner");
        QTest::addColumn<bool>("flipsLeft");
        QTest::addColumn<bool>("flipsUp");
        QTest::newRow("bottom right") << QStringLiteral("bottom right") << true << true;
        QTest::newRow("bottom left") << QStringLiteral("bottom left") << false << true;
        QTest::newRow("top right") << QStringLiteral("top right") << true << false;
        QTest::newRow("top left") << QStringLiteral("top left") << false << false;
        QTest::newRow("exactly fitting") << QStringLiteral("exact") << false << false;
    }

    void theMenuOpensInsideTheDesktop()
    {
        QFETCH(QString, corner);
        QFETCH(bool, flipsLeft);
        QFETCH(bool, flipsUp);
        RecordingActionHelper helper;
        MenuRow row(QStringLiteral("R"));
        // The menu is created first so that its size hint can be read before it is shown.
        row.createContextMenu();
        const QSize menu = row.menu()->sizeHint();
        const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
        QPoint cursor(10, 10);
        if (corner.contains(QLatin1String("right")))
            cursor.setX(desktop.width() - 5);
        if (corner.contains(QLatin1String("bottom")))
            cursor.setY(desktop.height() - 5);
        if (corner == QLatin1String("exact"))
            cursor = QPoint(desktop.width() - menu.width(), desktop.height() - menu.height());
        QCursor::setPos(cursor);
        // The expected placement is derived from this position, so the test first confirms that
        // the pointer really moved.
        QCOMPARE(QCursor::pos(), cursor);

        row.requestContextMenu(&helper);
        QVERIFY(row.menu()->isVisible());
        // The shown size must match the hint, because the expected position below is computed from
        // it.
        QCOMPARE(row.menu()->size(), menu);
        // Example: on a 1920x1080 desktop, bottom right puts the pointer at (1915, 1075); a
        // 200x300 menu flips both ways and opens at (1715, 775).
        const QPoint expected(flipsLeft ? cursor.x() - menu.width() : cursor.x(),
                              flipsUp ? cursor.y() - menu.height() : cursor.y());
        QCOMPARE(row.menu()->pos(), expected);
        row.hideContextMenu();
    }
};

HOLLET_TEST_MAIN(TestWebTreeItem)
#include "tst_webtreeitem.moc"
