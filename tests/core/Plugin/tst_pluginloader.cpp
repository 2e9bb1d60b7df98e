// The plugin loader over the real plugins/ folder beside the test: discovery, the listing
// order, enabling and disabling modules, unloading accounts and retiring plugins, and the
// shut-down in the application's order.

#include <QtTest>

#include "Command/command.h"
#include "Command/commandfactory.h"
#include "Plugin/accountsloader.h"
#include "Plugin/communityplugin.h"
#include "Plugin/feedplugin.h"
#include "Plugin/mailboxplugin.h"
#include "Plugin/plugininfo.h"
#include "Plugin/pluginloader.h"
#include "Plugin/pluginunloadcommand.h"
#include "Plugin/protocolplugin.h"
#include "aessettingsdriver.h"
#include "database.h"
#include "logcapture.h"
#include "productinfo.h"
#include "scratchprofile.h"
#include "settings.h"
#include "testmain.h"
#include "workerthread.h"

namespace {

// plugins/ beside the test executable holds the fixture libraries that the loader discovers.
QString pluginsDir()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins");
}

// Builds the path the loader logs for a library placed directly in plugins/: 'fixturepair' gives
// '<dir>/plugins/libfixturepair.so'.
QString library(const QString &name)
{
    return pluginsDir() + QStringLiteral("/lib") + name + QStringLiteral(".so");
}

// The ids are sorted so that comparisons do not depend on the order in which AccountsLoader keeps
// its accounts.
QStringList communityIds()
{
    QStringList ids;
    for (const QSharedPointer<CommunityPlugin> &account :
         AccountsLoader::getInstance()->getCommunityAccounts())
        ids << account->getId();
    ids.sort();
    return ids;
}

QStringList feedUrls()
{
    QStringList urls;
    for (const QSharedPointer<FeedPlugin> &account : AccountsLoader::getInstance()->getFeedAccounts())
        urls << account->getUrl();
    urls.sort();
    return urls;
}

// cleanup polls this until it reaches zero, because accounts may be released after deleteInstance
// returns.
int accountCount()
{
    return AccountsLoader::getInstance()->getAllAccounts().size();
}

} // namespace

// All slots share one profile and one Settings instance filled in initTestCase. init makes sure a
// loader exists, and cleanup deletes it and waits until no account is left, so each slot starts
// with a fresh loader and no loaded account.
class TestPluginLoader : public QObject
{
    Q_OBJECT

private:
    // A single scratch profile serves all slots, so the records written in initTestCase persist
    // across them.
    ScratchProfile scratch;
    // Made once the test library has installed its own handler.
    QScopedPointer<LogCapture> capture;
    // Holds the texts the loader passes to its warning presenter. init clears it so each slot sees
    // only its own warnings.
    QStringList warnings;

    Settings &settings() { return *Settings::getInstance(); }
    LogCapture &log() { return *capture; }

    // Each property is written under plugins.<plugin>.<key>.<property>: plugin 'kumple', key 'k1'
    // and property 'login' give 'plugins.kumple.k1.login'.
    void account(const QString &plugin, const QString &key, const QVariantMap &properties)
    {
        const QString root = QStringLiteral("plugins.%1.%2").arg(plugin, key);
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            settings()[root + QLatin1Char('.') + it.key()] = it.value();
    }

    void setAttribute(const QString &plugin, const QString &key, const QString &name,
                      const QString &value)
    {
        // The attribute is set on the account node itself, not on a child key.
        settings()[QStringLiteral("plugins.%1.%2").arg(plugin, key)].setAttribute(name, value);
    }

private slots:
    void initTestCase()
    {
        capture.reset(new LogCapture());
        QVERIFY(Settings::createInstance(
            QSharedPointer<SettingsDriver>(new AesSettingsDriver(QString(), QString())),
            QStringLiteral("loader")));
        PluginLoader::setWarningPresenter([this](const QString &text) { warnings << text; });

        // The fixture accounts are one protocol account, five community accounts (c2 to c5 carry
        // disabled or removed attributes), one kumple account, one mailbox account and three feed
        // accounts.
        account(ProductInfo::protocolPluginName(), QStringLiteral("im1"),
                {{QStringLiteral("login"), QStringLiteral("ala")},
                 {QStringLiteral("protocol"), ProductInfo::imProtocol()}});
        for (const QString &key : {QStringLiteral("c1"), QStringLiteral("c2"),
                                   QStringLiteral("c3"), QStringLiteral("c4"),
                                   QStringLiteral("c5")})
            account(QStringLiteral("fixturecommunity"), key, {{QStringLiteral("login"), key}});
        // c2 and c3 use the exact value 'true', while c4 and c5 use 'True' and '1'. The
        // enableModule rows expect c4 and c5 to load, so only the exact lowercase value keeps an
        // account out.
        setAttribute(QStringLiteral("fixturecommunity"), QStringLiteral("c2"),
                     QStringLiteral("disabled"), QStringLiteral("true"));
        setAttribute(QStringLiteral("fixturecommunity"), QStringLiteral("c3"),
                     QStringLiteral("removed"), QStringLiteral("true"));
        setAttribute(QStringLiteral("fixturecommunity"), QStringLiteral("c4"),
                     QStringLiteral("disabled"), QStringLiteral("True"));
        setAttribute(QStringLiteral("fixturecommunity"), QStringLiteral("c5"),
                     QStringLiteral("removed"), QStringLiteral("1"));
        account(QStringLiteral("kumple"), QStringLiteral("k1"), {{QStringLiteral("login"), QStringLiteral("k")}});
        account(QStringLiteral("fixturemailbox"), QStringLiteral("m1"),
                {{QStringLiteral("login"), QStringLiteral("m@example.org")}});
        for (const QString &key : {QStringLiteral("f1"), QStringLiteral("f2"), QStringLiteral("f3")})
            account(QStringLiteral("velmorafeed"), key,
                    {{QStringLiteral("url"), QString(QStringLiteral("http://127.0.0.1/") + key)}});
        // refusedAccountLeavesTheOthersLoaded expects one of the three feeds, f2, to be refused
        // with a warning while f1 and f3 load.
        settings()[QStringLiteral("plugins.velmorafeed")].setAttribute(QStringLiteral("refuseCall"),
                                                                       QStringLiteral("2"));
    }

    void init()
    {
        warnings.clear();
        log().clear();
        // getInstance makes a new loader when the previous slot's cleanup has deleted it.
        QVERIFY(PluginLoader::getInstance());
    }

    void cleanup()
    {
        // shutDownLeavesNoAccountAlive deletes the scheduler and the loader itself, so after it
        // cleanup does not delete the loader again.
        if (WorkerThread::hasInstance())
            PluginLoader::deleteInstance();
        QTRY_COMPARE(accountCount(), 0);
    }

    void discoveryLogsEachLibrary()
    {
        // Built anew, so that this test sees the discovery's own lines.
        PluginLoader::deleteInstance();
        log().clear();
        PluginLoader::getInstance();
        const QStringList lines = log().lines();
        const auto count = [&lines](const QString &text) { return lines.filter(text).size(); };
        const QString loaded = QStringLiteral("Plugin loaded ");
        // Each library is expected in the log exactly once. fixtureplugins and fixturepair load,
        // while fixturenotplugin fails with the loader's error in parentheses.
        QCOMPARE(count(loaded + library(QStringLiteral("fixtureplugins"))), 1);
        QCOMPARE(count(loaded + library(QStringLiteral("fixturepair"))), 1);
        QCOMPARE(count(QStringLiteral("Cannot load (1) ") + library(QStringLiteral("fixturenotplugin"))
                       + QStringLiteral(" (")),
                 1);
        // The copy in plugins/fixtureduplicate is reported as disabled or already loaded, yet its
        // folder is still added to the library paths.
        const QString duplicate =
            pluginsDir() + QStringLiteral("/fixtureduplicate/libfixtureduplicate.so");
        QCOMPARE(count(duplicate + QStringLiteral(" is disabled or already loaded")), 1);
        QCOMPARE(count(QStringLiteral("!!! Refusing the plugin name \"../fixtureescape\"")), 1);
        QVERIFY(QCoreApplication::libraryPaths().contains(pluginsDir()
                                                          + QStringLiteral("/fixtureduplicate")));
        // The library paths are logged once per discovery.
        QCOMPARE(lines.filter(QStringLiteral("Library paths:")).size(), 1);
    }

    void refusedPluginNames_data()
    {
        // The names the fixture library in plugins/fixtureduplicate offers.
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot dot") << QStringLiteral("..");
        QTest::newRow("up") << QStringLiteral("../fixtureescape");
        QTest::newRow("backslash up") << QStringLiteral("..\\fixtureescape");
        QTest::newRow("below") << QStringLiteral("fixture/inner");
        QTest::newRow("nul") << (QStringLiteral("fixture") + QChar(0) + QStringLiteral("nul"));
    }

    // A plugin name that cannot be a folder of its own is refused before any path is made
    // of it; nothing in or beside the profile changes.
    void refusedPluginNames()
    {
        QFETCH(QString, name);
        PluginLoader::deleteInstance();
        log().clear();
        // The profile is snapshotted before discovery; an identical snapshot afterwards shows that
        // no folder or file was made for a refused name.
        const QStringList before = scratch.snapshot();
        PluginLoader::getInstance();
        QCOMPARE(scratch.snapshot(), before);

        QString quoted;
        // QDebug quotes and escapes the name, and the expected log line quotes it the same way, so
        // '..' is matched as "..".
        QDebug(&quoted) << name;
        QCOMPARE(log().matching(QStringLiteral("!!! Refusing the plugin name ") + quoted).size(), 1);
        const QString pluginsFolder = BaseSettings::dir() + QStringLiteral("/plugins");
        // Each registered plugin's settings path must be a direct child of the profile's plugins
        // folder and carry the plugin's name, so no accepted name reaches outside that folder.
        for (PluginInfo *info : PluginLoader::getInstance()->getPluginsInfo()) {
            QVERIFY(info->getName() != name);
            QCOMPARE(QFileInfo(info->getPluginSettingsPath()).absolutePath(), pluginsFolder);
            QCOMPARE(QFileInfo(info->getPluginSettingsPath()).fileName(), info->getName());
        }
    }

    void accountWithoutACheckTaskIsNotScheduled()
    {
        // The account sets noCheckTask, so loading it must queue no check task; the log is
        // expected to warn about it twice.
        account(QStringLiteral("fixturemailbox"), QStringLiteral("nocheck"),
                {{QStringLiteral("login"), QStringLiteral("nocheck@example.org")},
                 {QStringLiteral("noCheckTask"), QStringLiteral("true")}});
        WorkerThread *scheduler = WorkerThread::getInstance();
        const int queued = scheduler->getQueuedTasks().size();
        const QSharedPointer<Plugin> plugin = PluginLoader::getInstance()->load(
            QStringLiteral("fixturemailbox"), QStringLiteral("plugins.fixturemailbox.nocheck"), false);
        QVERIFY(plugin);
        QCOMPARE(AccountsLoader::getInstance()->getMailboxAccounts().size(), 1);
        const QSharedPointer<TimeoutPlugin> checked = plugin.staticCast<TimeoutPlugin>();
        // No task exists for the account, and the queue length is unchanged.
        QVERIFY(!scheduler->taskForPlugin(checked));
        QCOMPARE(scheduler->getQueuedTasks().size(), queued);
        QCOMPARE(log().matching(QStringLiteral("!!! The account \"nocheck@example.org\" has no check "
                                               "task"))
                     .size(),
                 2);
        // Asking for a check at once finds nothing to run and schedules nothing either.
        scheduler->enqueue(checked.toWeakRef());
        QCOMPARE(scheduler->getQueuedTasks().size(), queued);
        QVERIFY(scheduler->getReadyTasks().isEmpty());
        // The false, true form also deletes the account's settings record, as
        // loadAndUnloadOneAccount checks, so the nocheck account does not reach later slots that
        // count mailboxes.
        QVERIFY(PluginLoader::getInstance()->unload(plugin, false, true));
    }

    void pluginsInfoFollowsTheLoadOrder()
    {
        const QList<PluginInfo *> infos = PluginLoader::getInstance()->getPluginsInfo();
        QStringList names;
        for (PluginInfo *info : infos)
            names << info->getName();
        // The first three names come in a fixed order: the protocol plugin, then kumple, then
        // velmorafeed. The remaining four are sorted before comparing because their order is not
        // asserted.
        QCOMPARE(names.mid(0, 3), QStringList({ProductInfo::protocolPluginName(),
                                               QStringLiteral("kumple"),
                                               QStringLiteral("velmorafeed")}));
        QStringList rest = names.mid(3);
        rest.sort();
        QCOMPARE(rest, QStringList({QStringLiteral("fixtureblog"), QStringLiteral("fixturecommunity"),
                                    QStringLiteral("fixturefeed"), QStringLiteral("fixturemailbox")}));
        // The taken name stays with the library found first, directly in plugins/.
        for (PluginInfo *info : infos) {
            if (info->getName() == QStringLiteral("fixturemailbox"))
                QCOMPARE(info->getPluginPath(), pluginsDir());
        }
        // A second call gives the same pointers in the same order.
        QCOMPARE(PluginLoader::getInstance()->getPluginsInfo(), infos);
    }

    void enableModule_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QStringList>("community");
        QTest::addColumn<int>("mailboxes");
        QTest::addColumn<int>("protocols");
        // c2 and c3 are left out because of their attributes. c1, c4 and c5 appear with the
        // portal:: prefix, alongside kumple::k.
        const QStringList portals = {QStringLiteral("kumple::k"), QStringLiteral("portal::c1"),
                                     QStringLiteral("portal::c4"), QStringLiteral("portal::c5")};
        // 'community' and 'Community' load the same four accounts, while 'COMMUNITY' loads none.
        QTest::newRow("community") << QStringLiteral("community") << portals << 0 << 0;
        QTest::newRow("Community") << QStringLiteral("Community") << portals << 0 << 0;
        QTest::newRow("COMMUNITY") << QStringLiteral("COMMUNITY") << QStringList() << 0 << 0;
        QTest::newRow("mailbox") << QStringLiteral("mailbox") << QStringList() << 1 << 0;
        QTest::newRow("protocol") << QStringLiteral("protocol") << QStringList() << 0 << 1;
    }

    void enableModule()
    {
        QFETCH(QString, module);
        QFETCH(QStringList, community);
        QFETCH(int, mailboxes);
        QFETCH(int, protocols);
        PluginLoader::getInstance()->enableModule(module);
        QCOMPARE(communityIds(), community);
        QCOMPARE(AccountsLoader::getInstance()->getMailboxAccounts().size(), mailboxes);
        QCOMPARE(AccountsLoader::getInstance()->getProtocolAccounts(true).size(), protocols);
        QVERIFY(warnings.isEmpty());
        // When community accounts load, the log notes the disabled fixturecommunity accounts in
        // two lines; when nothing loads, there is no such line.
        QCOMPARE(log().matching(QStringLiteral("Plugin disabled fixturecommunity")).size(),
                 community.isEmpty() ? 0 : 2);
    }

    void refusedAccountLeavesTheOthersLoaded()
    {
        PluginLoader::getInstance()->enableModule(QStringLiteral("feed"));
        // The refused feed produces exactly one warning through the presenter and one log line,
        // while the other two feeds still load.
        const QString text = QStringLiteral("Cannot create %1 from PluginFactory")
                                 .arg(library(QStringLiteral("fixturepair")));
        QCOMPARE(warnings, QStringList({text}));
        QCOMPARE(log().matching(text).size(), 1);
        QCOMPARE(feedUrls(), QStringList({QStringLiteral("http://127.0.0.1/f1"),
                                          QStringLiteral("http://127.0.0.1/f3")}));
    }

    void loadAndUnloadOneAccount()
    {
        PluginLoader *loader = PluginLoader::getInstance();
        // Loading fails for an unknown plugin name and for the disabled c2 account.
        QVERIFY(!loader->load(QStringLiteral("nosuchplugin"), QStringLiteral("plugins.x.y"), true));
        QVERIFY(!loader->load(QStringLiteral("fixturecommunity"),
                              QStringLiteral("plugins.fixturecommunity.c2"), true));

        account(QStringLiteral("fixturemailbox"), QStringLiteral("gone"),
                {{QStringLiteral("login"), QStringLiteral("gone@example.org")}});
        const QSharedPointer<Plugin> kept = loader->load(
            QStringLiteral("fixturemailbox"), QStringLiteral("plugins.fixturemailbox.m1"), true);
        const QSharedPointer<Plugin> dropped = loader->load(
            QStringLiteral("fixturemailbox"), QStringLiteral("plugins.fixturemailbox.gone"), true);
        QVERIFY(kept && dropped);
        QCOMPARE(AccountsLoader::getInstance()->getMailboxAccounts().size(), 2);

        // unload(kept, true, false) keeps the settings record, while unload(dropped, false, true)
        // removes it.
        QVERIFY(loader->unload(kept, true, false));
        QVERIFY(settings().contains(QStringLiteral("plugins.fixturemailbox.m1")));
        QVERIFY(loader->unload(dropped, false, true));
        QVERIFY(!settings().contains(QStringLiteral("plugins.fixturemailbox.gone")));
        QCOMPARE(AccountsLoader::getInstance()->getMailboxAccounts().size(), 0);
        // A second unload still finds the record and changes nothing.
        QVERIFY(loader->unload(kept, true, false));
        // A null plugin pointer is refused.
        QVERIFY(!loader->unload(QSharedPointer<Plugin>(), true, false));
    }

    void disableModuleKeepsSettings()
    {
        PluginLoader *loader = PluginLoader::getInstance();
        loader->enableModule(QStringLiteral("community"));
        QCOMPARE(communityIds().size(), 4);
        log().clear();
        // disableModule unloads each of the four community accounts with its own log line but
        // leaves their settings records in place.
        loader->disableModule(QStringLiteral("community"));
        QCOMPARE(communityIds(), QStringList());
        QCOMPARE(log().matching(QStringLiteral("Unloading ")).size(), 4);
        QVERIFY(settings().contains(QStringLiteral("plugins.fixturecommunity.c1")));
        // The records stay: enabling again loads the accounts anew.
        loader->enableModule(QStringLiteral("community"));
        QCOMPARE(communityIds().size(), 4);
    }

    // kumple and velmorafeed come from the same library, fixturepair. That library stays loaded
    // while either plugin is registered and is unloaded only once the second is retired.
    void retiringPluginsUnloadsTheirLibraryWithTheLast()
    {
        PluginLoader *loader = PluginLoader::getInstance();
        loader->enableModule(QStringLiteral("community"));
        loader->enableModule(QStringLiteral("feed"));
        QVERIFY(communityIds().contains(QStringLiteral("kumple::k")));

        // An unknown name gives false. A known name gives true, but the unload runs later, which
        // is why the results are polled.
        QVERIFY(!loader->unload(QStringLiteral("nosuchplugin")));
        QVERIFY(loader->unload(QStringLiteral("kumple")));
        // A second retirement of the same name before the command ran changes nothing.
        QVERIFY(loader->unload(QStringLiteral("kumple")));
        QTRY_VERIFY(!communityIds().contains(QStringLiteral("kumple::k")));
        QTRY_COMPARE(log().matching(QStringLiteral("Unloading plugin")).size(), 1);
        // Once the unload has run, kumple is no longer registered and its name is refused.
        QVERIFY(!loader->unload(QStringLiteral("kumple")));
        QVERIFY(QPluginLoader(library(QStringLiteral("fixturepair"))).isLoaded());
        QCOMPARE(feedUrls().size(), 2);

        QVERIFY(loader->unload(QStringLiteral("velmorafeed")));
        QTRY_COMPARE(feedUrls(), QStringList());
        QTRY_VERIFY(!QPluginLoader(library(QStringLiteral("fixturepair"))).isLoaded());
        // Retiring kumple removed only its own community account; c1, c4 and c5 remain.
        QCOMPARE(communityIds().size(), 3);
        for (PluginInfo *info : loader->getPluginsInfo())
            QVERIFY(info->getName() != QStringLiteral("kumple"));
    }

    // The information object leaves getPluginsInfo while this thread runs no event loop, yet it
    // stays valid. It is deleted only after QTRY_VERIFY processes events.
    void retiredInformationLivesWhileTheGuiThreadIsBusy()
    {
        PluginLoader *loader = PluginLoader::getInstance();
        QPointer<PluginInfo> info;
        for (PluginInfo *candidate : loader->getPluginsInfo()) {
            if (candidate->getName() == QStringLiteral("fixtureblog"))
                info = candidate;
        }
        QVERIFY(info);
        const int registered = loader->getPluginsInfo().size();
        QVERIFY(loader->unload(QStringLiteral("fixtureblog")));
        // Busy without an event loop, as a form walking the information objects would be.
        QElapsedTimer waited;
        waited.start();
        // Waits up to 30 seconds, in 5 ms steps, for the list to shrink without this thread
        // processing any events.
        while (loader->getPluginsInfo().size() == registered && waited.elapsed() < 30000)
            QThread::msleep(5);
        QCOMPARE(loader->getPluginsInfo().size(), registered - 1);
        QVERIFY(info);
        QCOMPARE(info->getName(), QStringLiteral("fixtureblog"));
        QTRY_VERIFY(info.isNull());
    }

    // The command holds only a plugin name and looks up the plugin's record when redo runs. A
    // clone made earlier therefore finds nothing once the first redo has removed that record.
    void unloadCommandLooksItsRecordUpWhenItRuns()
    {
        PluginUnloadCommand command(QPointer<IPluginHelper>(), QStringLiteral("kumple"));
        command.setTag(nullptr);
        command.setProperty("reason", QStringLiteral("test"));
        // The clone carries the command name, the dynamic 'reason' property and the plugin name.
        QScopedPointer<Command> copy(command.clone());
        QCOMPARE(copy->getName(), QStringLiteral("PluginUnloadCommand"));
        QCOMPARE(copy->property("reason").toString(), QStringLiteral("test"));
        QCOMPARE(static_cast<PluginUnloadCommand *>(copy.data())->getPluginName(),
                 QStringLiteral("kumple"));

        const int registered = PluginLoader::getInstance()->getPluginsInfo().size();
        command.redo();
        QCOMPARE(PluginLoader::getInstance()->getPluginsInfo().size(), registered - 1);
        // The record has gone: the copy finds nothing to do.
        log().clear();
        copy->redo();
        // The copy still logs its unload line, but the number of registered plugins stays the
        // same.
        QCOMPARE(log().matching(QStringLiteral("Unloading plugin")).size(), 1);
        QCOMPARE(PluginLoader::getInstance()->getPluginsInfo().size(), registered - 1);
    }

    // A command acts only on the loader it was made for: once that loader has gone it
    // neither makes a loader nor touches the one made after it.
    void unloadCommandOfAGoneLoaderDoesNothing()
    {
        PluginUnloadCommand command(QPointer<IPluginHelper>(), QStringLiteral("kumple"));
        QScopedPointer<Command> copy(command.clone());
        // The loader is deleted after the command was made, so redo finds nothing to act on and
        // must not create a loader.
        PluginLoader::deleteInstance();
        command.redo();
        QVERIFY(!PluginLoader::hasInstance());

        PluginLoader *next = PluginLoader::getInstance();
        const int registered = next->getPluginsInfo().size();
        log().clear();
        // The clone belongs to the first loader, so it leaves the new loader's list unchanged even
        // though kumple is registered there.
        copy->redo();
        QCOMPARE(log().matching(QStringLiteral("Unloading plugin")).size(), 1);
        QCOMPARE(next->getPluginsInfo().size(), registered);
        // Made before any loader exists, a command has no loader to act on.
        PluginLoader::deleteInstance();
        PluginUnloadCommand orphan(QPointer<IPluginHelper>(), QStringLiteral("kumple"));
        PluginLoader *third = PluginLoader::getInstance();
        orphan.redo();
        QCOMPARE(third->getPluginsInfo().size(), registered);
    }

    // The plugins read the helper's services from their threads; the loader fills in a
    // service that came late only when asked from its own thread.
    void helperFilledInTheLoadersThreadOnly()
    {
        PluginLoader *loader = PluginLoader::getInstance();
        loader->enableModule(QStringLiteral("community"));
        const QList<QSharedPointer<CommunityPlugin>> accounts = AccountsLoader::getInstance()->getCommunityAccounts();
        QVERIFY(!accounts.isEmpty());
        const QPointer<IPluginHelper> helper = accounts.first()->getHelper();
        QVERIFY(helper);
        // No database exists yet, so the helper first reports none.
        QVERIFY(!Database::hasInstance());
        QVERIFY(!helper->database());
        QVERIFY(Database::createInstance(true));
        // Calling getInstance from another thread does not fill the new database into the helper.
        QScopedPointer<QThread> other(QThread::create([] { PluginLoader::getInstance(); }));
        other->start();
        QVERIFY(other->wait(30000));
        QVERIFY(!helper->database());
        // Calling it from this thread, where the loader lives, does.
        PluginLoader::getInstance();
        QVERIFY(helper->database());
        // The helper's database pointer clears itself when the database is deleted.
        Database::deleteInstance();
        QVERIFY(!helper->database());
    }

    void prototypesGoWithTheirInformation()
    {
        // Commands of the protocol plugin can be created only while its information object exists.
        // After shut-down, and after the plugin is retired, the factory gives null.
        CommandFactory *commands = CommandFactory::getInstance();
        const QString name = QStringLiteral("StateCommand");
        const QString plugin = ProductInfo::protocolPluginName();
        QScopedPointer<Command> made(commands->createCommand(name, plugin));
        QVERIFY(made);
        // Shut-down deletes the information objects that own the prototypes.
        PluginLoader::deleteInstance();
        QVERIFY(!commands->createCommand(name, plugin));
        PluginLoader::getInstance();
        made.reset(commands->createCommand(name, plugin));
        QVERIFY(made);
        QVERIFY(PluginLoader::getInstance()->unload(plugin));
        QVERIFY(!commands->createCommand(name, plugin));
    }

    void cleanupTestCase()
    {
        // QtTest runs this after every test slot, including shutDownLeavesNoAccountAlive declared
        // below it.
        capture.reset();
    }

    // Last: it stops the scheduler for good.
    void shutDownLeavesNoAccountAlive()
    {
        PluginLoader *loader = PluginLoader::getInstance();
        for (const QString &module : {QStringLiteral("protocol"), QStringLiteral("community"),
                                      QStringLiteral("mailbox"), QStringLiteral("feed")})
            loader->enableModule(module);
        QList<QPointer<Plugin>> accounts;
        for (const QSharedPointer<Plugin> &account : AccountsLoader::getInstance()->getAllAccounts())
            accounts << account.data();
        // One protocol, four community, one mailbox and two feed accounts are expected; there are
        // only two feeds because f2 is refused.
        QCOMPARE(accounts.size(), 1 + 4 + 1 + 2);

        // The scheduler is deleted first, then the loader. Every account object must then be
        // destroyed, and this is polled because destruction may be deferred.
        WorkerThread::deleteInstance();
        PluginLoader::deleteInstance();
        QVERIFY(!WorkerThread::hasInstance());
        for (const QPointer<Plugin> &account : accounts)
            QTRY_VERIFY(account.isNull());
        // No line mentioning QObject may appear in the log during shut-down.
        QVERIFY(log().matching(QStringLiteral("QObject")).isEmpty());
    }
};

HOLLET_TEST_MAIN(TestPluginLoader)
#include "tst_pluginloader.moc"
