// Unloading an account, a module or a whole plugin while that account's check runs on the
// check thread: the run ends and frees the check thread, the account leaves the registry and
// the scheduler and is destroyed, the library stays mapped while an object made from it lives,
// and Qt reports nothing about objects or timers of another thread. An account that someone
// still holds keeps its run until the check thread aborts it. Last, the application's
// shut-down order while a check still runs.

#include <QtTest>

#include <QDomElement>
#include <QRegularExpression>

#include <atomic>

#include "Plugin/accountsloader.h"
#include "Plugin/communityplugin.h"
#include "Plugin/pluginerror.h"
#include "Plugin/pluginloader.h"
#include "aessettingsdriver.h"
#include "checktask.h"
#include "checkthread.h"
#include "logcapture.h"
#include "periodicchecktask.h"
#include "schedulerclock.h"
#include "scratchprofile.h"
#include "settings.h"
#include "testmain.h"
#include "workerthread.h"

namespace {

// The machine's clock, put forward by hand to reach the check thread's time-outs.
class ForwardClock : public SchedulerClock
{
public:
    qint64 msecsNow() const override { return SchedulerClock::msecsNow() + ahead.loadAcquire(); }
    void advance(qint64 msecs) { ahead.fetchAndAddOrdered(msecs); }

private:
    QAtomicInteger<qint64> ahead{0};
};

// Outlives the scheduler, also when a test fails before the shut-down.
ForwardClock forwardClock;

enum class Unload { Account, Module, Plugin };

QString library(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/lib") + name
        + QStringLiteral(".so");
}

// Whether the file is mapped into this process.
bool isMapped(const QString &file)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return QString::fromLocal8Bit(maps.readAll()).contains(file);
}

// Written in the thread that destroys the object: whether the file was still mapped then,
// and, last, that the destruction was seen.
struct Mapping
{
    std::atomic<bool> mapped{false};
    std::atomic<bool> seen{false};
};
using MappedFlag = QSharedPointer<Mapping>;

MappedFlag watchMapping(QObject *object, const QString &file)
{
    const MappedFlag flag(new Mapping);
    QObject::connect(object, &QObject::destroyed, [flag, file] {
        flag->mapped = isMapped(file);
        flag->seen = true;
    });
    return flag;
}

CheckThread *checkThread()
{
    return qobject_cast<CheckThread *>(WorkerThread::getInstance()->getCheckThread());
}

// The wrapper that the check thread is running for the task, or null.
QWeakPointer<CheckTask> runningWrapperOf(const QWeakPointer<CheckTask> &task)
{
    CheckThread *checker = checkThread();
    if (!checker || checker->getState() != CheckThreadRunning)
        return {};
    const QSharedPointer<PeriodicCheckTask> wrapper =
        checker->getCurrentTask().objectCast<PeriodicCheckTask>();
    if (!wrapper || wrapper->getTask() != task || !wrapper->isRunning())
        return {};
    return QSharedPointer<CheckTask>(wrapper).toWeakRef();
}

bool isScheduled(const QWeakPointer<CheckTask> &task, const QWeakPointer<CheckTask> &wrapper)
{
    WorkerThread *scheduler = WorkerThread::getInstance();
    for (const QSharedPointer<PeriodicCheckTask> &queued : scheduler->getQueuedTasks()) {
        if (queued && queued->getTask() == task)
            return true;
    }
    return scheduler->getReadyTasks().contains(wrapper);
}

// Collects what Qt itself writes at warning level or above; the project's own lines carry
// the common log prefix and are left out.
class QtWarnings
{
public:
    QtWarnings()
    {
        current = this;
        previous = qInstallMessageHandler(&QtWarnings::handle);
    }

    ~QtWarnings()
    {
        qInstallMessageHandler(previous);
        current = nullptr;
    }

    QStringList lines() const
    {
        QMutexLocker locker(&mutex);
        return collected;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        static const QRegularExpression ownLine(
            QStringLiteral("^\\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\[ "));
        QtWarnings *warnings = current;
        if (!warnings)
            return;
        if (type != QtDebugMsg && type != QtInfoMsg && !ownLine.match(text).hasMatch()) {
            QMutexLocker locker(&warnings->mutex);
            warnings->collected.append(text);
        }
        if (warnings->previous)
            warnings->previous(type, context, text);
    }

    mutable QMutex mutex;
    QStringList collected;
    QtMessageHandler previous;

    static QtWarnings *current;
};

QtWarnings *QtWarnings::current = nullptr;

} // namespace

Q_DECLARE_METATYPE(Unload)

class TestUnloadDuringCheck : public QObject
{
    Q_OBJECT

private:
    ScratchProfile scratch;
    // Made once the test library has installed its own handler; the warnings after the log.
    QScopedPointer<LogCapture> log;
    QScopedPointer<QtWarnings> qtWarnings;
    QStringList shownWarnings;

    Settings &settings() { return *Settings::getInstance(); }

    void account(const QString &plugin, const QString &key, const QVariantMap &properties)
    {
        const QString root = QStringLiteral("plugins.%1.%2").arg(plugin, key);
        settings()[root + QStringLiteral(".login")] = key;
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            settings()[root + QLatin1Char('.') + it.key()] = it.value();
    }

    void heldAccount(const QString &plugin)
    {
        account(plugin, QStringLiteral("held"),
                {{QStringLiteral("firstCheckDelay"), 0}, {QStringLiteral("holdCheck"), true}});
    }

    static QSharedPointer<CommunityPlugin> communityAccount(const QString &id)
    {
        return AccountsLoader::getInstance()->getCommunityAccountById(id);
    }

    // Loads a mailbox account that is checked at once and counts its finished checks.
    QSharedPointer<Plugin> checkedMailbox(int *finished)
    {
        account(QStringLiteral("fixturemailbox"), QStringLiteral("next"),
                {{QStringLiteral("firstCheckDelay"), 0}});
        const QSharedPointer<Plugin> mailbox = PluginLoader::getInstance()->load(
            QStringLiteral("fixturemailbox"), QStringLiteral("plugins.fixturemailbox.next"),
            false);
        if (mailbox)
            connect(static_cast<TimeoutPlugin *>(mailbox.data()), &TimeoutPlugin::checkFinished,
                    this, [finished] { ++*finished; }, Qt::QueuedConnection);
        return mailbox;
    }

private slots:
    void initTestCase()
    {
        log.reset(new LogCapture());
        qtWarnings.reset(new QtWarnings());
        QVERIFY(Settings::createInstance(
            QSharedPointer<SettingsDriver>(new AesSettingsDriver(QString(), QString())),
            QStringLiteral("unload")));
        PluginLoader::setWarningPresenter([this](const QString &text) { shownWarnings << text; });
        QVERIFY(WorkerThread::createInstance(&forwardClock));
        QVERIFY(checkThread());
    }

    void init()
    {
        log->clear();
        QVERIFY(PluginLoader::getInstance());
    }

    void cleanup()
    {
        if (WorkerThread::hasInstance())
            PluginLoader::deleteInstance();
        for (const QString &plugin : {QStringLiteral("fixturecommunity"), QStringLiteral("kumple"),
                                      QStringLiteral("fixturemailbox")})
            settings().remove(QStringLiteral("plugins.") + plugin, QDomElement(), true);
        QTRY_COMPARE(AccountsLoader::getInstance()->getAllAccounts().size(), 0);
    }

    void unloadWhileTheCheckRuns_data()
    {
        QTest::addColumn<Unload>("unload");
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<QString>("portal");
        QTest::newRow("account") << Unload::Account << QStringLiteral("fixturecommunity")
                                 << QStringLiteral("portal");
        QTest::newRow("module") << Unload::Module << QStringLiteral("fixturecommunity")
                                << QStringLiteral("portal");
        QTest::newRow("plugin and library") << Unload::Plugin << QStringLiteral("kumple")
                                            << QStringLiteral("kumple");
    }

    void unloadWhileTheCheckRuns()
    {
        QFETCH(Unload, unload);
        QFETCH(QString, plugin);
        QFETCH(QString, portal);
        PluginLoader *loader = PluginLoader::getInstance();
        heldAccount(plugin);
        // Not due for a minute: it only shows who else goes.
        account(plugin, QStringLiteral("other"), {});
        loader->enableModule(QStringLiteral("community"));
        QVERIFY(shownWarnings.isEmpty());

        const QString heldId = portal + QStringLiteral("::held");
        const QString otherId = portal + QStringLiteral("::other");
        QPointer<Plugin> heldObject;
        QPointer<Plugin> otherObject = communityAccount(otherId).data();
        QPointer<CheckTask> taskObject;
        QWeakPointer<CheckTask> task;
        {
            const QSharedPointer<CommunityPlugin> held = communityAccount(heldId);
            QVERIFY(held && otherObject);
            heldObject = held.data();
            task = held->getCheckTask().toWeakRef();
            taskObject = held->getCheckTask().data();
        }
        QTRY_VERIFY_WITH_TIMEOUT(runningWrapperOf(task), 30000);
        const QWeakPointer<CheckTask> wrapper = runningWrapperOf(task);

        const QString file = library(QStringLiteral("fixturepair"));
        const MappedFlag mappedWhileDestroyed = watchMapping(heldObject.data(), file);

        log->clear();
        switch (unload) {
        case Unload::Account:
            QVERIFY(loader->unload(communityAccount(heldId), false, false));
            QVERIFY(!settings().contains(QStringLiteral("plugins.%1.held").arg(plugin)));
            break;
        case Unload::Module:
            loader->disableModule(QStringLiteral("community"));
            QVERIFY(settings().contains(QStringLiteral("plugins.%1.held").arg(plugin)));
            break;
        case Unload::Plugin:
            QVERIFY(loader->unload(plugin));
            // Its command is queued already: a second one is not.
            QVERIFY(loader->unload(plugin));
            // The library's other plugin goes too, so the file is let go.
            QVERIFY(loader->unload(QStringLiteral("velmorafeed")));
            QTRY_COMPARE(log->matching(QStringLiteral("Unloading plugin")).size(), 2);
            QVERIFY(!loader->unload(plugin));
            QTRY_VERIFY(!QPluginLoader(file).isLoaded());
            break;
        }

        QTRY_VERIFY(!communityAccount(heldId));
        QTRY_VERIFY(heldObject.isNull());
        // The handler runs in the destroying thread after the guard has cleared.
        QTRY_VERIFY(mappedWhileDestroyed->seen);
        if (unload == Unload::Plugin)
            QVERIFY(mappedWhileDestroyed->mapped);
        // The run ended with its account: the check thread let go of it and of its wrapper.
        QTRY_VERIFY(taskObject.isNull());
        QTRY_VERIFY(wrapper.isNull());
        QVERIFY(!isScheduled(task, wrapper));
        QTRY_COMPARE(checkThread()->getState(), CheckThreadIdle);

        if (unload == Unload::Account) {
            QVERIFY(communityAccount(otherId));
            QCOMPARE(WorkerThread::getInstance()->getQueuedTasks().size(), 1);
        } else {
            QCOMPARE(WorkerThread::getInstance()->getQueuedTasks().size(), 0);
            QVERIFY(!communityAccount(otherId));
            QTRY_VERIFY(otherObject.isNull());
        }

        // The check thread takes the next check.
        int finished = 0;
        QVERIFY(checkedMailbox(&finished));
        QTRY_VERIFY_WITH_TIMEOUT(finished > 0, 30000);

        QCOMPARE(qtWarnings->lines(), QStringList());
    }

    void secondUnloadOfAnAccountOnlyDisposesItAgain()
    {
        PluginLoader *loader = PluginLoader::getInstance();
        heldAccount(QStringLiteral("fixturecommunity"));
        loader->enableModule(QStringLiteral("community"));
        QSharedPointer<Plugin> held = communityAccount(QStringLiteral("portal::held"));
        QVERIFY(held);
        const QWeakPointer<CheckTask> task =
            held.staticCast<TimeoutPlugin>()->getCheckTask().toWeakRef();
        QTRY_VERIFY_WITH_TIMEOUT(runningWrapperOf(task), 30000);

        log->clear();
        QVERIFY(loader->unload(held, true, false));
        QVERIFY(loader->unload(held, true, false));
        QCOMPARE(log->matching(QStringLiteral("TimeoutPlugin::dispose")).size(), 2);
        QVERIFY(!communityAccount(QStringLiteral("portal::held")));
        QVERIFY(settings().contains(QStringLiteral("plugins.fixturecommunity.held")));
        const QPointer<Plugin> heldObject = held.data();
        held.clear();
        QTRY_VERIFY(heldObject.isNull());
        QTRY_VERIFY(task.isNull());
        QTRY_COMPARE(checkThread()->getState(), CheckThreadIdle);
        QCOMPARE(qtWarnings->lines(), QStringList());
    }

    void heldAccountKeepsItsRunUntilTheCheckThreadAborts()
    {
        PluginLoader *loader = PluginLoader::getInstance();
        heldAccount(QStringLiteral("kumple"));
        loader->enableModule(QStringLiteral("community"));
        // Held elsewhere, as a contact item or a queued signal may hold an account.
        QSharedPointer<CommunityPlugin> keeper = communityAccount(QStringLiteral("kumple::held"));
        QVERIFY(keeper);
        const QWeakPointer<CheckTask> task = keeper->getCheckTask().toWeakRef();
        QTRY_VERIFY_WITH_TIMEOUT(runningWrapperOf(task), 30000);
        const QWeakPointer<CheckTask> wrapper = runningWrapperOf(task);

        const QString file = library(QStringLiteral("fixturepair"));
        const QPointer<Plugin> heldObject = keeper.data();
        const MappedFlag mappedWhileDestroyed = watchMapping(heldObject.data(), file);

        QVERIFY(loader->unload(QStringLiteral("kumple")));
        QVERIFY(loader->unload(QStringLiteral("velmorafeed")));
        QTRY_VERIFY(!QPluginLoader(file).isLoaded());
        QVERIFY(!communityAccount(QStringLiteral("kumple::held")));
        QVERIFY(!isScheduled(task, wrapper));
        // The run in progress goes on with its retired account and library.
        QVERIFY(runningWrapperOf(task));
        QVERIFY(isMapped(file));

        forwardClock.advance(CheckThread::abortAfter + 1000);
        QTRY_VERIFY(wrapper.isNull());
        QCOMPARE(log->matching(QStringLiteral("!!! CT: przerywam wykonanie")).size(), 1);
        QVERIFY(keeper->getError());
        QCOMPARE(keeper->getError()->getMessage(), QStringLiteral("aborted"));
        QVERIFY(task);
        QVERIFY(!task.toStrongRef()->isRunning());
        QTRY_COMPARE(checkThread()->getState(), CheckThreadIdle);

        keeper.clear();
        QTRY_VERIFY(heldObject.isNull());
        QTRY_VERIFY(mappedWhileDestroyed->seen);
        QVERIFY(mappedWhileDestroyed->mapped);
        QTRY_VERIFY(task.isNull());
        QCOMPARE(qtWarnings->lines(), QStringList());
    }

    void pluginRetiredWhileItsModuleIsEnabled()
    {
        PluginLoader *loader = PluginLoader::getInstance();
        account(QStringLiteral("velmorafeed"), QStringLiteral("refused"),
                {{QStringLiteral("url"), QStringLiteral("http://127.0.0.1/refused")}});
        settings()[QStringLiteral("plugins.velmorafeed")].setAttribute(QStringLiteral("refuseCall"),
                                                                       QStringLiteral("1"));
        account(QStringLiteral("fixturefeed"), QStringLiteral("late"),
                {{QStringLiteral("url"), QStringLiteral("http://127.0.0.1/late")}});
        // The warning box of the refused account waits for the user; meanwhile the worker
        // thread retires the plugin that the module visits next.
        bool retired = false;
        PluginLoader::setWarningPresenter([&](const QString &) {
            retired = loader->unload(QStringLiteral("fixturefeed"))
                && QTest::qWaitFor([this] {
                       return log->matching(QStringLiteral("Unloading plugin")).size() == 1;
                   }, 30000);
        });
        loader->enableModule(QStringLiteral("feed"));
        PluginLoader::setWarningPresenter([this](const QString &text) { shownWarnings << text; });
        settings().remove(QStringLiteral("plugins.velmorafeed"), QDomElement(), true);
        settings().remove(QStringLiteral("plugins.fixturefeed"), QDomElement(), true);

        QVERIFY(retired);
        QCOMPARE(AccountsLoader::getInstance()->getFeedAccounts().size(), 0);
        QCOMPARE(log->matching(QStringLiteral("Plugin disabled fixturefeed")).size(), 1);
        QCOMPARE(qtWarnings->lines(), QStringList());
    }

    void cleanupTestCase()
    {
        qtWarnings.reset();
        log.reset();
    }

    // Last: it stops the scheduler for good.
    void shutDownWhileACheckRuns()
    {
        heldAccount(QStringLiteral("fixturecommunity"));
        heldAccount(QStringLiteral("kumple"));
        PluginLoader::getInstance()->enableModule(QStringLiteral("community"));
        QList<QPointer<QObject>> objects;
        QList<QWeakPointer<CheckTask>> tasks;
        for (const QSharedPointer<CommunityPlugin> &account :
             AccountsLoader::getInstance()->getCommunityAccounts()) {
            objects << account.data() << account->getCheckTask().data();
            tasks << account->getCheckTask().toWeakRef();
        }
        QCOMPARE(tasks.size(), 2);
        // One of the two holds the check thread; the other waits in the ready queue.
        QTRY_VERIFY_WITH_TIMEOUT(runningWrapperOf(tasks.first()) || runningWrapperOf(tasks.last()),
                                 30000);

        WorkerThread::deleteInstance();
        PluginLoader::deleteInstance();
        QVERIFY(!WorkerThread::hasInstance());
        for (const QPointer<QObject> &object : objects)
            QTRY_VERIFY(object.isNull());
        QCOMPARE(qtWarnings->lines(), QStringList());
    }
};

HOLLET_TEST_MAIN(TestUnloadDuringCheck)
#include "tst_unloadduringcheck.moc"
