// The community module's controller as the process has it: its one instance, the account
// list from the registry, links and clicks, the rows' icon lookup, and the community list
// filtered by account against a real database in a scratch profile.

#include <QPointer>
#include <QSignalSpy>
#include <QWebView>

#include "Community/cmessageevent.h"
#include "Plugin/accountsloader.h"
#include "Plugin/communityplugin.h"
#include "PluginsControllers/communitypluginscontroller.h"
#include "TreeView/communityitem.h"
#include "TreeView/embeddedtreeview.h"
#include "TreeView/communitygrouptreeitem.h"
#include "controllertestsupport.h"
#include "database.h"
#include "fixtureregistry.h"
#include "listpage.h"
#include "logcapture.h"
#include "scratchprofile.h"
#include "testmain.h"

namespace {

// The list name shared by every group and view this test builds.
const QString list = QStringLiteral("communitylist");

QSharedPointer<CommunityEvent::MessageEvent> message(const QString &source, int number)
{
    // Casting 1 to the notification type lets the test build a message without naming the enum
    // member.
    QSharedPointer<CommunityEvent::MessageEvent> event(new CommunityEvent::MessageEvent(
        source, static_cast<CommunityEvent::Event::NotificationType>(1)));
    event->setSender(QStringLiteral("sender%1").arg(number));
    event->setContent(QStringLiteral("text %1").arg(number));
    // number becomes the minute of both times, so it must stay between 0 and 59 for the QTime to
    // be valid.
    event->setEventTime(QDateTime(QDate(2026, 1, 1), QTime(12, number), Qt::UTC));
    event->setDownloadTime(QDateTime(QDate(2026, 1, 2), QTime(12, number), Qt::UTC));
    return event;
}

} // namespace

class TestCommunityPluginsController : public QObject
{
    Q_OBJECT

private:
    ScratchProfile scratch;
    FixtureRegistry fixtures;
    QWebView view;
    int accountNumber = 0;

    // Account ids count up as "c1", "c2", and so on across all tests. With registered false the
    // account stays out of AccountsLoader, so the controller's reload never sees it.
    QSharedPointer<CommunityPlugin> community(const QString &login, bool registered = true)
    {
        auto made = fixtures.account<CommunityPlugin>(FixtureLibrary::communityPlugin(),
                                                      QStringLiteral("c%1").arg(++accountNumber),
                                                      {{QStringLiteral("login"), login}});
        if (registered)
            AccountsLoader::getInstance()->addCommunityAccount(made);
        return made;
    }

    CommunityPluginsController *controller()
    {
        CommunityPluginsController *made = CommunityPluginsController::getInstance();
        // The controller is a singleton that keeps its accounts between tests, so the lists are
        // cleared before the registry is read again, then preInit and initIcons run in that order.
        made->clearListsAndMaps();
        made->reloadAccounts();
        made->preInit();
        made->initIcons();
        return made;
    }

    // A community row of the account id under the group.
    CommunityItem *row(EmbeddedTreeView &view, const QString &source, CommunityGroupTreeItem *group, int number)
    {
        auto *made = new CommunityItem(*message(source, number), group->getName());
        view.appendItem(made, group);
        return made;
    }

    CommunityGroupTreeItem *group(EmbeddedTreeView &view, const QString &name)
    {
        auto *made = new CommunityGroupTreeItem(name, list);
        // The cast picks the overload that takes a parent item; a null parent puts the group at
        // the top level.
        view.appendItem(made, static_cast<WebTreeItem *>(nullptr));
        return made;
    }

    static QStringList ids(const EmbeddedTreeView &view)
    {
        QStringList found;
        for (WebTreeItem *item : view.getAllItems()) {
            auto *community = qobject_cast<CommunityItem *>(item);
            // Community rows are named by source id and person, other items by their id. The sort
            // keeps comparisons independent of list order.
            found << (community ? community->getSourceId() + QLatin1Char('/') + community->getPerson()
                                : item->getId());
        }
        found.sort();
        return found;
    }

    static QStringList sorted(QStringList texts)
    {
        texts.sort();
        return texts;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(ControllerPages::start(fixtures, QStringLiteral("community"), view));
    }

    void init()
    {
        fixtures.reset();
        EmbeddedTreeView::getOrderGroups().clear();
    }

    void cleanupTestCase()
    {
        ControllerPages::stop(fixtures);
    }

    // Comes first: nothing has made the controller yet.
    void aRowNeverMakesTheController()
    {
        const auto account = community(QStringLiteral("ann"));
        // Building a row and rendering it as XML must not bring the controller into being.
        CommunityItem before(*message(account->getId(), 1), QStringLiteral("g"));
        before.toXML();
        QVERIFY(!CommunityPluginsController::hasInstance());

        CommunityPluginsController *made = controller();
        QVERIFY(CommunityPluginsController::hasInstance());
        QCOMPARE(CommunityPluginsController::getInstance(), made);
        const QString icon = made->getActiveIconFile(account);
        QCOMPARE(icon, ControllerPages::skinIcon(QStringLiteral("communityicons"), QStringLiteral("big-on.png")));
        // Once the controller exists, the same row renders the controller's icon in its img tag.
        QVERIFY(before.toXML().contains(QStringLiteral("<img src='") + icon + QLatin1Char('\'')));

        // Gone, the controller stays gone for the rows.
        delete made;
        QVERIFY(!CommunityPluginsController::hasInstance());
        // After the delete, the row renders an empty src, and rendering does not create the
        // controller again.
        QVERIFY(before.toXML().startsWith(QStringLiteral("<html><div style=\"float:left; width:20px; \"><img src=''")));
        QVERIFY(!CommunityPluginsController::hasInstance());
    }

    void accountsFromTheRegistry()
    {
        const auto a = community(QStringLiteral("a"));
        const auto off = community(QStringLiteral("off"));
        off->setEnabled(false);
        const auto b = community(QStringLiteral("b"));
        CommunityPluginsController *bar = CommunityPluginsController::getInstance();
        LogCapture log;
        bar->reloadAccounts();
        bar->reloadAccounts();
        // Each reload logs one reload line and one add line per account, switched-off ones
        // included: 2 reloads and 3 accounts give 6. The second reload replaces the accounts
        // rather than appending, so the count stays 3.
        QCOMPARE(log.matching(QStringLiteral("reload accounts")).size(), 2);
        QCOMPARE(log.matching(QStringLiteral("add plugin")).size(), 6);
        QVERIFY(log.matching(QStringLiteral("add plugin")).first().endsWith(QStringLiteral("add plugin")));
        QCOMPARE(bar->getAccountsNumber(), 3);
        QVERIFY(bar->containsPlugin(off));
        QVERIFY(bar->getIconsPath().endsWith(QStringLiteral("/communityicons")));
        // Clearing empties the accounts but keeps the icons path.
        bar->clearListsAndMaps();
        QCOMPARE(bar->getAccountsNumber(), 0);
        QVERIFY(bar->getIconsPath().endsWith(QStringLiteral("/communityicons")));
    }

    void links_data()
    {
        QTest::addColumn<QStringList>("logins");
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("found");
        const QStringList plain = {"ann", "bob"};
        // A found value of -1 means no account matches. The text is split at the first "::", so a
        // login containing "::" still matches. Matching is case-sensitive and the page link form
        // is refused. A link without "::" serves as both the portal and the login. Of two equal
        // accounts, the first wins.
        QTest::newRow("portal and login") << plain << "portal::bob" << 1;
        QTest::newRow("login with ::") << QStringList({"a::b"}) << "portal::a::b" << 0;
        QTest::newRow("another letter case") << plain << "Portal::ann" << -1;
        QTest::newRow("the page link") << plain << "community/filter/portal::ann" << -1;
        QTest::newRow("no ::, whole link as both parts") << QStringList({"ann", "portal"}) << "portal" << 1;
        QTest::newRow("no ::, a login alone") << plain << "ann" << -1;
        QTest::newRow("the first of two equal") << QStringList({"ann", "ann"}) << "portal::ann" << 0;
    }

    void links()
    {
        QFETCH(QStringList, logins);
        QFETCH(QString, link);
        QFETCH(int, found);
        QList<QSharedPointer<CommunityPlugin>> made;
        for (const QString &login : logins)
            made << community(login);
        CommunityPluginsController *bar = controller();
        const QSharedPointer<TimeoutPlugin> account = bar->getPluginFromLink(link).toStrongRef();
        QCOMPARE(account, found < 0 ? QSharedPointer<TimeoutPlugin>() : made.at(found).staticCast<TimeoutPlugin>());
        // The active icon is empty exactly when no account matches the link.
        QCOMPARE(bar->getActiveIcon(link).isEmpty(), found < 0);
    }

    void linkWithoutPortal()
    {
        const auto account = community(QStringLiteral("ann"));
        // An account without info matches a link whose portal part is empty.
        account->setInfo(nullptr);
        CommunityPluginsController *bar = controller();
        QCOMPARE(bar->getPluginFromLink(QStringLiteral("::ann")).toStrongRef(), account.staticCast<TimeoutPlugin>());
        // With no portal name the first skin icon is taken.
        QCOMPARE(bar->getActiveIconFile(account),
                 ControllerPages::skinIcon(QStringLiteral("communityicons"), QStringLiteral("big-on.png")));
    }

    void anExpiredEntryIsPassedOver()
    {
        auto gone = community(QStringLiteral("ann"));
        const auto kept = community(QStringLiteral("ann"));
        CommunityPluginsController *bar = controller();
        // Deleting the registry and the local pointer leaves the controller an expired entry.
        // Lookups pass over it, but the count still includes it.
        AccountsLoader::deleteInstance();
        gone.reset();
        QCOMPARE(bar->getPluginFromLink(QStringLiteral("portal::ann")).toStrongRef(), kept.staticCast<TimeoutPlugin>());
        QCOMPARE(bar->getAccountsNumber(), 2);
        // isActive follows the matched account's enabled state and is false for an unknown login.
        QVERIFY(bar->isActive(QStringLiteral("portal::ann")));
        kept->setEnabled(false);
        QVERIFY(!bar->isActive(QStringLiteral("portal::ann")));
        QVERIFY(!bar->isActive(QStringLiteral("portal::nobody")));
    }

    void clicks()
    {
        const auto account = community(QStringLiteral("ann"));
        CommunityPluginsController *bar = controller();
        bar->setWebPage(&view);
        // Draws the community filter bar, then discards its calls so only the clicks are counted.
        bar->initFilters(QStringLiteral("community"));
        ListPage::takeCalls(view);
        // A click returns the account and switches it off. The place then shows the skin's off
        // icon with the link as its title and stays displayed.
        QCOMPARE(bar->onClickedIcon(QStringLiteral("portal::ann")).toStrongRef(), account.staticCast<TimeoutPlugin>());
        QVERIFY(!account->isEnabled());
        QCOMPARE(ControllerPages::element(view, QStringLiteral("account_community_0_filter")),
                 ControllerPages::skinDir() + QStringLiteral("communityicons/big-off.png|portal::ann|block"));
        bar->onClickedIcon(QStringLiteral("portal::ann"));
        QVERIFY(account->isEnabled());
        // The two clicks gave one page call each.
        QCOMPARE(ListPage::takeCalls(view).size(), 2);
        // An unknown link returns null, makes no page call and changes no account.
        QVERIFY(bar->onClickedIcon(QStringLiteral("portal::bob")).isNull());
        QCOMPARE(ListPage::takeCalls(view).size(), 0);
        QVERIFY(account->isEnabled());
        bar->setWebPage(nullptr);
    }

    // Lists.

    void switchedOnHandsTheStoredEventsOn()
    {
        const auto account = community(QStringLiteral("ann"));
        const auto other = community(QStringLiteral("bob"));
        // Both accounts are entered as portals before their events are stored.
        QVERIFY(Database::getInstance()->insertIntoCommunityPortals(account->getId()));
        QVERIFY(Database::getInstance()->insertIntoCommunityPortals(other->getId()));
        for (int n = 1; n <= 3; ++n)
            QVERIFY(Database::getInstance()->addEvent(*message(account->getId(), n)));
        QVERIFY(Database::getInstance()->addEvent(*message(other->getId(), 9)));
        CommunityPluginsController *bar = controller();
        EmbeddedTreeView view(nullptr, list);
        CommunityGroupTreeItem *g = group(view, QStringLiteral("g"));
        row(view, other->getId(), g, 1);
        const QStringList before = ids(view);
        QList<QSharedPtrList<CommunityEvent::Event>> added;
        // filterList on a switched-on account emits the add signal once, with that account's three
        // stored events only. It leaves the view's rows untouched, so adding rows is up to the
        // receiver.
        connect(bar, &CommunityPluginsController::addToCommunityList, this,
                [&added](QSharedPtrList<CommunityEvent::Event> events) { added << events; });
        bar->filterList(&view, account);
        // Disconnected right away because the lambda captures the local added by reference.
        disconnect(bar, &CommunityPluginsController::addToCommunityList, this, nullptr);
        QCOMPARE(added.size(), 1);
        const QSharedPtrList<CommunityEvent::Event> events = added.first();
        QCOMPARE(events.size(), 3);
        for (const auto &event : events)
            QCOMPARE(event->getSource(), account->getId());
        QCOMPARE(ids(view), before);
    }

    void switchedOffTakesRowsAndEmptyGroupsOut()
    {
        const auto ann = community(QStringLiteral("ann"));
        const auto bob = community(QStringLiteral("bob"));
        CommunityPluginsController *bar = controller();
        EmbeddedTreeView view(nullptr, list);
        CommunityGroupTreeItem *mixed = group(view, QStringLiteral("mixed"));
        CommunityGroupTreeItem *annOnly = group(view, QStringLiteral("annonly"));
        CommunityGroupTreeItem *never = group(view, QStringLiteral("never"));
        QPointer<CommunityItem> annRow = row(view, ann->getId(), mixed, 1);
        row(view, bob->getId(), mixed, 2);
        QPointer<CommunityItem> annOther = row(view, ann->getId(), annOnly, 3);
        // The source differs only in letter case, so this row is not the account's and stays.
        row(view, QStringLiteral("Portal::ann"), mixed, 4);
        QPointer<CommunityGroupTreeItem> gone = annOnly;
        QPointer<CommunityGroupTreeItem> empty = never;
        ann->setEnabled(false);
        // Switching the account off removes its rows, then removes any group left without rows,
        // including one that never had any. The mixed group keeps its other rows.
        bar->filterList(&view, ann);
        QCOMPARE(ids(view), sorted({"mixed", "portal::bob/sender2", "Portal::ann/sender4"}));
        // Removed items are only scheduled for deletion, so they stay alive until the deferred
        // deletes run.
        QVERIFY(annRow && gone && empty);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!annRow && !annOther && !gone && !empty);
    }

    void groupsEmptiedInOnePass()
    {
        community(QStringLiteral("ann"));
        CommunityPluginsController *bar = controller();
        EmbeddedTreeView view(nullptr, list);
        CommunityGroupTreeItem *outer = group(view, QStringLiteral("a-outer"));
        auto *inner = new CommunityGroupTreeItem(QStringLiteral("b-inner"), list);
        view.appendItem(inner, outer);
        // The outer group comes before the inner one in the list order. That is why the outer
        // group still counts the inner one when its turn comes in the same pass.
        QVERIFY(view.getAllItems().indexOf(outer) < view.getAllItems().indexOf(inner));
        bar->removeEmptyGroups(&view);
        // The inner group leaves; the outer one counted it as a row and stays until the next pass.
        QCOMPARE(ids(view), QStringList({"a-outer"}));
        // The second pass finds the outer group empty and removes it.
        bar->removeEmptyGroups(&view);
        QCOMPARE(ids(view), QStringList());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void aChangedLoginLeavesItsOldRows()
    {
        const auto ann = community(QStringLiteral("ann"));
        const auto off = community(QStringLiteral("off"));
        off->setEnabled(false);
        CommunityPluginsController *bar = controller();
        EmbeddedTreeView view(nullptr, list);
        CommunityGroupTreeItem *g = group(view, QStringLiteral("g"));
        row(view, ann->getId(), g, 1);
        row(view, off->getId(), g, 2);
        row(view, QStringLiteral("other::x"), g, 3);
        ann->setProperty(QStringLiteral("login"), QStringLiteral("anna"), false);
        // After the login change, rows carrying the account's old id are removed. A switched-off
        // account's rows and rows of an unknown source remain.
        bar->onChangePlugin(ann);
        bar->removeWrongNotificationsAfterChange(&view, ann);
        QCOMPARE(ids(view), sorted({"g", "portal::off/sender2", "other::x/sender3"}));
        // Switching the renamed account off finds only rows under its new id.
        row(view, ann->getId(), g, 4);
        ann->setEnabled(false);
        bar->filterList(&view, ann);
        QCOMPARE(ids(view), sorted({"g", "portal::off/sender2", "other::x/sender3"}));
        // Once the controller's lists are cleared, the same call also removes the switched-off
        // account's rows, but rows of the unknown source still remain.
        bar->clearListsAndMaps();
        bar->removeWrongNotificationsAfterChange(&view, ann);
        QCOMPARE(ids(view), sorted({"g", "other::x/sender3"}));
        // Flushes the deferred deletes so removed items are destroyed before the local view goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

HOLLET_TEST_MAIN(TestCommunityPluginsController)
#include "tst_communitypluginscontroller.moc"
