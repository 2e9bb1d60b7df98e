// Account plugins made from the fixture library: properties in the settings file, check
// timing, run handlers, ownership, errors and the community and protocol bases.

#include <QtTest>

#include "aessettingsdriver.h"
#include "checktask.h"
#include "eventproxy.h"
#include "eventproxyfactory.h"
#include "fixturelibrary.h"
#include "periodicchecktask.h"
#include "Plugin/communityplugin.h"
#include "Plugin/mailboxplugin.h"
#include "Plugin/mailboxplugininfo.h"
#include "Plugin/pluginerror.h"
#include "Plugin/pluginhelper.h"
#include "Plugin/protocolplugin.h"
#include "schedulerclock.h"
#include "scratchprofile.h"
#include "settings.h"
#include "settingshelper.h"
#include "testmain.h"

namespace {

// Profile name used three ways: to derive the key in initTestCase, to open every settings instance
// in openSettings, and to read the saved file back from the scratch profile. All three must agree,
// or the round-trip test reads the wrong file.
const QString profile = QStringLiteral("plugins");
// Together with keyHex, this password must be the same each time settings are opened, so a
// reopened instance can read what the previous one saved.
const QString password = QStringLiteral("Secret-123");

// The clock that PeriodicCheckTask reads in checkTiming. Time moves only when the test adds to
// now, so each readiness boundary can be checked to the exact millisecond.
class ManualClock : public SchedulerClock
{
public:
    qint64 msecsNow() const override { return now; }
    // Starts at 1000 and is advanced only by hand. With the defaults row it moves to 61000 (not
    // ready), then 61001 (ready).
    qint64 now = 1000;
};

// Records what accounts ask of the scheduler.
class RecordingScheduler : public IWorkerThread
{
public:
    // The overloads that take TimeoutPlugin ignore their calls. Only the CheckTask forms of
    // enqueue and schedule are recorded.
    void enqueue(QWeakPointer<TimeoutPlugin>) override {}
    void enqueue(QList<QWeakPointer<TimeoutPlugin>>) override {}
    // Appends to both lists together, so enqueued[i] pairs with urgentFlags[i].
    void enqueue(QWeakPointer<CheckTask> task, bool urgent) override
    {
        enqueued << task;
        urgentFlags << urgent;
    }
    void enqueue(QList<QWeakPointer<CheckTask>>, bool) override {}
    void schedule(QWeakPointer<TimeoutPlugin>) override {}
    // Stores delay, interval and singleShot as one three-element list, in that order, so
    // moodTaskRunsOnceSoon can compare it with {0, 60000, true}.
    void schedule(QWeakPointer<CheckTask> task, int delay, int interval, bool singleShot) override
    {
        scheduled << task;
        timings << QVariantList{delay, interval, singleShot};
    }
    void unschedule(QWeakPointer<TimeoutPlugin>) override {}
    void unschedule(QWeakPointer<CheckTask>) override {}

    // The recorder never clears these lists. The scheduler lives for the whole run and collects
    // calls from every test, so a test clears the lists it checks before acting.
    QList<QWeakPointer<CheckTask>> enqueued;
    QList<bool> urgentFlags;
    QList<QWeakPointer<CheckTask>> scheduled;
    QList<QVariantList> timings;
};

// The main program's authorisation-window factory.
class WindowFactory : public QObject
{
    Q_OBJECT
public slots:
    // The test counts these with QTRY_COMPARE, which keeps the event loop running until the
    // expected number of requests has been recorded.
    void showAuthorizationWindow(QSharedPointer<CommunityPlugin> plugin) { requests << plugin; }

public:
    // Keeps the plugins it was handed, so the test can compare the first one with the account that
    // asked.
    QList<QSharedPointer<CommunityPlugin>> requests;
};

} // namespace

// One scratch profile, scheduler, helper and library serve every test function. Accounts and
// settings entries from earlier tests therefore remain, and each test uses its own account key to
// stay apart.
class TestPlugin : public QObject
{
    Q_OBJECT

private:
    ScratchProfile scratch;
    // Filled by getLocalSettingsKey in initTestCase and reused by every openSettings call, so the
    // AES driver decrypts what an earlier instance wrote.
    QString keyHex;
    RecordingScheduler scheduler;
    // Built with only the event hub and the recording scheduler. openSettings replaces its
    // settings each time a new instance is opened.
    QScopedPointer<PluginHelper> helper;
    QScopedPointer<FixtureLibrary> library;

    // The caller deletes the previous settings instance first, as
    // propertiesRoundTripWithTheSecretNeverInClear does. The helper is then pointed at the new
    // instance so accounts created afterwards read from it.
    Settings *openSettings()
    {
        Settings *settings = Settings::createInstance(
            QSharedPointer<SettingsDriver>(new AesSettingsDriver(password, keyHex)), profile);
        helper->setSettings(settings);
        return settings;
    }

    // An account whose settings entry exists, with the given properties.
    QSharedPointer<Plugin> account(const QString &plugin, const QString &key,
                                   const QVariantMap &properties = {})
    {
        // The account's entry root, built from the plugin and key. Each property becomes root +
        // "." + name, so {"host": "h"} for key "clear" is stored under root + ".host".
        const QString root = FixtureLibrary::settingsRoot(plugin, key);
        Settings *settings = Settings::getInstance();
        (*settings)[root + QStringLiteral(".login")] = key;
        // The properties are written before the account is created. That is why getFirstCheckDelay
        // and getCheckInterval in checkTiming already see them.
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            (*settings)[root + QLatin1Char('.') + it.key()] = it.value();
        return library->createAccount(plugin, key);
    }

    QSharedPointer<TimeoutPlugin> mailbox(const QString &key, const QVariantMap &properties = {})
    {
        // The static cast assumes the fixture's mailbox plugin derives from TimeoutPlugin, as
        // every test calling mailbox() does.
        return account(FixtureLibrary::mailboxPlugin(), key, properties)
            .staticCast<TimeoutPlugin>();
    }

    // The run handler named "ok", "error" (with no message), "none" or "start".
    static void runHandler(TimeoutPlugin *plugin, const QString &handler)
    {
        // Any name other than "ok", "error" or "none" falls through to startCheck, which the
        // "start" rows use.
        if (handler == QLatin1String("ok"))
            plugin->finishCheckOK();
        else if (handler == QLatin1String("error"))
            plugin->finishCheckError(QString());
        else if (handler == QLatin1String("none"))
            plugin->finishCheckWithoutStatus();
        else
            plugin->startCheck();
    }

    // The names of the account's signals, in the order they are emitted.
    static void record(TimeoutPlugin *plugin, QStringList *log)
    {
        // The lambdas have no context object and hold the raw log pointer. The log must therefore
        // outlive every emission; callers keep the plugin and the log in the same scope.
        QObject::connect(plugin, &Plugin::connectionOK, [log] { *log << "connectionOK"; });
        QObject::connect(plugin, &Plugin::connectionError, [log] { *log << "connectionError"; });
        QObject::connect(plugin, &TimeoutPlugin::checkStarted, [log] { *log << "checkStarted"; });
        QObject::connect(plugin, &TimeoutPlugin::checkCancelled,
                         [log] { *log << "checkCancelled"; });
        QObject::connect(plugin, &TimeoutPlugin::checkFinished,
                         [log] { *log << "checkFinished"; });
        // The second argument decides whether the entry is "checkEnded" or
        // "checkEnded(postponed)". The first argument is ignored.
        QObject::connect(plugin, &TimeoutPlugin::checkEnded, [log](auto, bool postponed) {
            *log << (postponed ? "checkEnded(postponed)" : "checkEnded");
        });
    }

private slots:
    // Order matters. The hub exists before the helper takes it, the key before settings are
    // opened, the helper before openSettings uses it, and the helper before the library that
    // creates accounts through it.
    void initTestCase()
    {
        EventProxyFactory::getInstance();
        // A return of 0 is taken as success, and keyHex is filled for later openSettings calls.
        QCOMPARE(SettingsHelper::getLocalSettingsKey(profile, password, keyHex), 0);
        helper.reset(new PluginHelper(nullptr, nullptr, nullptr, EventProxyFactory::getInstance(),
                                      nullptr, &scheduler));
        QVERIFY(openSettings());
        library.reset(new FixtureLibrary(helper.data()));
        // On failure, the library's own error string is printed with the test result.
        QVERIFY2(library->isLoaded(), qPrintable(library->errorString()));
    }

    void cleanupTestCase()
    {
        // Deletes whichever settings instance was opened last, including the one reopened in the
        // round-trip test.
        delete Settings::getInstance();
    }

    void propertiesRoundTripWithTheSecretNeverInClear()
    {
        // Stored with the mark set to true, this value must never appear in the saved bytes. The
        // host, stored without the mark, must appear as it is.
        const QByteArray secret = "pa55-word-never-on-disk";
        QSharedPointer<Plugin> box = mailbox(QStringLiteral("round"));
        box->setProperty(QStringLiteral("password"), QString::fromLatin1(secret), true);
        box->setProperty(QStringLiteral("host"), QStringLiteral("mail.example"), false);
        // The file is written before it is read back, so the checks below see what is actually on
        // disk.
        QVERIFY(Settings::getInstance()->saveXml());
        QByteArray disk = scratch.readSettings(profile);
        QVERIFY(!disk.isEmpty());
        QVERIFY(!disk.contains(secret));
        QVERIFY(disk.contains("mail.example"));

        // Deleting the settings, reopening them with the same password and key, and creating a new
        // account proves that the secret is read back from the file and decrypted.
        delete Settings::getInstance();
        QVERIFY(openSettings());
        box = library->createAccount(FixtureLibrary::mailboxPlugin(), QStringLiteral("round"));
        QCOMPARE(box->property(QStringLiteral("password")).toString(), QString::fromLatin1(secret));
        QCOMPARE(box->property(QStringLiteral("host")).toString(), QStringLiteral("mail.example"));

        // Stored again without the mark, the new value is plain and the old one gone.
        box->setProperty(QStringLiteral("password"), QStringLiteral("second-value"), false);
        // After a plain rewrite, the new value is readable on disk and no copy of the old secret
        // remains anywhere in the file.
        QVERIFY(Settings::getInstance()->saveXml());
        disk = scratch.readSettings(profile);
        QVERIFY(disk.contains("second-value"));
        QVERIFY(!disk.contains(secret));
        QCOMPARE(box->property(QStringLiteral("password")).toString(),
                 QStringLiteral("second-value"));
    }

    void removingAndClearingProperties()
    {
        const QSharedPointer<Plugin> box =
            mailbox(QStringLiteral("clear"), {{QStringLiteral("host"), QStringLiteral("h")}});
        QVERIFY(box->hasProperty(QStringLiteral("host")));
        // The first removal reports true and the second reports false, so removing a missing
        // property is not an error. Afterwards the property reads as a null QVariant.
        QVERIFY(box->removeProperty(QStringLiteral("host")));
        QVERIFY(!box->removeProperty(QStringLiteral("host")));
        QVERIFY(!box->hasProperty(QStringLiteral("host")));
        QVERIFY(box->property(QStringLiteral("host")).isNull());

        box->setProperty(QStringLiteral("a"), 1, false);
        box->setProperty(QStringLiteral("b"), 2, true);
        // Clears plain and marked values alike, including the login written by account(). The
        // account's entry root itself stays in the settings.
        box->clearProperties();
        QVERIFY(!box->hasProperty(QStringLiteral("a")));
        QVERIFY(!box->hasProperty(QStringLiteral("login")));
        QVERIFY(Settings::getInstance()->contains(box->getSettingsRoot()));
    }

    // Row "no entry": the account is created with a helper but has no settings entry. Row "no
    // helper": the library has no helper while the account is created.
    void accountWithoutEntryOrHelperReadsNothing_data()
    {
        QTest::addColumn<bool>("withHelper");
        QTest::newRow("no entry") << true;
        QTest::newRow("no helper") << false;
    }

    void accountWithoutEntryOrHelperReadsNothing()
    {
        QFETCH(bool, withHelper);
        // The helper is withheld only while the orphan is created. The library gets it back at
        // once, yet the orphan still reads nothing, as the checks below show.
        if (!withHelper)
            library->setHelper(nullptr);
        const QSharedPointer<Plugin> orphan =
            library->createAccount(FixtureLibrary::mailboxPlugin(), QStringLiteral("missing"));
        library->setHelper(helper.data());
        // With a helper the entry must be absent. Without one, a real ".x" key is written, to show
        // that an existing key is still not read.
        if (withHelper)
            QVERIFY(!Settings::getInstance()->contains(orphan->getSettingsRoot()));
        else
            (*Settings::getInstance())[orphan->getSettingsRoot() + QStringLiteral(".x")] = 1;

        QVERIFY(!orphan->hasProperty(QStringLiteral("x")));
        QVERIFY(!orphan->property(QStringLiteral("x")).isValid());
        QVERIFY(!orphan->removeProperty(QStringLiteral("x")));
        // Setting a property on an account without an entry or helper writes nothing under its
        // root.
        orphan->setProperty(QStringLiteral("y"), 1, false);
        QVERIFY(!Settings::getInstance()->contains(orphan->getSettingsRoot()
                                                   + QStringLiteral(".y")));
        // "plugins" exists because earlier accounts wrote their entries. Only the account created
        // with a helper can see it.
        QCOMPARE(orphan->hasGlobalProperty(QStringLiteral("plugins")), withHelper);
        // Without a helper even an existing key reads nothing.
        QVERIFY(!orphan->globalProperty(orphan->getSettingsRoot() + QStringLiteral(".x")).isValid());
        // Removes the ".x" key written in the no-helper row, so the next row starts with no entry.
        Settings::getInstance()->remove(orphan->getSettingsRoot());
    }

    // expectedDelay and expectedInterval are what the getters report. expectedPeriod is the wait
    // PeriodicCheckTask actually applies between runs. In the second row the getter reports 1000
    // while the task still waits 180000; in the third row the text "soon" reads as a delay of 0.
    void checkTiming_data()
    {
        QTest::addColumn<QVariant>("firstCheckDelay");
        QTest::addColumn<QVariant>("checkInterval");
        QTest::addColumn<int>("expectedDelay");
        QTest::addColumn<int>("expectedInterval");
        QTest::addColumn<int>("expectedPeriod");

        QTest::newRow("defaults") << QVariant() << QVariant() << 60000 << 300000 << 300000;
        QTest::newRow("short interval raised by the wrapper")
            << QVariant(QStringLiteral("0")) << QVariant(QStringLiteral("1000")) << 0 << 1000
            << 180000;
        QTest::newRow("not a number") << QVariant(QStringLiteral("soon"))
                                      << QVariant(QStringLiteral("200000")) << 0 << 200000
                                      << 200000;
    }

    void checkTiming()
    {
        QFETCH(QVariant, firstCheckDelay);
        QFETCH(QVariant, checkInterval);
        QFETCH(int, expectedDelay);
        QFETCH(int, expectedInterval);
        QFETCH(int, expectedPeriod);

        QVariantMap properties;
        if (firstCheckDelay.isValid())
            properties.insert(QStringLiteral("firstCheckDelay"), firstCheckDelay);
        if (checkInterval.isValid())
            properties.insert(QStringLiteral("checkInterval"), checkInterval);
        // The data tag without spaces becomes the account key, e.g. "not a number" becomes
        // "notanumber". Each row therefore gets its own settings entry.
        const QSharedPointer<TimeoutPlugin> box =
            mailbox(QString::fromLatin1(QTest::currentDataTag()).remove(QLatin1Char(' ')),
                    properties);
        QCOMPARE(box->getFirstCheckDelay(), expectedDelay);
        QCOMPARE(box->getCheckInterval(), expectedInterval);

        ManualClock clock;
        PeriodicCheckTask periodic(box->getCheckTask(), box->getFirstCheckDelay(),
                                   box->getCheckInterval(), false, &clock);
        // The task is not ready at exactly the delay, only 1 ms later. For the defaults row: 61000
        // is not ready, 61001 is ready.
        clock.now += expectedDelay;
        QVERIFY(!periodic.readyToInvoke());
        clock.now += 1;
        QVERIFY(periodic.readyToInvoke());
        // The period counts from when afterFinish is called. With the defaults row: afterFinish at
        // 61001, not ready at 361001, ready at 361002.
        periodic.start();
        periodic.afterFinish();
        clock.now += expectedPeriod;
        QVERIFY(!periodic.readyToInvoke());
        clock.now += 1;
        QVERIFY(periodic.readyToInvoke());
    }

    // initLater does not reread at once: the old default of 300000 remains until the event loop
    // runs. QTRY_COMPARE then spins the loop until 200000 is picked up.
    void initLaterRereadsTheTimingInTheEventLoop()
    {
        const QSharedPointer<TimeoutPlugin> box = mailbox(QStringLiteral("later"));
        (*Settings::getInstance())[box->getSettingsRoot() + QStringLiteral(".checkInterval")] =
            200000;
        box->initLater();
        QCOMPARE(box->getCheckInterval(), 300000);
        QTRY_COMPARE(box->getCheckInterval(), 200000);
    }

    // "ok" clears an earlier error. "error" sets one even with an empty message. "none" cancels
    // but keeps an earlier error. "start" emits only checkStarted.
    void runHandlers_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<bool>("errorBefore");
        QTest::addColumn<QStringList>("signalOrder");
        QTest::addColumn<bool>("errorAfter");

        const QStringList ok{"connectionOK", "checkFinished", "checkEnded"};
        QTest::newRow("ok without error") << "ok" << false << ok << false;
        QTest::newRow("ok clears error") << "ok" << true << ok << false;
        QTest::newRow("error") << "error" << false
                               << QStringList{"connectionError", "checkFinished", "checkEnded"}
                               << true;
        QTest::newRow("without status keeps error")
            << "none" << true << QStringList{"checkCancelled", "checkFinished", "checkEnded"}
            << true;
        QTest::newRow("start") << "start" << false << QStringList{"checkStarted"} << false;
    }

    void runHandlers()
    {
        QFETCH(QString, handler);
        QFETCH(bool, errorBefore);
        QFETCH(QStringList, signalOrder);
        QFETCH(bool, errorAfter);

        const QSharedPointer<TimeoutPlugin> box = mailbox(QStringLiteral("run"));
        // The earlier error is set before record() connects, so its signals are not in the log.
        if (errorBefore)
            box->finishCheckError(QStringLiteral("before"));
        QStringList log;
        record(box.data(), &log);
        runHandler(box.data(), handler);

        QCOMPARE(log, signalOrder);
        QCOMPARE(box->hasError(), errorAfter);
        if (handler == QLatin1String("error")) {
            // An error finished with an empty message still carries the account that raised it.
            QCOMPARE(box->getError()->getMessage(), QString());
            QCOMPARE(box->getError()->getPlugin().toStrongRef(), box.staticCast<Plugin>());
        }
    }

    // A run that gave way to an urgent request says so with its end, whichever it is (a run
    // that ignores its cancellation ends later, with an error); the next end and a queued
    // check that will not run end the account's check, and so does a run that starts after
    // a postponement raised too late for the run it was meant for.
    void endAfterAPostponement_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QStringList>("signalOrder");

        QTest::newRow("without status")
            << "none" << QStringList{"checkCancelled", "checkFinished", "checkEnded(postponed)"};
        QTest::newRow("error")
            << "error" << QStringList{"connectionError", "checkFinished", "checkEnded(postponed)"};
        QTest::newRow("ok")
            << "ok" << QStringList{"connectionOK", "checkFinished", "checkEnded(postponed)"};
    }

    void endAfterAPostponement()
    {
        QFETCH(QString, ending);
        QFETCH(QStringList, signalOrder);

        const QSharedPointer<TimeoutPlugin> box = mailbox(QStringLiteral("postponed"));
        QStringList log;
        record(box.data(), &log);
        box->startCheck();
        box->postponeCheck();
        runHandler(box.data(), ending);
        // mid(1) drops the checkStarted from the startCheck call just above. The postponement
        // shows up only on the final checkEnded.
        QCOMPARE(log.mid(1), signalOrder);

        log.clear();
        box->startCheck();
        box->finishCheckOK();
        // The run ended normally, emitting one plain checkEnded. Dropping the check queued by the
        // postponement adds a second one.
        box->dropQueuedCheck();
        QCOMPARE(log, QStringList({"checkStarted", "connectionOK", "checkFinished", "checkEnded",
                                   "checkEnded"}));

        // Raised after its run had ended, the postponement goes with the next run's start: that
        // run, the one queued again, ends the account's check.
        log.clear();
        box->postponeCheck();
        box->startCheck();
        runHandler(box.data(), ending);
        // This row's signals with the last entry made plain. For "ok": checkStarted, connectionOK,
        // checkFinished, checkEnded.
        QStringList notPostponed = signalOrder;
        notPostponed.last() = QStringLiteral("checkEnded");
        QCOMPARE(log, QStringList{"checkStarted"} + notPostponed);
    }

    // setError and clearError are invoked by name through the meta-object system.
    void errorsAreReplacedAndCleared()
    {
        const QSharedPointer<TimeoutPlugin> box = mailbox(QStringLiteral("errors"));
        QStringList log;
        record(box.data(), &log);
        QSharedPointer<PluginError> emitted;
        // The emitted error is captured by reference, so a later check can compare it with the
        // error the account stores.
        connect(box.data(), &Plugin::connectionError,
                [&emitted](QSharedPointer<Plugin>, QSharedPointer<PluginError> error) {
                    emitted = error;
                });

        auto *first = new PluginError(QStringLiteral("first"), box.toWeakRef());
        QVERIFY(QMetaObject::invokeMethod(box.data(), "setError", Q_ARG(PluginError *, first)));
        // A weak pointer shows that replacing the first error releases it, so no other owner kept
        // it.
        QWeakPointer<PluginError> firstStored = box->getError();
        emitted.reset();
        QVERIFY(QMetaObject::invokeMethod(box.data(), "setError",
                                          Q_ARG(PluginError *, new PluginError())));
        QVERIFY(firstStored.toStrongRef().isNull());
        QCOMPARE(emitted, box->getError());
        QCOMPARE(emitted->getMessage(), QString());
        // A default-built error has an empty message and no plugin. Both are reported as they are.
        QVERIFY(emitted->getPlugin().isNull());

        log.clear();
        QVERIFY(QMetaObject::invokeMethod(box.data(), "setError",
                                          Q_ARG(PluginError *, nullptr)));
        // Setting a null error counts as success: connectionOK is emitted and the error is
        // cleared.
        QCOMPARE(log, QStringList{"connectionOK"});
        QVERIFY(!box->hasError());
        QVERIFY(QMetaObject::invokeMethod(box.data(), "clearError"));
        // clearError emits connectionOK again even though no error is set.
        QCOMPARE(log, QStringList({"connectionOK", "connectionOK"}));
    }

    void accountsReachTheHubUntilDisconnected()
    {
        EventProxy *hub = EventProxyFactory::getInstance();
        const QSharedPointer<TimeoutPlugin> first = mailbox(QStringLiteral("hubA"));
        const QSharedPointer<TimeoutPlugin> second = mailbox(QStringLiteral("hubB"));
        first->connectToEventProxy(hub);
        second->connectToEventProxy(hub);
        QStringList ids;
        QList<unsigned int> counts;
        const auto onOk = connect(hub, &EventProxy::connectionOK,
                                  [&ids](QSharedPointer<Plugin> plugin) { ids << plugin->getId(); });
        const auto onCount = connect(hub, &EventProxy::mailboxCount,
                                     [&counts](MailboxEvent::CountEvent event) {
                                         counts << event.getCount();
                                     });
        // The cast lets the test emit the mailbox's own mailboxCount signal directly.
        auto *firstBox = static_cast<MailboxPlugin *>(first.data());

        first->finishCheckOK();
        // This count of 3 is the only one expected at the hub. The count of 4 below is emitted
        // after the account was disconnected and disposed.
        emit firstBox->mailboxCount(MailboxEvent::CountEvent({}, QDateTime(), 3));
        first->disconnectFromEventProxy(hub);
        first->dispose();
        first->finishCheckOK();
        emit firstBox->mailboxCount(MailboxEvent::CountEvent({}, QDateTime(), 4));
        second->finishCheckOK();
        // These connections capture local lists by reference. Disconnecting them keeps later
        // emissions on the hub from writing into freed memory.
        disconnect(onOk);
        disconnect(onCount);

        QCOMPARE(ids, QStringList({QStringLiteral("hubA"), QStringLiteral("hubB")}));
        QCOMPARE(counts, QList<unsigned int>{3});
    }

    void ownersShareOneCountAndDeleteLater()
    {
        QSharedPointer<Plugin> base = mailbox(QStringLiteral("owner"));
        QPointer<Plugin> watch = base.data();
        QSharedPointer<MailboxPlugin> typed =
            static_cast<MailboxPlugin *>(base.data())->toSharedPointer();
        // toWeakPointer refers to the same object and count as base.
        QCOMPARE(base->toWeakPointer().toStrongRef(), base);

        base.reset();
        // Running the event loop while typed still owns the account shows that dropping one owner
        // deletes nothing.
        QCoreApplication::processEvents();
        QVERIFY(!watch.isNull());
        typed.reset();
        // Deletion waits for the event loop; the gone owner is not made again meanwhile.
        QVERIFY(!watch.isNull());
        // Once the last owner is gone, toSharedPointer returns null rather than reviving the
        // account. The object itself is deleted only after the event loop runs.
        QVERIFY(watch->toSharedPointer().isNull());
        QTRY_VERIFY(watch.isNull());
    }

    void timeoutValidationIsAnUrgentRunOfTheValidationTask()
    {
        const QSharedPointer<TimeoutPlugin> box = mailbox(QStringLiteral("validate"));
        // The scheduler is shared, so requests from earlier tests are cleared before counting.
        scheduler.enqueued.clear();
        scheduler.urgentFlags.clear();
        box->validateConnection();
        QCOMPARE(scheduler.enqueued.size(), 1);
        QCOMPARE(scheduler.enqueued.first().toStrongRef(), box->getValidateTask());
        QCOMPARE(scheduler.urgentFlags, QList<bool>{true});
    }

    void protocolValidationSwitchesTheAccountOnAndConnects()
    {
        const QSharedPointer<ProtocolPlugin> im =
            account(FixtureLibrary::protocolPlugin(), QStringLiteral("im"))
                .staticCast<ProtocolPlugin>();
        // A fresh account starts enabled, since one switch turns it off.
        im->switchActivation();
        QVERIFY(!im->isEnabled());
        im->switchActivation();
        QVERIFY(im->isEnabled());
        im->setEnabled(false);
        // Validation on a disabled account turns it back on and connects it.
        im->validateConnection();
        QVERIFY(im->isEnabled());
        QVERIFY(im->isConnected());
    }

    void communityIdIsPortalAndLogin()
    {
        const QSharedPointer<CommunityPlugin> community =
            account(FixtureLibrary::communityPlugin(), QStringLiteral("login"))
                .staticCast<CommunityPlugin>();
        QCOMPARE(community->getPortalName(), QStringLiteral("portal"));
        // The id is the portal name, "::", then the login.
        QCOMPARE(community->getId(), QStringLiteral("portal::login"));

        // With a mailbox plugin's information, the portal name is empty and only "::login"
        // remains.
        community->setInfo(library->info(FixtureLibrary::mailboxPlugin()));
        QCOMPARE(community->getPortalName(), QString());
        QCOMPARE(community->getId(), QStringLiteral("::login"));
    }

    void aGoneInformationObjectLeavesNoDanglingName()
    {
        const QSharedPointer<Plugin> plugin =
            account(FixtureLibrary::mailboxPlugin(), QStringLiteral("retired"));
        QVERIFY(!plugin->getName().isEmpty());
        // Built with a null helper. The plugin must notice when this object is deleted.
        auto *info = new MailboxPluginInfo(QPointer<IPluginHelper>(), QStringLiteral("retired"));
        plugin->setInfo(info);
        delete info;
        QVERIFY(!plugin->getInfo());
        // After the information object is deleted, getInfo returns null and the name falls back to
        // an empty string.
        QCOMPARE(plugin->getName(), QString());
    }

    void moodTaskRunsOnceSoon()
    {
        const QSharedPointer<CommunityPlugin> community =
            account(FixtureLibrary::communityPlugin(), QStringLiteral("mood"))
                .staticCast<CommunityPlugin>();
        // Only timings is cleared, so the task is checked through scheduled.last().
        scheduler.timings.clear();
        community->enqueueSetMoodTask(community->getCheckTask());
        QCOMPARE(scheduler.timings, QList<QVariantList>{QVariantList({0, 60000, true})});
        QCOMPARE(scheduler.scheduled.last().toStrongRef(), community->getCheckTask());
    }

    void authorizationWindowRequests()
    {
        const QSharedPointer<CommunityPlugin> community =
            account(FixtureLibrary::communityPlugin(), QStringLiteral("auth"))
                .staticCast<CommunityPlugin>();
        // Before any factory is set, the call is still accepted and nothing is recorded.
        QVERIFY(QMetaObject::invokeMethod(community.data(), "showAuthorizationWindow"));

        WindowFactory factory;
        CommunityPlugin::setAuthorizationWindowFactory(&factory);
        QVERIFY(QMetaObject::invokeMethod(community.data(), "showAuthorizationWindow"));
        QVERIFY(QMetaObject::invokeMethod(community.data(), "showAuthorizationWindow"));
        QTRY_COMPARE(factory.requests.size(), 2);
        QCOMPARE(factory.requests.first(), community);

        // While the settings object's dynamic "offline" property is true, the request must not
        // reach the factory. The count stays at 2.
        Settings::getInstance()->QObject::setProperty("offline", true);
        QVERIFY(QMetaObject::invokeMethod(community.data(), "showAuthorizationWindow"));
        // Gives any request that arrives later a chance to reach the factory before the count is
        // checked.
        QCoreApplication::processEvents();
        Settings::getInstance()->QObject::setProperty("offline", QVariant());
        QCOMPARE(factory.requests.size(), 2);
        // The factory is a local object, so it is unset before it goes out of scope.
        CommunityPlugin::setAuthorizationWindowFactory(nullptr);
    }

    // Times in the first minute after midnight, with seconds ignored, gain 100 ms. 00:01 is left
    // as it is, and a null value stays null.
    void fixZeroTime_data()
    {
        QTest::addColumn<QDateTime>("dateTime");
        QTest::addColumn<QDateTime>("expected");
        const QDate day(2010, 5, 1);
        QTest::newRow("midnight") << QDateTime(day, QTime(0, 0)) << QDateTime(day, QTime(0, 0, 0, 100));
        QTest::newRow("seconds ignored") << QDateTime(day, QTime(0, 0, 45))
                                         << QDateTime(day, QTime(0, 0, 45, 100));
        QTest::newRow("one minute past") << QDateTime(day, QTime(0, 1)) << QDateTime(day, QTime(0, 1));
        QTest::newRow("null") << QDateTime() << QDateTime();
    }

    void fixZeroTime()
    {
        QFETCH(QDateTime, dateTime);
        QFETCH(QDateTime, expected);
        CommunityPlugin::fixZeroTime(dateTime);
        QCOMPARE(dateTime, expected);
    }

    void fixZeroTimeByText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("expected");
        // Only the exact text "00:00" turns 23:59:59.950 into 00:00:00.050. "0:00", "00:00:00" and
        // " 00:00" leave the time unchanged.
        QTest::newRow("exact") << "00:00" << QTime(0, 0, 0, 50);
        QTest::newRow("short hour") << "0:00" << QTime(23, 59, 59, 950);
        QTest::newRow("seconds") << "00:00:00" << QTime(23, 59, 59, 950);
        QTest::newRow("spaces") << " 00:00" << QTime(23, 59, 59, 950);
    }

    void fixZeroTimeByText()
    {
        QFETCH(QString, text);
        QFETCH(QTime, expected);
        // Every row starts from the same time, so rows that change nothing expect 23:59:59.950
        // back.
        QTime time(23, 59, 59, 950);
        CommunityPlugin::fixZeroTime(time, text);
        QCOMPARE(time, expected);
    }
};

HOLLET_TEST_MAIN(TestPlugin)
#include "tst_plugin.moc"
