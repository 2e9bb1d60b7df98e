// Prints what the module controllers cost, each against a floor measured in the same run:
// (1) initAllControllers() with 500 feed, 50 mail and 20 community accounts against the
// same scripts evaluated bare in the same page; (2) switching off a community account that
// owns 3,000 of 60,000 rows in 400 groups (without the page rebuild) against one walk over a
// copy of the view's rows; (3) switching on a feed of 10 entries in a 3,000-row feed list
// against one buildTree() of that list. Figures are the quickest of several runs.

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWebFrame>
#include <QWebView>
#include <QtCrypto>

#include <baseutils.h>

#include "Community/cmessageevent.h"
#include "Plugin/accountsloader.h"
#include "Plugin/communityplugin.h"
#include "Plugin/feedplugin.h"
#include "Plugin/pluginloader.h"
#include "PluginsControllers/allpluginscontroller.h"
#include "PluginsControllers/blogpluginscontroller.h"
#include "PluginsControllers/communitypluginscontroller.h"
#include "PluginsControllers/feedpluginscontroller.h"
#include "PluginsControllers/mailboxpluginscontroller.h"
#include "TreeView/communityitem.h"
#include "TreeView/embeddedtreeview.h"
#include "TreeView/communitygrouptreeitem.h"
#include "TreeView/rssitem.h"
#include "aessettingsdriver.h"
#include "database.h"
#include "eventproxyfactory.h"
#include "settings.h"

namespace {

constexpr int feedCount = 500;
constexpr int mailCount = 50;
constexpr int communityCount = 20;
constexpr int repeats = 5;

// Keeps the scripts a controller would run instead of running them.
template <class Controller>
class Collecting : public Controller
{
public:
    QStringList scripts;

protected:
    void evaluate(const QString &script) override { scripts << script; }
};

// Runs preInit(), initFilters(module) and initIcons(), in that order, on a collector bound to the
// view, and returns every script they produced.
template <class Controller>
QStringList scriptsOf(QWebView &view, const QString &module)
{
    Collecting<Controller> collecting;
    collecting.setWebPage(&view);
    collecting.preInit();
    collecting.initFilters(module);
    collecting.initIcons();
    return collecting.scripts;
}

double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The ratio is took over floor: 3.00 ms against 2.00 ms prints 1.50.
void report(QTextStream &out, const QString &what, double took, const QString &floorName,
            double floor, double goal)
{
    out << what << ": " << QString::number(took, 'f', 2) << " ms; " << floorName << ": "
        << QString::number(floor, 'f', 2) << " ms; ratio " << QString::number(took / floor, 'f', 2)
        << " (goal " << goal << ")\n";
}

bool waitFor(QWebView &view, const QString &file)
{
    // The spy exists before load() starts, so a quick loadFinished is not missed. wait() returns
    // false on timeout even when the signal came earlier, so the spy's contents are checked too.
    QSignalSpy loaded(&view, &QWebView::loadFinished);
    view.load(QUrl::fromLocalFile(file));
    return loaded.wait(30000) || !loaded.isEmpty();
}

QSharedPointer<CommunityEvent::MessageEvent> message(const QString &source, int number)
{
    // Each message's event and download times are offset by `number` seconds from fixed bases, so
    // no two messages share a time.
    QSharedPointer<CommunityEvent::MessageEvent> event(new CommunityEvent::MessageEvent(
        source, static_cast<CommunityEvent::Event::NotificationType>(1)));
    event->setSender(QStringLiteral("sender%1").arg(number));
    event->setContent(QStringLiteral("text %1").arg(number));
    event->setEventTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(number));
    event->setDownloadTime(QDateTime(QDate(2026, 1, 2), QTime(0, 0), Qt::UTC).addSecs(number));
    return event;
}

// (2): 60,000 community rows in 400 groups, every 20th of the account.
double switchOffCommunity(const QSharedPointer<CommunityPlugin> &account, double &floor)
{
    // A list with no web view, so only the tree itself is built and filtered.
    EmbeddedTreeView list(nullptr, QStringLiteral("communitylist"));
    QList<CommunityGroupTreeItem *> groups;
    for (int g = 0; g < 400; ++g) {
        groups << new CommunityGroupTreeItem(QStringLiteral("group%1").arg(g), QStringLiteral("communitylist"));
        list.appendItem(groups.last(), static_cast<WebTreeItem *>(nullptr));
    }
    const QString id = account->getId();
    for (int n = 0; n < 60000; ++n) {
        // Every 20th row belongs to the account: 60,000 / 20 = 3,000. The rest come from seven
        // other sources. Since 20 divides 400, the account's rows land only in groups 0, 20, …,
        // 380. Those 20 groups hold 150 account rows each and nothing else.
        const QString source = n % 20 == 0 ? id : QStringLiteral("portal::other%1").arg(n % 7);
        list.appendItem(new CommunityItem(*message(source, n), QString()), groups.at(n % 400));
    }
    QElapsedTimer timer;
    timer.start();
    int found = 0;
    // The floor copies the view's rows and checks each one's source. The copy includes the 400
    // group items, for which qobject_cast gives null and nothing is counted.
    const QList<WebTreeItem *> rows = list.getAllItems();
    for (WebTreeItem *row : rows) {
        const auto *community = qobject_cast<CommunityItem *>(row);
        found += community && community->getSourceId() == id ? 1 : 0;
    }
    floor = msSince(timer);
    // Stops the run if the list does not hold exactly the 3,000 account rows built above.
    if (found != 3000)
        qFatal("expected 3000 rows of the account, found %d", found);
    // filterList runs with the account disabled. The account is enabled again afterwards, so the
    // next run finds it as before.
    account->setEnabled(false);
    timer.restart();
    CommunityPluginsController::getInstance()->filterList(&list, account);
    const double took = msSince(timer);
    account->setEnabled(true);
    // The account's rows and the 20 groups that held nothing else are gone.
    if (list.getAllItems().size() != 60400 - 3000 - 20)
        qFatal("expected 57380 rows left, found %d", int(list.getAllItems().size()));
    // Deletions deferred during the filter run now, before the list goes out of scope, so they do
    // not pile up across runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return took;
}

} // namespace

int main(int argc, char *argv[])
{
    QCA::Initializer qcaInit;
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    BaseUtils::setProfilesDir(dir.path());
    // Every log message is discarded.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    Settings *settings = Settings::createInstance(
        QSharedPointer<SettingsDriver>(new AesSettingsDriver(QString(), QString())),
        QStringLiteral("bench"));
    const auto account = [settings](const QString &plugin, const QString &key) {
        // Each account is a settings entry under plugins.<plugin>.<key>, with firstCheckDelay set
        // on every one.
        SettingsEntry entry = (*settings)[QStringLiteral("plugins.%1.%2").arg(plugin, key)];
        entry[QStringLiteral("firstCheckDelay")] = 3600000;
        return entry;
    };
    for (int i = 0; i < feedCount; ++i) {
        SettingsEntry entry = account(QStringLiteral("fixturefeed"), QStringLiteral("f%1").arg(i));
        entry[QStringLiteral("url")] = QStringLiteral("http://127.0.0.1/feed/%1").arg(i);
        entry[QStringLiteral("displayName")] = QStringLiteral("Feed %1").arg(i);
    }
    for (int i = 0; i < mailCount; ++i)
        account(QStringLiteral("fixturemailbox"), QStringLiteral("m%1").arg(i))[QStringLiteral("login")] =
            QStringLiteral("box%1@example.org").arg(i);
    for (int i = 0; i < communityCount; ++i)
        account(QStringLiteral("fixturecommunity"), QStringLiteral("c%1").arg(i))[QStringLiteral("login")] =
            QStringLiteral("c%1").arg(i);

    // The event proxy, database and warning presenter are set up before the plugin loader exists
    // and its modules are enabled.
    EventProxyFactory::getInstance();
    Database::createInstance(true);
    PluginLoader::setWarningPresenter([](const QString &) {});
    PluginLoader *loader = PluginLoader::getInstance();
    for (const char *module : {"community", "mailbox", "feed"})
        loader->enableModule(QString::fromLatin1(module));
    AccountsLoader *registry = AccountsLoader::getInstance();
    // The counts show how many accounts the registry picked up from the settings written above.
    out << registry->getFeedAccounts().size() << " feed, " << registry->getMailboxAccounts().size()
        << " mail and " << registry->getCommunityAccounts().size() << " community accounts\n";

    // (1) The filter bars.
    QWebView view;
    if (!waitFor(view, QStringLiteral(FILTER_PAGE)))
        qFatal("the filter page did not load");
    // Pads each of the four bars with two img elements, a filter and its overlay, for every p from
    // 6 to 498: 986 elements per bar.
    view.page()->mainFrame()->evaluateJavaScript(QStringLiteral(
        "(function () { var m = ['community', 'mail', 'rss', 'blog'];"
        " for (var i = 0; i < m.length; ++i) { var bar = document.getElementById(m[i] + '_bar');"
        "  for (var p = 6; p < 499; ++p) { var id = 'account_' + m[i] + '_' + p + '_filter';"
        "   var a = document.createElement('img'); a.id = id; bar.appendChild(a);"
        "   var b = document.createElement('img'); b.id = id + '_overlay'; bar.appendChild(b); } } })()"));
    // All four controllers' scripts are collected on the same view. The module names mail and rss
    // match the bar ids used above.
    QStringList scripts = scriptsOf<CommunityPluginsController>(view, QStringLiteral("community"));
    scripts << scriptsOf<MailboxPluginsController>(view, QStringLiteral("mail"));
    scripts << scriptsOf<FeedPluginsController>(view, QStringLiteral("rss"));
    scripts << scriptsOf<BlogPluginsController>(view, QStringLiteral("blog"));
    AllPluginsController *controllers = AllPluginsController::getInstance();
    controllers->setWebView(&view);
    double bare = -1;
    double drawn = -1;
    QElapsedTimer timer;
    // In each run the bare scripts are timed first, then initAllControllers() after
    // resetInitialized(). The minimum of the five runs is kept for each figure.
    for (int run = 0; run < repeats; ++run) {
        timer.start();
        for (const QString &script : qAsConst(scripts))
            view.page()->mainFrame()->evaluateJavaScript(script);
        const double floor = msSince(timer);
        // The first run sets the figure; later runs keep the smaller value.
        bare = bare < 0 ? floor : qMin(bare, floor);
        controllers->resetInitialized();
        timer.restart();
        controllers->initAllControllers();
        const double took = msSince(timer);
        drawn = drawn < 0 ? took : qMin(drawn, took);
    }
    out << scripts.size() << " scripts\n";
    report(out, "initAllControllers()", drawn, "the same scripts bare", bare, 1.5);

    // (2) A community account switched off.
    const QSharedPointer<CommunityPlugin> community = registry->getCommunityAccounts().first();
    double walk = -1;
    double removal = -1;
    // Each of the three runs builds a fresh list, and the quickest walk and removal are kept.
    for (int run = 0; run < 3; ++run) {
        double floor = 0;
        const double took = switchOffCommunity(community, floor);
        walk = walk < 0 ? floor : qMin(walk, floor);
        removal = removal < 0 ? took : qMin(removal, took);
    }
    report(out, "switching off a community account of 3,000 in 60,000 rows", removal,
           "one walk over the rows", walk, 10);

    // (3) A feed switched on in a 3,000-row feed list.
    QWebView feedPage;
    EmbeddedTreeView feedList(&feedPage, QStringLiteral("rsslist"));
    // The spy is attached before the page loads, so an early embedded signal still counts.
    QSignalSpy embedded(&feedList, &EmbeddedTreeView::embedded);
    feedPage.load(QUrl::fromLocalFile(BaseUtils::getDataDir() + QStringLiteral("/treeview.html")));
    if (!embedded.wait(30000) && embedded.isEmpty())
        qFatal("the feed list page did not load");
    const QSharedPtrList<FeedPlugin> feeds = registry->getFeedAccounts();
    // Ten entries for each of feeds 0 to 300, a minute apart between feeds. Feed 0's entries go
    // only into the database.
    for (int i = 0; i <= 300; ++i) {
        for (int n = 0; n < 10; ++n) {
            FeedEvent::FeedEvent entry(feeds.at(i).toWeakRef(),
                                       QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC).addSecs(i * 60 + n),
                                       QString(), QStringLiteral("entry %1").arg(n),
                                       QStringLiteral("http://127.0.0.1/%1/%2").arg(i).arg(n),
                                       QStringLiteral("body"));
            Database::getInstance()->insertFeed(entry);
        }
    }
    FeedPluginsController *feedController = FeedPluginsController::getInstance();
    // Only feeds 1 to 300 go into the list, 3,000 rows. Feed 0 is left out, so switching it on
    // adds its 10 entries to a list of 3,000 rows.
    for (int i = 1; i <= 300; ++i) {
        for (const FeedEvent::FeedEvent &entry :
             Database::getInstance()->getLastFeeds(feeds.at(i)->getUrl(), 10))
            feedController->addToRssList(&feedList, feeds.at(i)->getDisplayName(), new RssItem(entry),
                                         feeds.at(i));
    }
    double build = -1;
    double fill = -1;
    for (int run = 0; run < repeats; ++run) {
        // Each run disables feed 0 and filters to take its rows out, then flushes deletions. It
        // times one buildTree() as the floor, then enables the feed and times the filterList that
        // puts its rows back.
        feeds.first()->setEnabled(false);
        feedController->filterList(&feedList, feeds.first());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        timer.restart();
        feedList.buildTree();
        const double floor = msSince(timer);
        feeds.first()->setEnabled(true);
        timer.restart();
        feedController->filterList(&feedList, feeds.first());
        const double took = msSince(timer);
        build = build < 0 ? floor : qMin(build, floor);
        fill = fill < 0 ? took : qMin(fill, took);
    }
    out << feedList.getAllItems().size() << " rows in the feed list\n";
    report(out, "switching on a feed of 10 entries", fill, "one buildTree() of the list", build, 1.5);

    // Plugins go before the database, then deferred deletions run, and the settings go last.
    PluginLoader::deleteInstance();
    Database::deleteInstance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete settings;
    return 0;
}
