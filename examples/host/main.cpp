// The smallest main program: opens the "demo" profile and starts the services in the order
// the application does (settings, hub, sounds and idle timer, database, plugin loader with
// scheduler and contact controller, accounts, contacts, presence, the profile's skin), lets
// the scheduler check the accounts for a while, prints what the hub relays, shows the loaded
// contacts and new community events in off-screen lists and the accounts' network icons
// on an off-screen chat filter, draws the modules' filter bars, runs a community
// download-now, and shuts down in the reverse order.

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QPointer>
#include <QSharedPointer>
#include <QTextStream>
#include <QTimer>
#include <QWebFrame>
#include <QWebView>
#include <QtCrypto>

#include <memory>

#include <baseutils.h>
#include <exception.h>
#include <logline.h>

#include "AccountState/accountstatecontroller.h"
#include "CommonGui/webpage.h"
#include "Community/cevent.h"
#include "ContactList/contactscontroller.h"
#include "ContactList/contactsloader.h"
#include "ContactList/group.h"
#include "ContactList/metacontact.h"
#include "ContactList/roomcontactitem.h"
#include "Plugin/accountsloader.h"
#include "Plugin/communityplugin.h"
#include "Plugin/pluginerror.h"
#include "Plugin/pluginloader.h"
#include "PluginsControllers/allpluginscontroller.h"
#include "TreeView/communityembeddedtreeview.h"
#include "TreeView/communityitem.h"
#include "TreeView/contactsgrouptreeitem.h"
#include "TreeView/displayfilter.h"
#include "TreeView/embeddedtreeview.h"
#include "TreeView/metacontacttreeitem.h"
#include "TreeView/roomgrouptreeitem.h"
#include "TreeView/singlecontacttreeitem.h"
#include "aessettingsdriver.h"
#include "database.h"
#include "eventproxy.h"
#include "eventproxyfactory.h"
#include "idletimer.h"
#include "idletimerfactory.h"
#include "oldaessettingsdriver.h"
#include "productinfo.h"
#include "settings.h"
#include "settingshelper.h"
#include "skinsequence.h"
#include "soundmanager.h"
#include "workerthread.h"

namespace {

const QString profile = QStringLiteral("demo");
const QStringList modules = {QStringLiteral("protocol"), QStringLiteral("community"),
                             QStringLiteral("mailbox"), QStringLiteral("feed"),
                             QStringLiteral("blog")};

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

void print(const QString &line)
{
    out() << line << Qt::endl;
}

QSharedPointer<SettingsDriver> openDriver(const QString &password)
{
    QString keyHex;
    const int result = SettingsHelper::getLocalSettingsKey(profile, password, keyHex);
    if (result == 0)
        return QSharedPointer<SettingsDriver>(new AesSettingsDriver(password, keyHex));
    if (result == 6)
        return QSharedPointer<SettingsDriver>(new OldAesSettingsDriver(password));
    LOG_WARNING() << "!!! The profile's password check failed with code" << result;
    return QSharedPointer<SettingsDriver>();
}

// A new demo profile gets one account of each fixture plugin, checked soon after start.
void addDemoAccounts(Settings &settings)
{
    if (settings.contains(QStringLiteral("plugins")))
        return;
    const auto account = [&settings](const QString &plugin, const QString &login) {
        SettingsEntry entry = settings[QStringLiteral("plugins.%1.demo").arg(plugin)];
        entry[QStringLiteral("login")] = login;
        entry[QStringLiteral("displayName")] = QString(QStringLiteral("Demo ") + plugin);
        entry[QStringLiteral("firstCheckDelay")] = 300;
        return entry;
    };
    SettingsEntry protocol = account(ProductInfo::protocolPluginName(), QStringLiteral("demo"));
    protocol[QStringLiteral("protocol")] = ProductInfo::imProtocol();
    SettingsEntry community = account(QStringLiteral("fixturecommunity"), QStringLiteral("demo"));
    community[QStringLiteral("events")] = 3;
    account(QStringLiteral("fixturemailbox"), QStringLiteral("demo@example.org"));
    account(QStringLiteral("fixturefeed"), QStringLiteral("demo"))[QStringLiteral("url")] =
        QStringLiteral("http://127.0.0.1/feed");
    account(QStringLiteral("fixtureblog"), QStringLiteral("demo"))[QStringLiteral("url")] =
        QStringLiteral("http://127.0.0.1/blog");
    settings.saveXml();
}

void printRelays(EventProxy *hub, QObject *context)
{
    QObject::connect(hub, &EventProxy::communityEventRetrieved, context,
                     [](QSharedPointer<CommunityEvent::Event> event,
                        QSharedPointer<CommunityPlugin> plugin) {
                         print(QStringLiteral("relayed communityEventRetrieved %1 %2")
                                   .arg(plugin ? plugin->getId() : QString(),
                                        event->getSender()));
                     });
    QObject::connect(hub, &EventProxy::communityEventsRetrieved, context,
                     [](QSharedPtrList<CommunityEvent::Event> events,
                        QSharedPointer<CommunityPlugin> plugin) {
                         print(QStringLiteral("relayed communityEventsRetrieved %1 %2")
                                   .arg(plugin ? plugin->getId() : QString())
                                   .arg(events.size()));
                     });
    QObject::connect(hub, &EventProxy::connectionOK, context, [](QSharedPointer<Plugin> plugin) {
        print(QStringLiteral("relayed connectionOK %1").arg(plugin ? plugin->getId() : QString()));
    });
    QObject::connect(hub, &EventProxy::connectionError, context,
                     [](QSharedPointer<Plugin> plugin, QSharedPointer<PluginError>) {
                         print(QStringLiteral("relayed connectionError %1")
                                   .arg(plugin ? plugin->getId() : QString()));
                     });
}

// The number of rows the list's page shows.
int shownRows(QWebView &page, const EmbeddedTreeView &list)
{
    return page.page()->mainFrame()
        ->evaluateJavaScript(QStringLiteral("document.querySelectorAll('#%1 li').length")
                                 .arg(list.getRootId()))
        .toInt();
}

// New community events become rows of the community list, which is sent to its page whole.
void showCommunityEvents(EventProxy *hub, QWebView &page, EmbeddedTreeView &list)
{
    const auto rebuild = [&page, &list] {
        if (list.getAllItems().isEmpty())
            return;
        list.buildTree();
        list.collapsBuildedTree();
        print(QStringLiteral("community list shows %1 rows").arg(shownRows(page, list)));
    };
    QObject::connect(&list, &EmbeddedTreeView::embedded, &list, rebuild);
    QObject::connect(hub, &EventProxy::communityEventsRetrieved, &list,
                     [&list, rebuild](QSharedPtrList<CommunityEvent::Event> events,
                                      QSharedPointer<CommunityPlugin> plugin) {
                         for (const QSharedPointer<CommunityEvent::Event> &event : events)
                             list.appendItem(event->makeCommunityItem(plugin ? plugin->getId() : QString()),
                                             static_cast<WebTreeItem *>(nullptr));
                         rebuild();
                     });
}

// The loaded contact list in its own page: a header per user group above its meta
// contacts, and the chat rooms under a header of their own. The rows hold the contacts'
// accounts, so the list goes before the accounts do.
struct ContactListPage
{
    ContactListPage()
    {
        ContactsController *contacts = ContactsController::getInstance();
        for (const QSharedPointer<Group> &group : contacts->getGroups()) {
            auto *header = new ContactsGroupTreeItem(group, group->getName(), list.getRootId());
            list.appendItem(header, static_cast<WebTreeItem *>(nullptr));
            for (const QWeakPointer<Contact> &member : group->getChildren()) {
                if (const auto meta = member.toStrongRef().dynamicCast<MetaContact>())
                    list.appendItem(new MetaContactTreeItem(meta), header);
            }
        }
        const QList<QSharedPointer<RoomContactItem>> rooms = contacts->getRooms();
        if (!rooms.isEmpty()) {
            auto *header = new RoomGroupTreeItem(QStringLiteral("Kanały"), list.getRootId());
            list.appendItem(header, static_cast<WebTreeItem *>(nullptr));
            for (const QSharedPointer<RoomContactItem> &room : rooms)
                list.appendItem(new SingleContactTreeItem(room), header);
        }
        QObject::connect(&list, &EmbeddedTreeView::embedded, &list, [this] {
            list.buildTree();
            print(QStringLiteral("contact list shows %1 rows").arg(shownRows(page, list)));
        });
        page.load(QUrl::fromLocalFile(BaseUtils::getDataDir() + QStringLiteral("/treeview.html")));
    }

    QWebView page;
    EmbeddedTreeView list{&page, QStringLiteral("chatlist")};
};


// The main program's chat filter: a "filter" object per module and the 49 places of the
// network icon bar, each an icon, an overlay and a link.
QString chatFilterPage()
{
    return QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset='utf-8'><script>"
        "function filter(name) { this.name = name; }"
        "filter.prototype.create = function (item) {};"
        "filter.prototype.remove = function (item) {};"
        "filter.prototype.setItem = function (item, target) {"
        "  document.getElementById('account_' + this.name + '_' + item + '_href').href = target; };"
        "function showStatusMenu() {}"
        "</script></head><body><div id='chat-filter'><script>"
        "for (var n = 1; n <= 49; ++n) document.write('<a id=\"account_chat_' + n + '_href\">"
        "<img id=\"account_chat_' + n + '_filter\" style=\"display:none\">"
        "<img id=\"account_chat_' + n + '_filter_overlay\" style=\"display:none\"></a>');"
        "</script></div></body></html>");
}

// Each time the chat filter page is loaded, the bar is filled anew with every visible
// instant-messaging account and their states.
void showNetworkIcons(QWebView &page)
{
    DisplayFilter *icons = DisplayFilter::getInstance();
    QObject::connect(&page, &QWebView::loadFinished, &page, [&page, icons] {
        icons->unsetInited();
        icons->resetNetworkSet();
        icons->initNetworkIcons(&page);
        icons->initNetworkIcons();
        icons->refreshNetworkIcons();
        const int shown = page.page()->mainFrame()
                              ->evaluateJavaScript(QStringLiteral(
                                  "Array.prototype.filter.call(document.getElementsByTagName('img'),"
                                  " function (icon) { return /_filter$/.test(icon.id)"
                                  " && icon.style.display == 'block'; }).length"))
                              .toInt();
        print(QStringLiteral("network icon bar shows %1 icons").arg(shown));
    });
}

// The main window's filter bars as the host shows them: one filter object per module that
// prints what it is asked to do, and an icon and an overlay for the first places.
const char *const filterBarsPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><script type="text/javascript">
var calls = 0;
function filter(module) { this.module = module; }
filter.prototype.create = function (place) { ++calls; };
filter.prototype.setItem = function (place, link) { ++calls; };
filter.prototype.remove = function (place) { ++calls; };
filter.prototype.dispose = function () { ++calls; };
</script></head><body>
<script type="text/javascript">
var modules = ["community", "mail", "rss", "blog"];
for (var m = 0; m < modules.length; ++m)
    for (var p = 0; p < 4; ++p) {
        var id = "account_" + modules[m] + "_" + p + "_filter";
        document.write("<img id='" + id + "'/><img id='" + id + "_overlay'/>");
    }
</script></body></html>)";

// The hub over the four modules: their bars on the filter page, their lists, and the relayed
// start and end of a community download-now.
void startModuleControllers(QWebView &filterPage, EmbeddedTreeView &communityList,
                            EmbeddedTreeView &mailList, EmbeddedTreeView &feedList,
                            EmbeddedTreeView &blogList)
{
    AllPluginsController *controllers = AllPluginsController::getInstance();
    QObject::connect(controllers, &AllPluginsController::downloadNowStarted, controllers,
                     [](QString module) { print(QStringLiteral("relayed downloadNowStarted %1").arg(module)); });
    QObject::connect(controllers, &AllPluginsController::downloadNowFinished, controllers,
                     [](QString module) { print(QStringLiteral("relayed downloadNowFinished %1").arg(module)); });
    controllers->setCommunityList(&communityList);
    controllers->setMailList(&mailList);
    controllers->setFeedList(&feedList);
    controllers->setBlogList(&blogList);
    controllers->setWebView(&filterPage);
    QObject::connect(&filterPage, &QWebView::loadFinished, controllers, [controllers, &filterPage] {
        controllers->initAllControllers();
        print(QStringLiteral("filter bars drawn with %1 calls")
                  .arg(filterPage.page()->mainFrame()->evaluateJavaScript(QStringLiteral("calls")).toInt()));
        controllers->onDownloadCommunity();
    });
    filterPage.setHtml(QString::fromUtf8(filterBarsPage));
}

} // namespace

int main(int argc, char *argv[])
{
    QCA::Initializer qcaInit;
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("hollet-host"));
    LOG_DEBUG() << "Application and QCA initialised";

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption profilesOption(
        QStringLiteral("profiles"), QStringLiteral("Directory that holds the profiles."),
        QStringLiteral("dir"), QDir::tempPath() + QStringLiteral("/hollet-host/profiles"));
    const QCommandLineOption passwordOption(QStringLiteral("password"),
                                            QStringLiteral("The demo profile's password."),
                                            QStringLiteral("password"), QStringLiteral("demo123"));
    const QCommandLineOption runOption(QStringLiteral("run"),
                                       QStringLiteral("Milliseconds the scheduler runs at the least."),
                                       QStringLiteral("ms"), QStringLiteral("3000"));
    parser.addOption(profilesOption);
    parser.addOption(passwordOption);
    const QCommandLineOption skinOption(QStringLiteral("skin"),
                                        QStringLiteral("Chooses the profile's skin, as the skin chooser does."),
                                        QStringLiteral("name"));
    parser.addOption(runOption);
    parser.addOption(skinOption);
    parser.process(app);

    BaseUtils::setProfilesDir(parser.value(profilesOption));
    LOG_DEBUG() << "Profiles directory:" << BaseUtils::getProfilesDir();

    const QSharedPointer<SettingsDriver> driver = openDriver(parser.value(passwordOption));
    if (!driver)
        return 1;
    try {
        Settings::createInstance(driver, profile);
    } catch (Exception *e) {
        LOG_WARNING() << "!!! Cannot open the profile:" << e->getMessage();
        delete e;
        return 1;
    }
    try {
        BaseSettings::createGlobalInstance();
    } catch (Exception *e) {
        LOG_WARNING() << "!!! Cannot open the settings shared by all profiles:" << e->getMessage();
        delete e;
    }
    Settings *settings = Settings::getInstance();
    LOG_DEBUG() << "Settings opened: profile" << settings->getProfile() << "format"
                << settings->attribute(QStringLiteral("version")) << "offline"
                << settings->isOffline();
    addDemoAccounts(*settings);

    EventProxy *hub = EventProxyFactory::getInstance();
    printRelays(hub, &app);
    print(QStringLiteral("started hub"));

    SoundManager sounds;
    QObject::connect(&sounds, &SoundManager::played,
                     [](const QString &file) { print(QStringLiteral("sound %1").arg(file)); });
    QObject::connect(IdleTimerFactory::getInstance(), &IdleTimer::timeout,
                     [] { print(QStringLiteral("user idle")); });
    print(QStringLiteral("started sounds and idle timer"));

    QWebView communityPage;
    CommunityEmbeddedTreeView communityList(&communityPage, QStringLiteral("communitylist"));
    showCommunityEvents(hub, communityPage, communityList);
    communityPage.load(QUrl::fromLocalFile(BaseUtils::getDataDir() + QStringLiteral("/treeview.html")));

    try {
        Database::createInstance(false);
    } catch (Exception *e) {
        LOG_WARNING() << "!!! Cannot open the database:" << e->getMessage();
        delete e;
        delete settings;
        return 1;
    }
    print(QStringLiteral("started database"));

    // Nobody sits in front of the host: a failed account is logged, not shown in a box.
    PluginLoader::setWarningPresenter(
        [](const QString &text) { print(QStringLiteral("warning %1").arg(text)); });
    PluginLoader *loader = PluginLoader::getInstance();
    print(QStringLiteral("started plugin loader with %1 plugins")
              .arg(loader->getPluginsInfo().size()));
    for (const QString &module : modules)
        loader->enableModule(module);
    QList<QPointer<Plugin>> accounts;
    for (const QSharedPointer<Plugin> &account : AccountsLoader::getInstance()->getAllAccounts())
        accounts.append(account.data());
    print(QStringLiteral("loaded %1 accounts").arg(accounts.size()));

    // The filter bars and the module lists, once the accounts are loaded.
    QWebView filterPage;
    EmbeddedTreeView mailList(nullptr, QStringLiteral("maillist"));
    EmbeddedTreeView feedList(nullptr, QStringLiteral("rsslist"));
    EmbeddedTreeView blogList(nullptr, QStringLiteral("bloglist"));
    startModuleControllers(filterPage, communityList, mailList, feedList, blogList);

    ContactsLoader::getInstance()->load();
    print(QStringLiteral("loaded contacts"));

    // Queues each instant-messaging account's start state for the worker thread.
    AccountStateController::getInstance();
    print(QStringLiteral("started presence"));

    if (parser.isSet(skinOption))
        (*settings)[QStringLiteral("userconfig.window.skin")] = parser.value(skinOption);
    QString page;
    const QString skin = SkinSequence::load(
        (*settings)[QStringLiteral("userconfig.window.skin")]->toString(),
        (*settings)[QStringLiteral("userconfig.window.lang")]->toString(), &page);
    print(QStringLiteral("loaded skin %1 with a page of %2 characters").arg(skin).arg(page.size()));
    // The contact rows draw their status images from the skin.
    auto contactList = std::make_unique<ContactListPage>();

    QWebView chatPage;
    chatPage.setPage(new WebPage(&chatPage));
    showNetworkIcons(chatPage);
    chatPage.setHtml(chatFilterPage());

    // The run lasts its time and, on a slow machine, until the community download-now that the
    // filter bars started has ended (a minute more at the most).
    const int runTime = parser.value(runOption).toInt();
    bool downloadEnded = false;
    bool timeUp = false;
    QObject::connect(AllPluginsController::getInstance(), &AllPluginsController::downloadNowFinished, &app,
                     [&downloadEnded, &timeUp] {
                         downloadEnded = true;
                         if (timeUp)
                             QCoreApplication::quit();
                     });
    QTimer::singleShot(runTime, &app, [&downloadEnded, &timeUp] {
        timeUp = true;
        if (downloadEnded)
            QCoreApplication::quit();
    });
    QTimer::singleShot(runTime + 60000, &app, &QCoreApplication::quit);
    app.exec();

    print(QStringLiteral("shutting down"));
    contactList.reset();
    WorkerThread::deleteInstance();
    PluginLoader::deleteInstance();
    ContactsLoader::deleteInstance();
    ContactsController::deleteInstance();
    Database::deleteInstance();
    // Signals queued by the last checks still hold accounts; then their deferred deletions
    // run (once the application object goes, no event loop would destroy them).
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int alive = 0;
    for (const QPointer<Plugin> &account : accounts)
        alive += account ? 1 : 0;
    print(QStringLiteral("accounts alive after shut-down: %1").arg(alive));
    delete settings;
    BaseSettings::deleteGlobalInstance();
    print(QStringLiteral("done"));
    return 0;
}
