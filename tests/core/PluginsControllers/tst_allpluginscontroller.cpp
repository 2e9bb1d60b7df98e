// The module hub over the four module controllers of the process: its questions, drawing
// the four filter bars once on a real page, account events and connection changes, icon
// clicks with the order of their signals, and the relayed download-now.

#include <QSignalSpy>
#include <QThread>
#include <QWebView>

#include "Plugin/accountsloader.h"
#include "Plugin/blogplugin.h"
#include "Plugin/communityplugin.h"
#include "Plugin/feedplugin.h"
#include "Plugin/mailboxplugin.h"
#include "PluginsControllers/allpluginscontroller.h"
#include "PluginsControllers/blogpluginscontroller.h"
#include "PluginsControllers/communitypluginscontroller.h"
#include "PluginsControllers/feedpluginscontroller.h"
#include "PluginsControllers/mailboxpluginscontroller.h"
#include "TreeView/embeddedtreeview.h"
// Complete, so that deleting the rows runs their destructors.
#include "TreeView/webtreeitem.h"
#include "controllertestsupport.h"
#include "database.h"
#include "fixtureregistry.h"
#include "listpage.h"
#include "scratchprofile.h"
#include "testmain.h"

namespace {
using Calls = QList<QStringList>;
// The order matters in several places. clicksAndTheirSignals picks its account by a module's index
// here, barsDrawnOnce expects the bars drawn in this order, and goneViewAndListsGetNothing hands
// the lists out by the same index.
const QStringList modules = {"community", "mail", "rss", "blog"};
} // namespace

// The members persist across test functions and hub() reuses the same singletons, so init has to
// empty the lists, reset the fixtures and clear the recorded requests before each test.
class TestAllPluginsController : public QObject
{
    Q_OBJECT

private:
    // Declared first, so it is constructed before the fixtures and the view and destroyed after
    // them.
    ScratchProfile scratch;
    FixtureRegistry fixtures;
    QWebView view;
    // initTestCase hands this scheduler to all four module controllers, so download-now requests
    // are recorded here rather than run.
    RecordingScheduler scheduler;
    EmbeddedTreeView communityList{nullptr, QStringLiteral("communitylist")};
    EmbeddedTreeView mailList{nullptr, QStringLiteral("maillist")};
    EmbeddedTreeView feedList{nullptr, QStringLiteral("rsslist")};
    EmbeddedTreeView blogList{nullptr, QStringLiteral("bloglist")};
    // Never reset, so account ids keep growing across tests ("a1", "a2", and so on) and never
    // repeat after fixtures.reset().
    int accountNumber = 0;

    template <class T>
    QSharedPointer<T> account(const QString &plugin, const QVariantMap &properties)
    {
        // Prefix increment: the first account gets "a1", not "a0".
        return fixtures.account<T>(plugin, QStringLiteral("a%1").arg(++accountNumber), properties);
    }

    // Each helper makes an account and adds it to AccountsLoader, so controller reloads see it.
    // The mailbox also gets a provider, and feeds and blogs reuse their url as the display name.
    QSharedPointer<CommunityPlugin> community(const QString &login)
    {
        auto made = account<CommunityPlugin>(FixtureLibrary::communityPlugin(), {{"login", login}});
        AccountsLoader::getInstance()->addCommunityAccount(made);
        return made;
    }

    QSharedPointer<MailboxPlugin> mailbox(const QString &login)
    {
        auto made = account<MailboxPlugin>(FixtureLibrary::mailboxPlugin(), {{"login", login}, {"provider", "wp"}});
        AccountsLoader::getInstance()->addMailboxAccount(made);
        return made;
    }

    QSharedPointer<FeedPlugin> feed(const QString &url)
    {
        auto made = account<FeedPlugin>(FixtureLibrary::feedPlugin(), {{"url", url}, {"displayName", url}});
        AccountsLoader::getInstance()->addFeedAccount(made);
        return made;
    }

    QSharedPointer<BlogPlugin> blog(const QString &url)
    {
        auto made = account<BlogPlugin>(FixtureLibrary::blogPlugin(), {{"url", url}, {"displayName", url}});
        AccountsLoader::getInstance()->addBlogAccount(made);
        return made;
    }

    // The hub with the registry's accounts, the page and the four lists.
    AllPluginsController *hub()
    {
        // After a delete, getInstance makes a fresh hub, which is why this helper rewires the page
        // and the lists on every call.
        AllPluginsController *made = AllPluginsController::getInstance();
        for (const QString &module : modules)
            made->initController(module);
        made->setWebView(&view);
        made->setCommunityList(&communityList);
        made->setMailList(&mailList);
        made->setFeedList(&feedList);
        made->setBlogList(&blogList);
        // Discards the page calls made during setup, so each test sees only the calls it causes
        // itself.
        ListPage::takeCalls(view);
        return made;
    }

private slots:
    void initTestCase()
    {
        // Every later test needs the fixtures, skin, database and page, so a failure here stops
        // the whole case.
        QVERIFY(ControllerPages::start(fixtures, QStringLiteral("hub"), view));
        CommunityPluginsController::getInstance()->setScheduler(&scheduler);
        MailboxPluginsController::getInstance()->setScheduler(&scheduler);
        FeedPluginsController::getInstance()->setScheduler(&scheduler);
        BlogPluginsController::getInstance()->setScheduler(&scheduler);
    }

    void init()
    {
        // Rows are taken out of the list before they are deleted, so the list holds no pointer to
        // a destroyed row.
        for (EmbeddedTreeView *list : {&communityList, &mailList, &feedList, &blogList}) {
            const QList<WebTreeItem *> rows = list->getAllItems();
            list->remove(rows);
            qDeleteAll(rows);
        }
        fixtures.reset();
        // The order groups are shared by all lists through a static accessor, so one test's group
        // order would otherwise carry into the next.
        EmbeddedTreeView::getOrderGroups().clear();
        scheduler.requests.clear();
    }

    void cleanupTestCase()
    {
        // The hub forgets the view before the member view is destroyed, so nothing draws on it
        // during teardown.
        AllPluginsController::getInstance()->setWebView(nullptr);
        ControllerPages::stop(fixtures);
    }

    void oneHubOverTheSameControllers()
    {
        AllPluginsController *first = AllPluginsController::getInstance();
        QCOMPARE(AllPluginsController::getInstance(), first);
        // Deleting the singleton is allowed. The next getInstance builds a new hub over the same
        // module controller singletons.
        delete first;
        AllPluginsController *second = AllPluginsController::getInstance();
        QVERIFY(second);
        // The new hub relays the same controllers' download-now.
        feed(QStringLiteral("http://x.pl/"));
        hub();
        QSignalSpy started(second, &AllPluginsController::downloadNowStarted);
        // The started signal is emitted synchronously, once, with the module name "rss".
        second->onDownloadFeed();
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.first().first().toString(), QStringLiteral("rss"));
        // Removes the feed account through its controller so it does not linger in the registry.
        FeedPluginsController::getInstance()->onDeletePlugin(
            AccountsLoader::getInstance()->getFeedAccounts().first());
    }

    void hasAccounts()
    {
        AllPluginsController *controllers = hub();
        // "chat" reports accounts although this test added none, so its accounts come from the
        // fixtures.
        QVERIFY(controllers->hasAccounts(QStringLiteral("chat")));
        QVERIFY(!controllers->hasAccounts(QStringLiteral("rss")));
        // A switched-off account still counts, but the hub only sees it after
        // initController("rss") reads the registry again.
        feed(QStringLiteral("http://x.pl/"))->setEnabled(false);
        controllers->initController(QStringLiteral("rss"));
        QVERIFY(controllers->hasAccounts(QStringLiteral("rss")));
        // Module names must match exactly. A different word, a different letter case, an empty
        // name or a trailing space all give false.
        for (const char *name : {"feed", "Mail", "", "chat "})
            QVERIFY(!controllers->hasAccounts(QString::fromLatin1(name)));
        QVERIFY(!controllers->isFeedActive(QStringLiteral("http://x.pl/")));
        controllers->initController(QStringLiteral("chat"));
        // Three page calls result from the rss and chat initialisations after hub() cleared the
        // log.
        QCOMPARE(ListPage::takeCalls(view).size(), 3);
    }

    void barsDrawnOnce()
    {
        community(QStringLiteral("ann"));
        mailbox(QStringLiteral("box@x.pl"));
        feed(QStringLiteral("http://x.pl/"));
        blog(QStringLiteral("http://b.pl/"));
        AllPluginsController *controllers = hub();
        // A pass with no view draws nothing, yet it marks the controllers as initialised. The next
        // pass, with the view set, therefore draws nothing either, as the empty comparison shows.
        controllers->setWebView(nullptr);
        controllers->resetInitialized();
        controllers->initAllControllers();
        controllers->setWebView(&view);
        controllers->initAllControllers();
        QCOMPARE(ListPage::takeCalls(view), Calls());
        // After resetInitialized the bars are drawn exactly once, and the second
        // initAllControllers adds no calls.
        controllers->resetInitialized();
        controllers->initAllControllers();
        controllers->initAllControllers();
        Calls expected;
        // Each module's place-0 link has its own form: the community link carries the portal and
        // login, mail carries the login, and rss and blog carry the url.
        const QStringList links = {"community/filter/portal::ann", "mail/filter/box@x.pl",
                                   "rss/filter/http://x.pl/", "blog/filter/http://b.pl/"};
        for (int m = 0; m < modules.size(); ++m)
            expected << QStringList({modules.at(m), "new"}) << QStringList({modules.at(m), "create", "#0"})
                     << QStringList({modules.at(m), "setItem", "0", links.at(m)});
        QCOMPARE(ListPage::takeCalls(view), expected);
        // "feed" is not a module name, so only the "rss" disposal reaches the page.
        controllers->disposeJSController(QStringLiteral("feed"));
        controllers->disposeJSController(QStringLiteral("rss"));
        QCOMPARE(ListPage::takeCalls(view), Calls({{"rss", "dispose"}}));
    }

    void clicksAndTheirSignals_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("id");
        QTest::newRow("community") << "community" << "portal::ann" << "portal::ann";
        QTest::newRow("mail") << "mail" << "box@x.pl" << "box@x.pl";
        // Community and mail are clicked by the bare account id, while feed and blog are clicked
        // by the page link form. The id column is the name the filtered signal carries.
        QTest::newRow("feed") << "rss" << "rss/filter/http://x.pl/" << "http://x.pl/";
        QTest::newRow("blog") << "blog" << "blog/filter/http://b.pl/" << "http://b.pl/";
    }

    void clicksAndTheirSignals()
    {
        QFETCH(QString, module);
        QFETCH(QString, link);
        QFETCH(QString, id);
        const QList<QSharedPointer<TimeoutPlugin>> made = {
            community(QStringLiteral("ann")), mailbox(QStringLiteral("box@x.pl")),
            feed(QStringLiteral("http://x.pl/")), blog(QStringLiteral("http://b.pl/"))};
        // made is built in the same order as modules, so the index picks this row's own account.
        const QSharedPointer<TimeoutPlugin> clicked = made.at(modules.indexOf(module));
        AllPluginsController *controllers = hub();
        QStringList heard;
        QList<QMetaObject::Connection> connections;
        // The hub outlives this data row and the lambdas capture the local heard by reference, so
        // every connection is collected here and disconnected at the end.
        connections << connect(controllers, &AllPluginsController::downloadNowFinished, this,
                               [&heard](QString name) { heard << "finished " + name; });
        for (auto signal : {&AllPluginsController::communityAccountSwitched, &AllPluginsController::mailAccountSwitched,
                            &AllPluginsController::feedAccountSwitched, &AllPluginsController::blogAccountSwitched})
            connections << connect(controllers, signal, this, [&heard](QSharedPointer<Plugin> account) {
                heard << "switched " + account->getId();
            });
        connections << connect(controllers, &AllPluginsController::accountFiltered, this,
                               [&heard](QString name, QString account) { heard << "filtered " + name + " " + account; });
        const auto click = [&] {
            if (module == QLatin1String("community"))
                controllers->onCommunityIconClicked(link);
            else if (module == QLatin1String("mail"))
                controllers->onMailIconClicked(link);
            else if (module == QLatin1String("rss"))
                controllers->onFeedIconClicked(link);
            else
                controllers->onBlogIconClicked(link);
        };
        // Download-now is requested before the click, so its finished signal leads the expected
        // list.
        if (module == QLatin1String("community"))
            controllers->onDownloadCommunity();
        else if (module == QLatin1String("mail"))
            controllers->onDownloadMail();
        else if (module == QLatin1String("rss"))
            controllers->onDownloadFeed();
        else
            controllers->onDownloadBlog();
        click();
        // The first click emits finished, switched and filtered in that order. It switches the
        // account off and redraws its place with one create call.
        QCOMPARE(heard, QStringList({"finished " + module, "switched " + clicked->getId(),
                                     "filtered " + module + " " + id}));
        QVERIFY(!clicked->isEnabled());
        QCOMPARE(ListPage::takeCalls(view), Calls({{module, "create", "#0"}}));
        heard.clear();
        // The second click switches the account back on and emits only the switched signal.
        click();
        QCOMPARE(heard, QStringList({"switched " + clicked->getId()}));
        QVERIFY(clicked->isEnabled());
        for (const QMetaObject::Connection &connection : qAsConst(connections))
            disconnect(connection);
    }

    void linkFormsPerModule()
    {
        const auto ann = community(QStringLiteral("ann"));
        const auto box = mailbox(QStringLiteral("box@x.pl"));
        const auto news = feed(QStringLiteral("http://x.pl/"));
        const auto diary = blog(QStringLiteral("http://b.pl/"));
        AllPluginsController *controllers = hub();
        QSignalSpy switched(controllers, &AllPluginsController::communityAccountSwitched);
        // Each link here uses the form the other modules take, so none of them names an account.
        // No switch is emitted and every account stays on.
        controllers->onCommunityIconClicked(QStringLiteral("community/filter/portal::ann"));
        controllers->onMailIconClicked(QStringLiteral("mail/filter/box@x.pl"));
        controllers->onFeedIconClicked(QStringLiteral("http://x.pl/"));
        QCOMPARE(switched.count(), 0);
        QVERIFY(ann->isEnabled() && box->isEnabled() && news->isEnabled());
        // The community icon lookup takes the bare portal and login; the page link form gives an
        // empty result.
        QVERIFY(!controllers->getCommunityAccountActiveIcon(QStringLiteral("portal::ann")).isEmpty());
        QVERIFY(controllers->getCommunityAccountActiveIcon(QStringLiteral("community/filter/portal::ann")).isEmpty());
        QVERIFY(!controllers->getMailAccountActiveIcon(QStringLiteral("box@x.pl")).isEmpty());
        // For a feed, looking up by url gives the same icon as looking up by the account, while
        // the page link form gives nothing.
        QCOMPARE(controllers->getFeedAccountActiveIcon(QStringLiteral("http://x.pl/")),
                 controllers->getFeedAccountActiveIcon(news));
        QVERIFY(controllers->getFeedAccountActiveIcon(QStringLiteral("rss/filter/http://x.pl/")).isEmpty());
        QVERIFY(!controllers->getBlogAccountActiveIcon(QStringLiteral("http://b.pl/")).isEmpty());
        // An account switched off keeps its active icon; one the module does not know has none.
        diary->setEnabled(false);
        QCOMPARE(controllers->getBlogAccountActiveIcon(diary),
                 controllers->getBlogAccountActiveIcon(QStringLiteral("http://b.pl/")));
        // A null account gives an empty icon.
        QVERIFY(controllers->getMailAccountActiveIcon(QSharedPointer<MailboxPlugin>()).isEmpty());
    }

    void connectionChangesRedrawFromTheCurrentError()
    {
        const auto box = mailbox(QStringLiteral("box@x.pl"));
        AllPluginsController *controllers = hub();
        // The redraw follows the account's own last check, not the signal that triggered it. An OK
        // signal after a failed check still shows the error in the title with the overlay shown.
        box->finishCheckError(QStringLiteral("bad password"));
        controllers->onConnectionOK(box);
        // element returns "src|title|display", so section('|', 1) keeps "title|display" and
        // section('|', 2) keeps only the display value.
        QCOMPARE(ControllerPages::element(view, QStringLiteral("account_mail_0_filter")).section('|', 1),
                 QStringLiteral("box@x.pl bad password|block"));
        QCOMPARE(ControllerPages::element(view, QStringLiteral("account_mail_0_filter_overlay")).section('|', 2),
                 QStringLiteral("block"));
        // The reverse case: an error signal after a successful check shows the plain login as the
        // title and hides the overlay.
        box->finishCheckOK();
        controllers->onConnectionError(box, QSharedPointer<PluginError>());
        QCOMPARE(ControllerPages::element(view, QStringLiteral("account_mail_0_filter")).section('|', 1),
                 QStringLiteral("box@x.pl|block"));
        QCOMPARE(ControllerPages::element(view, QStringLiteral("account_mail_0_filter_overlay")).section('|', 2),
                 QStringLiteral("none"));
        // An account no module lists changes nothing.
        ListPage::takeCalls(view);
        // A protocol account was never added to any module's list, so its signals draw nothing;
        // neither does a null account.
        controllers->onConnectionOK(account<Plugin>(FixtureLibrary::protocolPlugin(), {{"login", "im"}}));
        controllers->onConnectionOK(QSharedPointer<Plugin>());
        QCOMPARE(ListPage::takeCalls(view), Calls());
    }

    // The main program deletes the view and the lists without unsetting them; connection
    // events, clicks and redraws that come later reach none of them.
    void goneViewAndListsGetNothing()
    {
        const auto box = mailbox(QStringLiteral("gone@x.pl"));
        const auto diary = blog(QStringLiteral("http://gone.pl/"));
        AllPluginsController *controllers = hub();
        controllers->initAllControllers();
        // The hub is given a view and four lists, which are then deleted while still set, the way
        // the main program leaves them.
        auto *goneView = new QWebView;
        controllers->setWebView(goneView);
        QList<EmbeddedTreeView *> goneLists;
        for (const QString &module : modules)
            goneLists << new EmbeddedTreeView(nullptr, module + QStringLiteral("list"));
        controllers->setCommunityList(goneLists.at(0));
        controllers->setMailList(goneLists.at(1));
        controllers->setFeedList(goneLists.at(2));
        controllers->setBlogList(goneLists.at(3));
        delete goneView;
        qDeleteAll(goneLists);
        // Clears the member view's log so the check below sees only calls made after the
        // deletions.
        ListPage::takeCalls(view);

        controllers->onConnectionOK(box);
        controllers->onConnectionError(diary, QSharedPointer<PluginError>());
        controllers->resetInitialized();
        controllers->initAllControllers();
        controllers->onMailActivationChanged(box);
        controllers->onBlogActivationChanged(diary);
        controllers->onActivateAllMail();
        controllers->onMailIconClicked(QStringLiteral("gone@x.pl"));
        controllers->onBlogIconClicked(QStringLiteral("blog/filter/http://gone.pl/"));
        controllers->onChangeCommunityAccount(community(QStringLiteral("gone")));
        controllers->onDeleteBlogAccount(diary);
        // Neither the activation changes nor the clicks switched these accounts off.
        QVERIFY(box->isEnabled());
        QVERIFY(diary->isEnabled());
        QCOMPARE(ListPage::takeCalls(view), Calls());

        // A view set again is drawn on again.
        controllers->setWebView(&view);
        // Once the member view is set again, a single connection event gives exactly one page
        // call.
        controllers->onConnectionOK(box);
        QCOMPARE(ListPage::takeCalls(view).size(), 1);
    }

    void accountEvents()
    {
        const auto a = feed(QStringLiteral("http://a.pl/"));
        const auto b = feed(QStringLiteral("http://b.pl/"));
        AllPluginsController *controllers = hub();
        controllers->initAllControllers();
        ListPage::takeCalls(view);
        const auto c = feed(QStringLiteral("http://c.pl/"));
        // Adding the same account twice draws it twice at place 2, and each add gives one create
        // and one setItem.
        controllers->onAddFeedAccount(c);
        controllers->onAddFeedAccount(c);
        QCOMPARE(ListPage::takeCalls(view), Calls({{"rss", "create", "#2"}, {"rss", "setItem", "2", "rss/filter/http://c.pl/"},
                                                   {"rss", "create", "#2"}, {"rss", "setItem", "2", "rss/filter/http://c.pl/"}}));
        // Each activation change flips the enabled state: the first switches the account off, the
        // second back on.
        controllers->onFeedActivationChanged(c);
        QVERIFY(!c->isEnabled());
        controllers->onFeedActivationChanged(c);
        QVERIFY(c->isEnabled());
        // After switching the account off and on, the feed list holds a group for that account
        // only.
        QCOMPARE(feedList.getGroups(), QStringList({"http://c.pl/"}));
        ListPage::takeCalls(view);
        // Deleting the account at place 0 moves the others up. The second account is redrawn at 0,
        // the third at 1, and place 2 is removed.
        controllers->onDeleteFeedAccount(a);
        QCOMPARE(ListPage::takeCalls(view), Calls({{"rss", "create", "#0"}, {"rss", "setItem", "0", "rss/filter/http://b.pl/"},
                                                   {"rss", "create", "#1"}, {"rss", "setItem", "1", "rss/filter/http://c.pl/"},
                                                   {"rss", "remove", "#2"}}));
        controllers->onDeleteFeedAccount(c);
        QCOMPARE(feedList.getGroups(), QStringList());
        // Null accounts and a module without its list are left alone.
        controllers->onAddFeedAccount(QSharedPointer<FeedPlugin>());
        controllers->onFeedActivationChanged(QSharedPointer<FeedPlugin>());
        controllers->setFeedList(nullptr);
        controllers->onFeedActivationChanged(b);
        QVERIFY(b->isEnabled());
        controllers->setFeedList(&feedList);
        // Rows scheduled with deleteLater are destroyed now, before the next test's init empties
        // the lists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void switchingAndChangingACommunityAccount()
    {
        const auto ann = community(QStringLiteral("ann"));
        AllPluginsController *controllers = hub();
        QSignalSpy added(CommunityPluginsController::getInstance(), &CommunityPluginsController::addToCommunityList);
        // The first change switches the account off and the second switches it back on. Only
        // switching on hands stored events over, so the add signal fires once.
        controllers->onCommunityActivationChanged(ann);
        controllers->onCommunityActivationChanged(ann);
        QCOMPARE(added.count(), 1);
        controllers->onChangeCommunityAccount(ann);
        // Each activation change redraws place 0, and the account change redraws it again with its
        // link.
        QCOMPARE(ListPage::takeCalls(view), Calls({{"community", "create", "#0"}, {"community", "create", "#0"},
                                                   {"community", "create", "#0"},
                                                   {"community", "setItem", "0", "community/filter/portal::ann"}}));
    }
};

HOLLET_TEST_MAIN(TestAllPluginsController)
#include "tst_allpluginscontroller.moc"
