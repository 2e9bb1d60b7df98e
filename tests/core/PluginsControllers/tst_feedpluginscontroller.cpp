// The feed and blog module controllers, one table for both: links and addresses, the icons
// and links on a real filter page, and the module's list filled from a real database in a
// scratch profile and taken out again.

#include <QPointer>
#include <QWebView>

#include <memory>

#include <baseutils.h>

#include "Plugin/accountsloader.h"
#include "Plugin/blogplugin.h"
#include "Plugin/feedplugin.h"
#include "PluginsControllers/blogpluginscontroller.h"
#include "PluginsControllers/feedpluginscontroller.h"
#include "TreeView/blogitem.h"
#include "TreeView/embeddedtreeview.h"
#include "TreeView/messagegroup.h"
#include "TreeView/rssitem.h"
#include "controllertestsupport.h"
#include "database.h"
#include "fixtureregistry.h"
#include "listpage.h"
#include "logcapture.h"
#include "scratchprofile.h"
#include "testmain.h"

namespace {
using Calls = QList<QStringList>;
using Feeds = Recording<FeedPluginsController>;
using Blogs = Recording<BlogPluginsController>;
} // namespace

class TestFeedPluginsController : public QObject
{
    Q_OBJECT

private:
    // Keeps a throwaway profile for the whole run, so the database the tests write to lives only
    // there.
    ScratchProfile scratch;
    FixtureRegistry fixtures;
    // The page that ControllerPages::start loads with the "feeds" page; icon and list tests read
    // their results back from it.
    QWebView view;
    // Never reset between tests, so account keys stay distinct over the whole run (a1, a2, ...).
    int accountNumber = 0;

    // A feed ("rss") or blog account with that address and name, registered unless temporary.
    QSharedPointer<BaseFeedPlugin> account(const QString &module, const QString &url, const QString &name,
                                           bool temporary = false)
    {
        // Only the address and display name are set; the "temporary" flag is added only when asked
        // for.
        QVariantMap properties{{QStringLiteral("url"), url}, {QStringLiteral("displayName"), name}};
        if (temporary)
            properties.insert(QStringLiteral("temporary"), true);
        // The third account made in the run gets the key "a3".
        const QString key = QStringLiteral("a%1").arg(++accountNumber);
        // Any module name other than "rss" builds a blog account.
        if (module == QLatin1String("rss")) {
            auto made = fixtures.account<FeedPlugin>(FixtureLibrary::feedPlugin(), key, properties);
            // Handing the account to the AccountsLoader singleton is what lets the controllers'
            // lookups and list fills find it.
            AccountsLoader::getInstance()->addFeedAccount(made);
            return made;
        }
        auto made = fixtures.account<BlogPlugin>(FixtureLibrary::blogPlugin(), key, properties);
        AccountsLoader::getInstance()->addBlogAccount(made);
        return made;
    }

    // Stores entries 1..count, entry n published n minutes after noon.
    void store(const QString &module, const QSharedPointer<BaseFeedPlugin> &source, int count)
    {
        // Entry n is stamped 12:n, so count must stay below 60 for QTime to be valid.
        for (int n = 1; n <= count; ++n) {
            const QDateTime time(QDate(2026, 3, 1), QTime(12, n), Qt::UTC);
            // Zero-padded to two digits: n = 3 gives "entry 03", which the fill test looks for.
            const QString subject = QStringLiteral("entry %1").arg(n, 2, 10, QLatin1Char('0'));
            const QString link = QStringLiteral("http://127.0.0.1/e%1").arg(n);
            const QString body = QStringLiteral("body %1").arg(n);
            if (module == QLatin1String("rss")) {
                // The static cast relies on module matching the account's kind; a feed entry also
                // takes the time as a separate string, a blog entry does not.
                FeedEvent::FeedEvent entry(source.staticCast<FeedPlugin>().toWeakRef(), time,
                                           time.toString(), subject, link, body);
                // A failed insert marks the test failed and returns from this helper early.
                QVERIFY(Database::getInstance()->insertFeed(entry));
            } else {
                BlogEvent::FeedEvent entry(source.staticCast<BlogPlugin>().toWeakRef(), time, subject,
                                           link, body);
                QVERIFY(Database::getInstance()->insertBlogElement(entry));
            }
        }
    }

    // A new recording controller per call, held through the shared base type, so one test body
    // serves both modules.
    static std::unique_ptr<FeedModuleController> controller(const QString &module)
    {
        if (module == QLatin1String("rss"))
            return std::unique_ptr<FeedModuleController>(new Feeds);
        return std::unique_ptr<FeedModuleController>(new Blogs);
    }

    static QStringList recorded(FeedModuleController &bar)
    {
        if (auto *feeds = dynamic_cast<Feeds *>(&bar))
            return feeds->takeScripts();
        return dynamic_cast<Blogs &>(bar).takeScripts();
    }

    // Each header as "name login" and under it its rows' classes, in list order.
    static QStringList shown(const EmbeddedTreeView &list)
    {
        // Each header line is followed by a count of rows that list that header among their
        // parents, e.g. "  10 entries".
        QStringList lines;
        const QList<WebTreeItem *> rows = list.getAllItems();
        for (WebTreeItem *row : rows) {
            auto *header = qobject_cast<MessageGroup *>(row);
            // Rows that are not headers are counted under their header, not listed themselves.
            if (!header)
                continue;
            lines << header->getName() + QLatin1Char(' ') + header->getLogin();
            int entries = 0;
            for (WebTreeItem *entry : rows)
                entries += entry->getParents().contains(header) ? 1 : 0;
            lines << QStringLiteral("  %1 entries").arg(entries);
        }
        return lines;
    }

    // "rss" gives "rsslist" and "blog" gives "bloglist", the name the fill test expects each
    // header to carry.
    static QString listId(const QString &module) { return module + QStringLiteral("list"); }

    // Each entry row under the header as "link | body", in list order.
    template <class Row>
    static QStringList entries(const EmbeddedTreeView &list, WebTreeItem *header)
    {
        QStringList lines;
        for (WebTreeItem *row : list.getAllItems()) {
            // Only rows parented by the given header are listed; other headers' rows are skipped.
            if (!row->getParents().contains(header))
                continue;
            auto *entry = qobject_cast<Row *>(row);
            // A row of the wrong class yields a marker line, so the comparison fails instead of
            // dereferencing null.
            lines << (entry ? entry->getAddress().toString() + QStringLiteral(" | ") + entry->getBody()
                            : QStringLiteral("not an entry row"));
        }
        return lines;
    }

    // Shared data for the tests that run once per module: the "feed" row passes "rss", the "blog"
    // row passes "blog".
    static void modules()
    {
        QTest::addColumn<QString>("module");
        QTest::newRow("feed") << "rss";
        QTest::newRow("blog") << "blog";
    }

private slots:
    void initTestCase()
    {
        // A failure here stops the whole suite, since every test needs the loaded page.
        QVERIFY(ControllerPages::start(fixtures, QStringLiteral("feeds"), view));
    }

    void init()
    {
        // Runs before every row: fixture accounts are dropped, the shared header order is emptied
        // so earlier lists don't set this one's order, and page calls left over are drained so
        // each test sees only its own.
        fixtures.reset();
        EmbeddedTreeView::getOrderGroups().clear();
        ListPage::takeCalls(view);
    }

    void cleanupTestCase()
    {
        ControllerPages::stop(fixtures);
    }

    void singleInstances()
    {
        // Two calls return the same pointer for each module, and each module's icons folder
        // differs.
        QCOMPARE(FeedPluginsController::getInstance(), FeedPluginsController::getInstance());
        QCOMPARE(BlogPluginsController::getInstance(), BlogPluginsController::getInstance());
        QVERIFY(FeedPluginsController::getInstance()->getIconsPath().endsWith(QStringLiteral("/rssicons")));
        QVERIFY(BlogPluginsController::getInstance()->getIconsPath().endsWith(QStringLiteral("/blogicons")));
    }

    void links_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("found");
        // The "&" and "%20" show the address is compared as written, never URL-decoded.
        const QString url = QStringLiteral("http://x.pl/feed?a=1&b=%20");
        for (const char *module : {"rss", "blog"}) {
            const QString m = QString::fromLatin1(module);
            const QString tag = m + QLatin1Char(' ');
            QTest::newRow(qPrintable(tag + "icon link")) << m << url << m + "/filter/" + url << true;
            // Whatever sits in front of the module part, such as a page location, still finds the
            // account.
            QTest::newRow(qPrintable(tag + "page location in front")) << m << url
                << "file:///main.html#" + m + "/filter/" + url << true;
            // An address that itself holds "filter/" must still be taken whole.
            QTest::newRow(qPrintable(tag + "an address holding filter/")) << m << "http://x.pl/filter/a"
                << m + "/filter/http://x.pl/filter/a" << true;
            // Matching is exact: a trailing slash or a change of letter case finds nothing.
            QTest::newRow(qPrintable(tag + "trailing slash")) << m << url << m + "/filter/" + url + "/" << false;
            QTest::newRow(qPrintable(tag + "another letter case")) << m << url
                << m + "/filter/" + url.toUpper() << false;
            QTest::newRow(qPrintable(tag + "a bare address")) << m << url << url << false;
            // With an empty address the bare filter prefix still names that account.
            QTest::newRow(qPrintable(tag + "the empty address")) << m << "" << m + "/filter/" << true;
            // Per its row name, a six-character link with no filter part maps to the empty
            // address.
            QTest::newRow(qPrintable(tag + "six characters give the empty address")) << m << "" << "abcdef" << true;
        }
    }

    void links()
    {
        QFETCH(QString, module);
        QFETCH(QString, url);
        QFETCH(QString, link);
        QFETCH(bool, found);
        // Three accounts: one with another address, then two sharing the wanted address; the
        // expected result shows the first one registered wins over its later twin.
        account(module, QStringLiteral("http://other.pl/"), QStringLiteral("Other"));
        const auto wanted = account(module, url, QStringLiteral("Wanted"));
        account(module, url, QStringLiteral("Twin"));
        auto bar = controller(module);
        QCOMPARE(bar->getPluginFromLink(link).toStrongRef(),
                 found ? wanted.staticCast<TimeoutPlugin>() : QSharedPointer<TimeoutPlugin>());
        // Lookup by address takes the bare address; handing it a whole link finds nothing.
        QCOMPARE(bar->getPluginFromAddress(url).toStrongRef(), wanted.staticCast<TimeoutPlugin>());
        QCOMPARE(bar->getPluginFromAddress(module + "/filter/" + url).isNull(), true);
        // A click switches the account the link names, and only that one.
        QCOMPARE(bar->onClickedIcon(link).isNull(), !found);
        // Accounts start switched on, so a matching click leaves the wanted one off and a missed
        // click leaves it on.
        QCOMPARE(wanted->isEnabled(), !found);
    }

    void iconsAndLinks_data() { modules(); }

    void iconsAndLinks()
    {
        QFETCH(QString, module);
        // The quote, apostrophe, "&" and "%41" check that the address reaches the page unchanged,
        // both in the link and in the icon title.
        const QString url = QStringLiteral("http://x.pl/a'b\"c?d=1&e=%41");
        const auto feed = account(module, url, QStringLiteral("Name"));
        auto bar = controller(module);
        bar->setWebPage(&view);
        bar->preInit();
        bar->initFilters(module);
        bar->initIcons();
        // The only account gets place 0: the page list is made, slot 0 created, then given that
        // account's link.
        QCOMPARE(ListPage::takeCalls(view), Calls({{module, "new"}, {module, "create", "#0"},
                                                   {module, "setItem", "0", module + "/filter/" + url}}));
        const QString icons = module == QLatin1String("rss") ? QStringLiteral("rssicons") : QStringLiteral("blogicons");
        // Without a "filtericons" property the icons come from the data folder's
        // img/<module>/filtericons/.
        const QString data = BaseUtils::getDataDir() + QStringLiteral("/img/") + module + QStringLiteral("/filtericons/");
        QCOMPARE(bar->getActiveIconFile(feed), data + QStringLiteral("active.png"));
        const QString id = QStringLiteral("account_%1_0_filter").arg(module);
        // The page element reads back as "src|title|display"; the title of a working account is
        // its address.
        QCOMPARE(ControllerPages::element(view, id), data + QStringLiteral("active.png|") + url + QStringLiteral("|block"));
        feed->setEnabled(false);
        // Non-ASCII error text checks that UTF-8 survives into the page.
        feed->finishCheckError(QString::fromUtf8("błąd"));
        bar->setIconOnPage(feed);
        // A switched-off account in error gets the error appended to its title after a space.
        QCOMPARE(ControllerPages::element(view, id).section('|', 1), url + QString::fromUtf8(" błąd|block"));
        // The overlay shows the skin's error.png with the same title.
        QCOMPARE(ControllerPages::element(view, id + QStringLiteral("_overlay")),
                 ControllerPages::skinDir() + QString::fromUtf8("error.png|") + url + QString::fromUtf8(" błąd|block"));
        // Switching the account off swaps its icon for inactive.png.
        QVERIFY(ControllerPages::element(view, id).startsWith(data + QStringLiteral("inactive.png|")));
        // The skin's icon named by the property.
        feed->setProperty(QStringLiteral("filtericons"), module == QLatin1String("rss") ? "news" : "diary", false);
        bar->onChangePlugin(feed);
        // After the property is set and the change is announced, the active icon comes from the
        // skin's module icons folder instead of the data folder.
        QVERIFY(bar->getActiveIconFile(feed).startsWith(ControllerPages::skinIcon(icons, QString())));
        bar->unsetIconPlaceOnPage(500);
        // Removing a place records a remove for that slot as the last page call.
        QCOMPARE(ListPage::takeCalls(view).last(), QStringList({module, "remove", "#500"}));
    }

    void fill_data() { modules(); }

    void fill()
    {
        QFETCH(QString, module);
        const auto other = account(module, QStringLiteral("http://other.pl/"), QStringLiteral("Other"));
        const auto feed = account(module, QStringLiteral("http://x.pl/"), QStringLiteral("News"));
        // An account with no stored entries, to show a header is still added for it.
        const auto empty = account(module, QStringLiteral("http://empty.pl/"), QStringLiteral("Empty"));
        // Twelve entries for one account, one for another: enough to see the cap of ten.
        store(module, feed, 12);
        store(module, other, 1);
        auto bar = controller(module);
        EmbeddedTreeView list(nullptr, listId(module));
        bar->filterList(&list, other);
        bar->filterList(&list, feed);
        bar->filterList(&list, empty);
        // Headers appear in fill order as "name address"; News shows only 10 of its 12 entries.
        QCOMPARE(shown(list), QStringList({"Other http://other.pl/", "  1 entries", "News http://x.pl/",
                                           "  10 entries", "Empty http://empty.pl/", "  0 entries"}));
        // The ten newest, newest first.
        QStringList subjects;
        for (WebTreeItem *row : list.getAllItems()) {
            if (row->getParents().contains(list.getGroupByName(QStringLiteral("News"))))
                subjects << row->toXML();
        }
        // Newest first: entries 12 down to 03, so 01 and 02 are the two dropped.
        QVERIFY(subjects.first().contains(QStringLiteral("entry 12")));
        QVERIFY(subjects.last().contains(QStringLiteral("entry 03")));
        // The header is the module's own, for the module's list; each row keeps its entry's
        // link and body.
        auto *news = qobject_cast<MessageGroup *>(list.getGroupByName(QStringLiteral("News")));
        QVERIFY(news);
        // Each module builds its own header class, and the header takes the list's name.
        QCOMPARE(QString::fromLatin1(news->metaObject()->className()),
                 module == QLatin1String("rss") ? QStringLiteral("FeedMessageGroup") : QStringLiteral("BlogMessageGroup"));
        QCOMPARE(news->getListName(), listId(module));
        QStringList expected;
        for (int n = 12; n >= 3; --n)
            expected << QStringLiteral("http://127.0.0.1/e%1 | body %1").arg(n);
        QCOMPARE(module == QLatin1String("rss") ? entries<RssItem>(list, news) : entries<BlogItem>(list, news),
                 expected);
        // A second fill adds a second set under the same header; a header-only fill adds nothing.
        bar->filterList(&list, feed);
        bar->filterList(&list, empty);
        // The same header is reused, so a second fill of News doubles its rows to 20 rather than
        // adding a header.
        QCOMPARE(shown(list).mid(2, 2), QStringList({"News http://x.pl/", "  20 entries"}));
        // Six lines still: the empty account's second fill adds no second header.
        QCOMPARE(shown(list).size(), 6);
    }

    void anEntryWithoutItsAccountIsLeftOut_data() { modules(); }

    void anEntryWithoutItsAccountIsLeftOut()
    {
        QFETCH(QString, module);
        const QString url = QStringLiteral("http://gone.pl/");
        // Two entries stored for an account that the reset then drops, so the entries no longer
        // have their account.
        store(module, account(module, url, QStringLiteral("Gone")), 2);
        fixtures.reset();
        const auto temporary = account(module, url, QStringLiteral("Temporary"), true);
        auto bar = controller(module);
        // The temporary account shares the gone one's address and is handed straight to the
        // controller.
        bar->insertAccount(temporary, true);
        EmbeddedTreeView list(nullptr, listId(module));
        LogCapture log;
        bar->filterList(&list, temporary);
        // One log line naming the address for each of the two orphaned entries.
        QCOMPARE(log.matching(url).size(), 2);
        // The orphans are left out: the temporary account's header shows with no rows.
        QCOMPARE(shown(list), QStringList({"Temporary http://gone.pl/", "  0 entries"}));
    }

    void removal_data() { modules(); }

    void removal()
    {
        QFETCH(QString, module);
        const auto before = account(module, QStringLiteral("http://ra.pl/"), QStringLiteral("A"));
        const auto feed = account(module, QStringLiteral("http://rx.pl/"), QStringLiteral("X"));
        const auto after = account(module, QStringLiteral("http://rz.pl/"), QStringLiteral("Z"));
        // Same host as X but without the trailing slash, to show removal matches the address
        // exactly.
        const auto slash = account(module, QStringLiteral("http://rx.pl"), QStringLiteral("Slash"));
        // Three entries each for A, X and Z; Slash gets none.
        for (const auto &one : {before, feed, after})
            store(module, one, 3);
        auto bar = controller(module);
        EmbeddedTreeView list(nullptr, listId(module));
        for (const auto &one : {before, feed, after})
            bar->filterList(&list, one);
        QPointer<WebTreeItem> header = list.getGroupByName(QStringLiteral("X"));
        // Guarded pointers, so the test can see the rows being destroyed later.
        QList<QPointer<WebTreeItem>> entries;
        for (WebTreeItem *row : list.getAllItems()) {
            if (row->getParents().contains(header))
                entries << row;
        }
        QCOMPARE(entries.size(), 3);
        // Captures log lines from both the Slash removal and the switched-off fill that follow.
        LogCapture log;
        bar->filterDeletePluginFromList(&list, slash);
        // Removing Slash leaves all three headers, since its address differs from X's.
        QCOMPARE(shown(list).size(), 6);
        feed->setEnabled(false);
        // Filling with a switched-off account takes its header and rows out of the list.
        bar->filterList(&list, feed);
        QCOMPARE(shown(list), QStringList({"A http://ra.pl/", "  3 entries", "Z http://rz.pl/", "  3 entries"}));
        // Taken out but not yet destroyed: destruction waits for deferred deletes.
        QVERIFY(header);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!header);
        for (const QPointer<WebTreeItem> &entry : qAsConst(entries))
            QVERIFY(!entry);
        const bool blog = module == QLatin1String("blog");
        const QString source = blog ? QStringLiteral("PluginsControllers/blogpluginscontroller.cpp")
                                    : QStringLiteral("PluginsControllers/feedpluginscontroller.cpp");
        const QStringList lines = log.matching(source);
        // The blog controller logs twice as many lines from its source as the feed controller for
        // the same steps.
        QCOMPARE(lines.size(), blog ? 4 : 2);
        QVERIFY(lines.first().endsWith(blog ? QStringLiteral("filter delete")
                                            : QStringLiteral("FeedPluginsController::filterDeletePluginFromList")));
        if (blog)
            QVERIFY(lines.at(1).endsWith(QStringLiteral("filter delete after cast")));
    }
};

HOLLET_TEST_MAIN(TestFeedPluginsController)
#include "tst_feedpluginscontroller.moc"
