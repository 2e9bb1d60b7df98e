#include <memory>

#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include "../Plugin/fixturelibrary.h"
#include "../settings/settingstestutil.h"
#include "Plugin/communityplugin.h"
#include "Plugin/pluginerror.h"
#include "Plugin/pluginhelper.h"
#include "Plugin/timeoutplugin.h"
#include "PluginsControllers/communitypluginscontroller.h"
#include "checkthread.h"
#include "eventproxy.h"
#include "eventproxyfactory.h"
#include "pluginchecktask.h"
#include "schedulerfakes.h"
#include "scratchprofile.h"
#include "settings.h"
#include "testmain.h"
#include "workerthread.h"

namespace {

// A check that runs until it is cancelled; it ignores abort().
class HangingCheckTask : public PluginCheckTask
{
    Q_OBJECT
public:
    using PluginCheckTask::PluginCheckTask;
    QString toString() const override { return QStringLiteral("HangingCheckTask"); }
    void start() override { markAsStarted(); }
    void abort() override {}
    void cancel() override { finishWithoutStatus(); }
};

// A check that neither its cancellation nor its abort ends.
class DeafCheckTask : public HangingCheckTask
{
    Q_OBJECT
public:
    using HangingCheckTask::HangingCheckTask;
    QString toString() const override { return QStringLiteral("DeafCheckTask"); }
    void cancel() override {}
};

// Holds the thread that calls hold() until the test lets it go.
class Gate : public QObject
{
    Q_OBJECT
public:
    QSemaphore entered;
    QSemaphore resume;

public slots:
    void hold()
    {
        entered.release();
        resume.acquire();
    }
};

// A module controller of the test's own, apart from the process-wide one.
class CommunityBar : public CommunityPluginsController
{
    Q_OBJECT
public:
    CommunityBar() = default;
};

// A bar of the test's own with one account, whose download-now ends are counted.
struct DownloadNowBar : CommunityBar
{
    QSharedPointer<TimeoutPlugin> account;
    QSignalSpy finished{this, &TimeoutPluginController::downloadNowFinished};
};

} // namespace

class TestSchedulerPlugins : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void accountIsCheckedOnTheCheckThread();
    void urgentValidationPreemptsARunningCheck();
    void hangingCheckIsAbortedThenAbandoned();
    void downloadNowAsACheckEnds();
    void downloadNowAsACheckStarts();
    void downloadNowWhileAnAccountIsChecked_data();
    void downloadNowWhileAnAccountIsChecked();
    void downloadNowWhenAnotherRequestPostponesTheAccount_data();
    void downloadNowWhenAnotherRequestPostponesTheAccount();
    void downloadNowWhenTheRunThatGaveWayIsAbandoned();
    void downloadNowAfterAPostponementRaisedTooLate();

private:
    // A community account with the given properties in the profile's settings, or none.
    QSharedPointer<TimeoutPlugin> createAccount(const QString &name,
                                                const QVariantMap &properties = {});
    // A new community account with the given properties, in a bar of its own that uses the
    // test's scheduler.
    std::unique_ptr<DownloadNowBar> barWithNewAccount(const QString &name,
                                                      const QVariantMap &properties = {});
    // Writes "<account>.<signal>@<thread>" for the account's check signals.
    void watch(const QSharedPointer<TimeoutPlugin> &account, const QString &name);
    // The check thread holds no task and nothing waits for it.
    bool settled() const;

    // The properties of an account whose check brings one event; held, each run waits for
    // its reply.
    static QVariantMap reporting(bool held);
    // Answers the account's run that waits for its reply, from the check thread.
    static void reply(const QSharedPointer<TimeoutPlugin> &account);

    ScratchProfile profile;
    ManualClock clock;
    WorkerThread *scheduler = nullptr;
    QThread *checkThread = nullptr;
    EventProxy *hub = nullptr;
    QScopedPointer<PluginHelper> helper;
    QScopedPointer<FixtureLibrary> library;
    QList<QSharedPointer<TimeoutPlugin>> accounts;
    Journal journal;
};

void TestSchedulerPlugins::initTestCase()
{
    hub = EventProxyFactory::getInstance();
    scheduler = WorkerThread::createInstance(&clock);
    checkThread = scheduler->getCheckThread();
    QVERIFY(Settings::createInstance(SettingsTest::offlineDriver(), QStringLiteral("scheduler")));
    helper.reset(new PluginHelper(nullptr, nullptr, nullptr, hub, Settings::getInstance(),
                                  scheduler));
    library.reset(new FixtureLibrary(helper.data()));
    QVERIFY2(library->isLoaded(), qPrintable(library->errorString()));
}

void TestSchedulerPlugins::cleanupTestCase()
{
    for (const QSharedPointer<TimeoutPlugin> &account : qAsConst(accounts))
        scheduler->unschedule(account.toWeakRef());
    QList<QPointer<TimeoutPlugin>> gone;
    for (const QSharedPointer<TimeoutPlugin> &account : qAsConst(accounts))
        gone.append(account.data());
    accounts.clear();
    // The accounts live in the check thread, whose event loop deletes them.
    for (const QPointer<TimeoutPlugin> &account : qAsConst(gone))
        QTRY_VERIFY_WITH_TIMEOUT(!account, 10000);
    WorkerThread::deleteInstance();
    delete Settings::getInstance();
}

bool TestSchedulerPlugins::settled() const
{
    auto *thread = qobject_cast<CheckThread *>(checkThread);
    return thread && thread->canExecTask() && scheduler->getReadyTasks().isEmpty();
}

QSharedPointer<TimeoutPlugin> TestSchedulerPlugins::createAccount(const QString &name,
                                                                  const QVariantMap &properties)
{
    const QString root = FixtureLibrary::settingsRoot(FixtureLibrary::communityPlugin(), name);
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        (*Settings::getInstance())[root + QLatin1Char('.') + it.key()] = it.value();
    const QSharedPointer<TimeoutPlugin> account =
        library->createAccount(FixtureLibrary::communityPlugin(), name, hub)
            .objectCast<TimeoutPlugin>();
    if (account) {
        accounts.append(account);
        watch(account, name);
    }
    return account;
}

void TestSchedulerPlugins::watch(const QSharedPointer<TimeoutPlugin> &account,
                                 const QString &name)
{
    const auto note = [this, name](const char *what) {
        // No scheduler call here: cancel() reaches this with the check thread's lock held.
        const QString thread = QThread::currentThread() == checkThread
            ? QStringLiteral("check")
            : QStringLiteral("other");
        journal.write(name + QLatin1Char('.') + QLatin1String(what) + QLatin1Char('@') + thread);
    };
    connect(account.data(), &TimeoutPlugin::checkStarted, this, [=] { note("started"); },
            Qt::DirectConnection);
    connect(account.data(), &TimeoutPlugin::checkFinished, this, [=] { note("finished"); },
            Qt::DirectConnection);
    connect(account.data(), &TimeoutPlugin::checkCancelled, this, [=] { note("cancelled"); },
            Qt::DirectConnection);
    if (auto *community = qobject_cast<CommunityPlugin *>(account.data()))
        connect(community, &CommunityPlugin::retrievedEvent, this, [=] { note("data"); },
                Qt::DirectConnection);
}

void TestSchedulerPlugins::accountIsCheckedOnTheCheckThread()
{
    journal.clear();
    const QSharedPointer<TimeoutPlugin> account = createAccount(QStringLiteral("a1"));
    QVERIFY(account);
    QSignalSpy connectionOK(hub, &EventProxy::connectionOK);

    scheduler->schedule(account.toWeakRef());
    QCOMPARE(account->thread(), checkThread);
    QCOMPARE(account->getCheckTask()->thread(), checkThread);
    scheduler->schedule(account.toWeakRef());
    QCOMPARE(scheduler->getQueuedTasks().size(), 1);
    QCOMPARE(scheduler->taskForPlugin(account.toWeakRef())->getTask().toStrongRef(),
             account->getCheckTask());

    clock.advance(TimeoutPlugin::defaultFirstCheckDelay);
    QTest::qWait(400);
    QCOMPARE(journal.joined(), QString());
    clock.advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(journal.joined(), QStringLiteral("a1.started@check,a1.finished@check"),
                              10000);
    // The hub relays the account's recovery into its own thread.
    QTRY_COMPARE_WITH_TIMEOUT(connectionOK.count(), 1, 10000);
    QCOMPARE(connectionOK.first().first().value<QSharedPointer<Plugin>>(),
             account.staticCast<Plugin>());
    // The wrapper waits again once the scheduler has handled the end of the run.
    QTRY_VERIFY_WITH_TIMEOUT(scheduler->taskForPlugin(account.toWeakRef())->toString().contains(
                                 QLatin1String("readyToInvoke=true")),
                             10000);

    // The next check follows one interval after this one ended.
    clock.advance(TimeoutPlugin::defaultCheckInterval);
    QTest::qWait(400);
    QCOMPARE(journal.count("a1.started@check"), 1);
    clock.advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(journal.count("a1.finished@check"), 2, 10000);
}

void TestSchedulerPlugins::urgentValidationPreemptsARunningCheck()
{
    journal.clear();
    const QSharedPointer<TimeoutPlugin> validated = createAccount(QStringLiteral("v1"));
    const QSharedPointer<TimeoutPlugin> busy = createAccount(QStringLiteral("b1"));
    QVERIFY(validated && busy);
    const QSharedPointer<HangingCheckTask> hanging(new HangingCheckTask(busy.toWeakRef()));

    scheduler->enqueue(hanging.toWeakRef(), false);
    QTRY_COMPARE_WITH_TIMEOUT(journal.joined(), QStringLiteral("b1.started@check"), 10000);
    QMetaObject::invokeMethod(validated.data(), "validateConnection", Qt::DirectConnection);

    QTRY_COMPARE_WITH_TIMEOUT(journal.count("b1.started@check"), 2, 10000);
    QCOMPARE(journal.joined(),
             QStringLiteral("b1.started@check,b1.cancelled@check,b1.finished@check,"
                            "v1.started@check,v1.finished@check,b1.started@check"));
    QMetaObject::invokeMethod(hanging.data(), [&] { hanging->finishWithoutStatus(); },
                              Qt::BlockingQueuedConnection);
    QCOMPARE(journal.count("b1.finished@check"), 2);
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
}

void TestSchedulerPlugins::hangingCheckIsAbortedThenAbandoned()
{
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
    journal.clear();
    const QSharedPointer<TimeoutPlugin> stuck = createAccount(QStringLiteral("s1"));
    const QSharedPointer<TimeoutPlugin> next = createAccount(QStringLiteral("n1"));
    QVERIFY(stuck && next);
    QSignalSpy connectionError(hub, &EventProxy::connectionError);
    const QSharedPointer<HangingCheckTask> hanging(new HangingCheckTask(stuck.toWeakRef()));

    scheduler->enqueue(hanging.toWeakRef(), false);
    scheduler->enqueue(next->getCheckTask().toWeakRef(), false);
    QTRY_COMPARE_WITH_TIMEOUT(journal.joined(), QStringLiteral("s1.started@check"), 10000);

    clock.advance(120001);
    clock.advance(5000);
    QTRY_COMPARE_WITH_TIMEOUT(journal.count("n1.finished@check"), 1, 10000);
    QCOMPARE(journal.joined(), QStringLiteral("s1.started@check,s1.finished@check,"
                                              "n1.started@check,n1.finished@check"));
    QTRY_COMPARE_WITH_TIMEOUT(connectionError.count(), 1, 10000);
    QVERIFY(stuck->getError());
    QCOMPARE(stuck->getError()->getMessage(), QStringLiteral("Błąd połączenia"));

    // The abandoned run cannot report success afterwards.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("checkTask is not running !!!!$"));
    QMetaObject::invokeMethod(hanging.data(), [&] { hanging->finishOK(); },
                              Qt::BlockingQueuedConnection);
    QCOMPARE(stuck->getError()->getMessage(), QStringLiteral("Błąd połączenia"));
    QCOMPARE(journal.count("s1.finished@check"), 1);
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
}

std::unique_ptr<DownloadNowBar> TestSchedulerPlugins::barWithNewAccount(
    const QString &name, const QVariantMap &properties)
{
    auto bar = std::make_unique<DownloadNowBar>();
    bar->account = createAccount(name, properties);
    bar->setScheduler(scheduler);
    if (bar->account)
        bar->insertAccount(bar->account, true);
    return bar;
}

void TestSchedulerPlugins::downloadNowAsACheckEnds()
{
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
    journal.clear();
    const std::unique_ptr<DownloadNowBar> bar = barWithNewAccount(QStringLiteral("d1"));
    QVERIFY(bar->account);

    // The check thread stops right after the account has announced the end of a run, before
    // it gets back to its tick.
    Gate gate;
    const QMetaObject::Connection holder = connect(
        bar->account.data(), &TimeoutPlugin::checkEnded, &gate, &Gate::hold, Qt::DirectConnection);
    const auto releaseCheckThread = qScopeGuard([&] {
        disconnect(holder);
        gate.resume.release();
    });
    scheduler->enqueue(bar->account.toWeakRef());
    QVERIFY(gate.entered.tryAcquire(1, 20000));
    disconnect(holder);

    // Joins the run that is over: the end it waits for has already been announced.
    bar->downloadNow();
    gate.resume.release();
    QTRY_COMPARE_WITH_TIMEOUT(bar->finished.count(), 1, 20000);
    QCOMPARE(journal.count("d1.started@check"), 2);
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
}

void TestSchedulerPlugins::downloadNowAsACheckStarts()
{
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
    journal.clear();
    const std::unique_ptr<DownloadNowBar> bar = barWithNewAccount(QStringLiteral("d2"));
    QVERIFY(bar->account);

    // The check thread stops inside the run's start(), after it has marked the run as its
    // own and before the account's check task marks itself started.
    Gate gate;
    const QSharedPointer<CheckTask> check = bar->account->getCheckTask();
    QVERIFY(connect(check.data(), SIGNAL(aboutToStart()), &gate, SLOT(hold()),
                    Qt::DirectConnection));
    const auto releaseCheckThread = qScopeGuard([&] {
        disconnect(check.data(), SIGNAL(aboutToStart()), &gate, SLOT(hold()));
        gate.resume.release();
    });
    scheduler->enqueue(bar->account.toWeakRef());
    QVERIFY(gate.entered.tryAcquire(1, 20000));
    disconnect(check.data(), SIGNAL(aboutToStart()), &gate, SLOT(hold()));

    // Joins the run that is starting: nothing is cancelled or queued.
    bar->downloadNow();
    auto *thread = qobject_cast<CheckThread *>(checkThread);
    QVERIFY(thread);
    QCOMPARE(int(thread->getState()), int(CheckThreadRunning));
    QVERIFY(scheduler->getReadyTasks().isEmpty());
    gate.resume.release();
    QTRY_COMPARE_WITH_TIMEOUT(bar->finished.count(), 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
    QCOMPARE(journal.count("d2.started@check"), 1);
    QCOMPARE(journal.count("d2.finished@check"), 1);
    QCOMPARE(journal.count("d2.cancelled@check"), 0);
}

void TestSchedulerPlugins::downloadNowWhileAnAccountIsChecked_data()
{
    QTest::addColumn<bool>("heldInModule");

    QTest::newRow("the module's own account") << true;
    QTest::newRow("an account of another module") << false;
}

// One account's run waits for its reply, on the check thread, while the user asks a module
// to download now. When the run is one of the module's, it serves the request: nothing is
// cancelled and the module is told once, after every one of its accounts brought its data.
// Otherwise the run gives way to the module's accounts and is checked again after them.
void TestSchedulerPlugins::downloadNowWhileAnAccountIsChecked()
{
    QFETCH(bool, heldInModule);

    QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
    journal.clear();
    const QString prefix = heldInModule ? QStringLiteral("in") : QStringLiteral("out");
    const QVariantMap withData = reporting(false);
    const QVariantMap held = reporting(true);
    const QString first = prefix + QStringLiteral("1");
    const QString waiting = prefix + QStringLiteral("H");
    const QString last = prefix + QStringLiteral("3");
    const QSharedPointer<TimeoutPlugin> heldAccount = createAccount(waiting, held);
    QVERIFY(heldAccount);
    CommunityBar bar;
    bar.setScheduler(scheduler);
    QStringList moduleAccounts;
    for (const QString &name : {first, waiting, last}) {
        const QSharedPointer<TimeoutPlugin> account =
            name == waiting ? heldAccount : createAccount(name, withData);
        QVERIFY(account);
        if (name == waiting && !heldInModule)
            continue;
        bar.insertAccount(account, true);
        moduleAccounts << name;
    }
    connect(&bar, &TimeoutPluginController::downloadNowFinished, this,
            [this] { journal.write(QStringLiteral("downloadNowFinished")); });
    const auto heldRuns = [&] { return journal.count(waiting + QStringLiteral(".started@check")); };
    const QSharedPointer<CheckTask> heldCheck = heldAccount->getCheckTask();
    const auto answerHeldRun = [&] {
        QVERIFY(QMetaObject::invokeMethod(heldCheck.data(), "reply", Qt::BlockingQueuedConnection));
    };
    // A failure leaves no run waiting for the next test.
    const auto endHeldRun = qScopeGuard([&] {
        if (heldCheck->isRunning())
            QMetaObject::invokeMethod(heldCheck.data(), "reply", Qt::BlockingQueuedConnection);
    });

    scheduler->enqueue(heldAccount.toWeakRef());
    QTRY_COMPARE_WITH_TIMEOUT(heldRuns(), 1, 20000);
    auto *thread = qobject_cast<CheckThread *>(checkThread);
    QVERIFY(thread);
    QVERIFY(heldCheck->isRunning());

    bar.downloadNow();
    if (heldInModule) {
        // The run goes on; the module's two other accounts wait at the head of the queue.
        QCOMPARE(int(thread->getState()), int(CheckThreadRunning));
        QCOMPARE(scheduler->getReadyTasks().size(), 2);
    } else {
        // Checked again once the module's accounts are done and the module was told so.
        QTRY_VERIFY_WITH_TIMEOUT(
            heldRuns() == 2 && journal.count(QStringLiteral("downloadNowFinished")) == 1, 20000);
    }
    answerHeldRun();
    // Settled, the scheduler starts nothing more: every account waits for its next due time
    // on the test's clock.
    QTRY_VERIFY_WITH_TIMEOUT(settled() && journal.count(QStringLiteral("downloadNowFinished")) == 1,
                             20000);

    const QStringList lines = journal.read();
    QCOMPARE(lines.count(QStringLiteral("downloadNowFinished")), 1);
    const int told = lines.indexOf(QStringLiteral("downloadNowFinished"));
    for (const QString &name : qAsConst(moduleAccounts)) {
        const auto line = [&](const char *what) -> QString {
            return name + QLatin1Char('.') + QLatin1String(what) + QStringLiteral("@check");
        };
        QCOMPARE(lines.count(line("started")), 1);
        QCOMPARE(lines.count(line("data")), 1);
        QCOMPARE(lines.count(line("finished")), 1);
        QCOMPARE(lines.count(line("cancelled")), 0);
        QVERIFY2(lines.indexOf(line("data")) < lines.indexOf(line("finished"))
                     && lines.indexOf(line("finished")) < told,
                 qPrintable(lines.join(QLatin1Char(','))));
    }
    if (!heldInModule) {
        // Cancelled without data, then checked whole.
        const QString cancelled = waiting + QStringLiteral(".cancelled@check");
        QCOMPARE(lines.count(cancelled), 1);
        QCOMPARE(lines.count(waiting + QStringLiteral(".data@check")), 1);
        QVERIFY(lines.indexOf(cancelled) < told);
        QVERIFY(lines.indexOf(waiting + QStringLiteral(".data@check")) > told);
    }
}

QVariantMap TestSchedulerPlugins::reporting(bool held)
{
    return {{QStringLiteral("events"), 1}, {QStringLiteral("holdCheck"), held}};
}

void TestSchedulerPlugins::reply(const QSharedPointer<TimeoutPlugin> &account)
{
    QVERIFY(QMetaObject::invokeMethod(account->getCheckTask().data(), "reply",
                                      Qt::BlockingQueuedConnection));
}

void TestSchedulerPlugins::downloadNowWhenAnotherRequestPostponesTheAccount_data()
{
    QTest::addColumn<bool>("moduleFirst");
    QTest::addColumn<QString>("meanwhile");

    for (const bool moduleFirst : {true, false}) {
        const char *order = moduleFirst ? "its module first" : "the other module first";
        QTest::addRow("%s", order) << moduleFirst << QString();
        QTest::addRow("%s, switched off while it waits", order) << moduleFirst << "switched off";
        QTest::addRow("%s, unscheduled while it waits", order) << moduleFirst << "unscheduled";
        QTest::addRow("%s, its task unscheduled while it waits", order)
            << moduleFirst << "task unscheduled";
    }
}

// An account of module A waits for its reply on the check thread when A and then module B
// (or B and then A) ask to download now, both within one tick of the check thread. B's
// request does not name the account: its run gives way and its task is queued again,
// behind B's account. A is told once, after the account's next run brought its data; B as
// before. When that next run cannot come (the account is switched off, or it or its task no
// longer scheduled, while its task waits), A is still told, once.
void TestSchedulerPlugins::downloadNowWhenAnotherRequestPostponesTheAccount()
{
    QFETCH(bool, moduleFirst);
    QFETCH(QString, meanwhile);

    QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
    journal.clear();
    static int round = 0;
    const QString prefix = QStringLiteral("p%1").arg(++round);
    const QVariantMap withData = reporting(false);
    const QVariantMap held = reporting(true);
    const QString first = prefix + QStringLiteral("a1");
    const QString postponed = prefix + QStringLiteral("k");
    const QString last = prefix + QStringLiteral("a3");
    const QString other = prefix + QStringLiteral("b1");
    const QSharedPointer<TimeoutPlugin> a1 = createAccount(first, withData);
    const QSharedPointer<TimeoutPlugin> k = createAccount(postponed, held);
    const QSharedPointer<TimeoutPlugin> a3 = createAccount(last, withData);
    const QSharedPointer<TimeoutPlugin> b1 = createAccount(other, held);
    QVERIFY(a1 && k && a3 && b1);
    CommunityBar moduleA;
    CommunityBar moduleB;
    for (CommunityBar *bar : {&moduleA, &moduleB}) {
        bar->setScheduler(scheduler);
        const QString told = (bar == &moduleA ? QStringLiteral("A") : QStringLiteral("B"))
            + QStringLiteral(".downloadNowFinished");
        connect(bar, &TimeoutPluginController::downloadNowFinished, this,
                [this, told] { journal.write(told); });
    }
    for (const QSharedPointer<TimeoutPlugin> &account : {a1, k, a3})
        moduleA.insertAccount(account, true);
    moduleB.insertAccount(b1, true);
    // A failure leaves no run waiting for the next test.
    const auto endHeldRuns = qScopeGuard([&] {
        for (const QSharedPointer<TimeoutPlugin> &account : {k, b1}) {
            if (account->getCheckTask()->isRunning())
                reply(account);
        }
    });
    const auto line = [](const QString &name, const char *what) -> QString {
        return name + QLatin1Char('.') + QLatin1String(what) + QStringLiteral("@check");
    };

    scheduler->enqueue(k.toWeakRef());
    QTRY_COMPARE_WITH_TIMEOUT(journal.count(line(postponed, "started")), 1, 20000);
    {
        // The check thread waits between two ticks while both requests come. The call it runs
        // shares the gate: a test that gives up waiting leaves it nothing freed to run into.
        const auto gate = QSharedPointer<Gate>::create();
        QVERIFY(QMetaObject::invokeMethod(k->getCheckTask().data(), [gate] { gate->hold(); },
                                          Qt::QueuedConnection));
        const auto releaseCheckThread = qScopeGuard([gate] { gate->resume.release(); });
        QVERIFY(gate->entered.tryAcquire(1, 20000));
        if (moduleFirst) {
            moduleA.downloadNow();
            moduleB.downloadNow();
        } else {
            moduleB.downloadNow();
            moduleA.downloadNow();
        }
    }
    // The account's run gave way; B's account now waits for its reply, and the account's task
    // waits behind it.
    QTRY_COMPARE_WITH_TIMEOUT(journal.count(line(other, "started")), 1, 20000);
    QCOMPARE(journal.count(line(postponed, "cancelled")), 1);
    QCOMPARE(journal.count(line(postponed, "finished")), 1);
    QVERIFY(scheduler->getReadyTasks().contains(
        QSharedPointer<CheckTask>(scheduler->taskForPlugin(k.toWeakRef())).toWeakRef()));
    if (meanwhile == QLatin1String("switched off"))
        k->setEnabled(false);
    else if (meanwhile == QLatin1String("unscheduled"))
        scheduler->unschedule(k.toWeakRef());
    else if (meanwhile == QLatin1String("task unscheduled"))
        scheduler->unschedule(k->getCheckTask().toWeakRef());

    reply(b1);
    if (meanwhile.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(journal.count(line(postponed, "started")), 2, 20000);
        reply(k);
    }
    const QString finishedA = QStringLiteral("A.downloadNowFinished");
    const QString finishedB = QStringLiteral("B.downloadNowFinished");
    QTRY_VERIFY2_WITH_TIMEOUT(settled() && journal.count(finishedA) == 1
                                  && journal.count(finishedB) == 1,
                              qPrintable(journal.joined()), 20000);
    // No second word comes later.
    QTest::qWait(200);

    const QStringList lines = journal.read();
    const QString joined = lines.join(QLatin1Char(','));
    QCOMPARE(lines.count(finishedA), 1);
    QCOMPARE(lines.count(finishedB), 1);
    const int toldA = lines.indexOf(finishedA);
    const int toldB = lines.indexOf(finishedB);
    const auto checkedOnceBefore = [&](const QString &name, int told) {
        QCOMPARE(lines.count(line(name, "started")), 1);
        QCOMPARE(lines.count(line(name, "data")), 1);
        QCOMPARE(lines.count(line(name, "finished")), 1);
        QCOMPARE(lines.count(line(name, "cancelled")), 0);
        QVERIFY2(lines.indexOf(line(name, "finished")) < told, qPrintable(joined));
    };
    checkedOnceBefore(first, toldA);
    checkedOnceBefore(last, toldA);
    checkedOnceBefore(other, toldB);

    // The run that gave way brought nothing; the next one, when it came, brought the data.
    QCOMPARE(lines.count(line(postponed, "cancelled")), 1);
    const int cancelled = lines.indexOf(line(postponed, "cancelled"));
    if (meanwhile.isEmpty()) {
        QCOMPARE(lines.count(line(postponed, "started")), 2);
        QCOMPARE(lines.count(line(postponed, "data")), 1);
        QCOMPARE(lines.count(line(postponed, "finished")), 2);
        QVERIFY2(cancelled < lines.indexOf(line(postponed, "data")), qPrintable(joined));
        QVERIFY2(lines.lastIndexOf(line(postponed, "finished")) < toldA, qPrintable(joined));
    } else {
        QCOMPARE(lines.count(line(postponed, "started")), 1);
        QCOMPARE(lines.count(line(postponed, "data")), 0);
        QCOMPARE(lines.count(line(postponed, "finished")), 1);
    }
}

// A run of another task of the account gives way to the module's download-now, but goes on
// when asked to cancel and to abort: the check thread gives it up in the end, with an error.
// That end does not end the account's part: its check, queued by the request, does.
void TestSchedulerPlugins::downloadNowWhenTheRunThatGaveWayIsAbandoned()
{
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
    journal.clear();
    // Not due in the minutes the test's clock moves on: due, the check would be queued again
    // behind the deaf task.
    QVariantMap properties = reporting(false);
    properties.insert(QStringLiteral("firstCheckDelay"), 3600000);
    const std::unique_ptr<DownloadNowBar> bar = barWithNewAccount(QStringLiteral("g1"), properties);
    QVERIFY(bar->account);
    QSignalSpy connectionError(hub, &EventProxy::connectionError);
    const QSharedPointer<DeafCheckTask> deaf(new DeafCheckTask(bar->account.toWeakRef()));
    const auto endDeafRun = qScopeGuard([&] {
        if (deaf->isRunning())
            QMetaObject::invokeMethod(deaf.data(), [&] { deaf->finishWithoutStatus(); },
                                      Qt::BlockingQueuedConnection);
    });
    connect(bar.get(), &TimeoutPluginController::downloadNowFinished, this,
            [this] { journal.write(QStringLiteral("downloadNowFinished")); });

    scheduler->enqueue(deaf.toWeakRef(), false);
    QTRY_COMPARE_WITH_TIMEOUT(journal.count(QStringLiteral("g1.started@check")), 1, 20000);
    bar->downloadNow();
    auto *thread = qobject_cast<CheckThread *>(checkThread);
    QVERIFY(thread);
    QTRY_COMPARE_WITH_TIMEOUT(int(thread->getState()), int(CheckThreadCancelSent), 20000);
    clock.advance(CheckThread::abortAfter + 1);
    QTRY_COMPARE_WITH_TIMEOUT(int(thread->getState()), int(CheckThreadAbortSent), 20000);
    clock.advance(CheckThread::abandonAfter - CheckThread::abortAfter);
    // Given up, the run ends with an error; the account's check then brings its data, and
    // the deaf task, queued again, starts once more.
    QTRY_VERIFY2_WITH_TIMEOUT(journal.count(QStringLiteral("g1.started@check")) == 3,
                              qPrintable(journal.joined()), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(bar->finished.count(), 1, 20000);
    QMetaObject::invokeMethod(deaf.data(), [&] { deaf->finishWithoutStatus(); },
                              Qt::BlockingQueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
    QTest::qWait(200);
    QCOMPARE(bar->finished.count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(connectionError.count(), 1, 10000);

    // Started and given up; checked with its data; told. The deaf task's third start may come
    // before or after the word; the test ended that run.
    QStringList lines = journal.read();
    QCOMPARE(lines.count(QStringLiteral("g1.started@check")), 3);
    lines.removeAt(lines.lastIndexOf(QStringLiteral("g1.started@check")));
    QCOMPARE(lines, QStringList({"g1.started@check", "g1.finished@check", "g1.started@check",
                                 "g1.data@check", "g1.finished@check", "downloadNowFinished",
                                 "g1.cancelled@check", "g1.finished@check"}));
}

// The check thread asks a run to give way, and that run ends (from a thread of the plugin's
// own) between the check thread's look at it and the postponement it raises: the flag is
// raised with no run in progress. The account's next run, here the one a download-now asks
// for, ends the account's check all the same, and the module is told as it ends.
void TestSchedulerPlugins::downloadNowAfterAPostponementRaisedTooLate()
{
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
    journal.clear();
    const std::unique_ptr<DownloadNowBar> bar =
        barWithNewAccount(QStringLiteral("late1"), reporting(false));
    QVERIFY(bar->account);
    connect(bar.get(), &TimeoutPluginController::downloadNowFinished, this,
            [this] { journal.write(QStringLiteral("downloadNowFinished")); });
    connect(bar->account.data(), &TimeoutPlugin::checkEnded, this,
            [this](QSharedPointer<TimeoutPlugin>, bool postponed) {
                journal.write(postponed ? QStringLiteral("late1.ended(postponed)")
                                        : QStringLiteral("late1.ended"));
            },
            Qt::DirectConnection);

    scheduler->enqueue(bar->account.toWeakRef());
    QTRY_VERIFY_WITH_TIMEOUT(journal.count(QStringLiteral("late1.ended")) == 1 && settled(),
                             20000);
    QCOMPARE(journal.read(), QStringList({"late1.started@check", "late1.data@check",
                                          "late1.finished@check", "late1.ended"}));

    journal.clear();
    bar->account->postponeCheck();
    bar->downloadNow();
    QTRY_VERIFY2_WITH_TIMEOUT(bar->finished.count() == 1 && settled(),
                              qPrintable(journal.joined()), 20000);
    // No second word comes later.
    QTest::qWait(200);
    QCOMPARE(bar->finished.count(), 1);
    QCOMPARE(journal.read(), QStringList({"late1.started@check", "late1.data@check",
                                          "late1.finished@check", "late1.ended",
                                          "downloadNowFinished"}));
}

HOLLET_TEST_MAIN_WITHOUT_DEBUG_LINES(TestSchedulerPlugins)
#include "tst_schedulerplugins.moc"
