// Outcomes of page scraper runs by processor status, abort, cancel and init, with the page
// server answering inside each request unless a test withholds the unlock.

#include <QtTest>

#include "Community/cmessageevent.h"
#include "checktaskfakes.h"
#include "testmain.h"

namespace {

// Tests the page scrapper check task in the GUI thread against a scripted page server, with a fake
// plugin recording the check's log lines. Each test starts the task, drives its scripted processor
// with finish(), report() or emitEvent(), and lets the server send or withhold its unlock. It then
// compares the plugin log, the server log and the lock holder. The server answers each request at
// once unless answerUnlock is cleared, which holds the result back until the page is returned.
const QString connectionError = QStringLiteral("connectionError:Błąd połączenia");

} // namespace

class TestCheckTaskPageScrapper : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<ScriptedPageServer> server;
    QSharedPointer<TestCommunityPlugin> plugin;
    QSharedPointer<TestScrapper> task;

private slots:
    // A new server per test starts with an empty log and no lock holder; the task holds the plugin
    // only weakly.
    void init()
    {
        server.reset(new ScriptedPageServer(CheckTaskWebPage::serverName()));
        plugin = (new TestCommunityPlugin)->toSharedPointer().staticCast<TestCommunityPlugin>();
        task = QSharedPointer<TestScrapper>::create(plugin.staticCast<CommunityPlugin>().toWeakRef());
    }

    // Dropped in reverse order of creation, so the server outlives task and plugin.
    void cleanup()
    {
        task.reset();
        plugin.reset();
        server.reset();
    }

    void toStringNamesTheTask()
    {
        QCOMPARE(task->toString(), QStringLiteral("CommunityTaskPageScrapper"));
    }

    // Statuses 1 and 2 end in connectionError; both 0 and 3 end in connectionOK.
    void outcomeByProcessorStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("log");
        const QStringList ok{"checkStarted", "connectionOK", "checkFinished"};
        const QStringList failed{"checkStarted", connectionError, "checkFinished"};
        QTest::newRow("0 success") << 0 << ok;
        QTest::newRow("1 failure") << 1 << failed;
        QTest::newRow("2 failure") << 2 << failed;
        QTest::newRow("3 neither") << 3 << ok;
    }

    void outcomeByProcessorStatus()
    {
        QFETCH(int, status);
        QFETCH(QStringList, log);
        task->start();
        QVERIFY(task->isRunning());
        // Locked right after start() because the server answers inside the request.
        QCOMPARE(int(task->getStatus()), int(CheckTaskWebPage::PageLocked));
        QCOMPARE(task->processor->starts, 1);
        task->processor->finish(PageProcessor::Status(status));
        QVERIFY(!task->isRunning());
        QCOMPARE(plugin->log, log);
        // The result is reported only once the page is back.
        QCOMPARE(server->log.mid(server->log.indexOf("unlock")), (QStringList{"unlock", "disconnect"}));
        QCOMPARE(server->getLockHolder(), quint64(0));
    }

    // With the unlock withheld, a finished processor leaves the task running with only
    // checkStarted logged; the client's own unlock request completes the check.
    void resultWaitsForThePage()
    {
        server->answerUnlock = false;
        task->start();
        task->processor->finish(PageProcessor::StatusOK);
        QVERIFY(task->isRunning());
        QCOMPARE(plugin->log, QStringList{"checkStarted"});
        server->answerUnlock = true;
        server->clientRequestUnlock(task->getWebPage()->getClientId());
        QVERIFY(!task->isRunning());
        QCOMPARE(plugin->log.last(), QStringLiteral("checkFinished"));
    }

    // abort() stops the processor, but the error is reported only once the server says the page is
    // unlocked.
    void abortEndsWithErrorOnceThePageIsBack()
    {
        server->answerUnlock = false;
        task->start();
        task->abort();
        QCOMPARE(task->processor->aborts, 1);
        QVERIFY(task->isRunning());
        server->sendUnlocked(task->getWebPage()->getClientId());
        QVERIFY(!task->isRunning());
        QCOMPARE(plugin->log, (QStringList{"checkStarted", connectionError, "checkFinished"}));
    }

    // A success reported after abort() but before the page is back replaces the abort's error.
    void successAfterAbortBeforeThePageIsBack()
    {
        server->answerUnlock = false;
        task->start();
        QPointer<ScriptedProcessor> processor = task->processor;
        task->abort();
        processor->report(PageProcessor::StatusOK);
        server->sendUnlocked(task->getWebPage()->getClientId());
        QCOMPARE(plugin->log, (QStringList{"checkStarted", "connectionOK", "checkFinished"}));
    }

    // cancel() ends the check at once and frees the lock; the QPointer keeps the processor
    // reachable, and its late error is ignored.
    void cancelEndsWithoutStatusAndIgnoresTheLateResult()
    {
        task->start();
        QPointer<ScriptedProcessor> processor = task->processor;
        task->cancel();
        QVERIFY(!task->isRunning());
        QCOMPARE(processor->aborts, 1);
        QCOMPARE(server->getLockHolder(), quint64(0));
        processor->report(PageProcessor::StatusError);
        QCOMPARE(plugin->log, (QStringList{"checkStarted", "checkCancelled", "checkFinished"}));
    }

    // With no run, abort, cancel and init reach neither plugin nor server.
    void idleTaskIgnoresAbortCancelAndInit()
    {
        task->abort();
        task->cancel();
        task->init();
        QVERIFY(plugin->log.isEmpty());
        QVERIFY(server->log.isEmpty());
    }

    // init() during a run cancels it and destroys the processor, nulling the QPointer; the next
    // start creates a second one.
    void initDuringRunEndsItAndMakesANewProcessor()
    {
        task->start();
        QPointer<ScriptedProcessor> first = task->processor;
        task->init();
        QVERIFY(first.isNull());
        QVERIFY(!task->isRunning());
        QCOMPARE(plugin->log, (QStringList{"checkStarted", "checkCancelled", "checkFinished"}));
        QCOMPARE(server->getLockHolder(), quint64(0));
        task->start();
        QCOMPARE(task->created, 2);
    }

    // Three checks reuse one processor, which is started three times.
    void oneProcessorServesEveryCheck()
    {
        for (int check = 0; check < 3; ++check) {
            task->start();
            task->processor->finish(PageProcessor::StatusOK);
            QVERIFY(!task->isRunning());
        }
        QCOMPARE(task->created, 1);
        QCOMPARE(task->processor->starts, 3);
    }

    // The page is unlocked by the server before the processor reports, so its later success
    // becomes a connection error; the first run's success is not carried over.
    void droppedPageNeverReportsSuccess()
    {
        // A first run leaves a successful result behind.
        task->start();
        task->processor->finish(PageProcessor::StatusOK);
        plugin->log.clear();
        // The second run loses the page before its processor has reported.
        task->start();
        server->sendUnlocked(task->getWebPage()->getClientId());
        QVERIFY(task->isRunning());
        QCOMPARE(plugin->log, QStringList{"checkStarted"});
        // What the processor then reports was done on a page the task no longer held.
        task->processor->finish(PageProcessor::StatusOK);
        QVERIFY(!task->isRunning());
        QCOMPARE(plugin->log, (QStringList{"checkStarted", connectionError, "checkFinished"}));
    }

    // With the plugin gone, start() neither runs nor creates a processor, and afterFinish() leaves
    // the page disconnected with no lock taken.
    void pluginGoneAtStartReportsNothing()
    {
        plugin.reset();
        task->start();
        QVERIFY(!task->isRunning());
        QCOMPARE(task->created, 0);
        task->afterFinish();
        QCOMPARE(int(task->getStatus()), int(CheckTaskWebPage::PageDisconnected));
        QCOMPARE(server->getLockHolder(), quint64(0));
    }

    // An event emitted by the processor reaches the plugin's retrievedEvent signal before
    // emitEvent() returns, together with a live plugin pointer.
    void eventsReachThePluginThroughTheRetriever()
    {
        QList<QSharedPointer<CommunityEvent::Event>> received;
        connect(plugin.data(), &CommunityPlugin::retrievedEvent, this,
                [&received](QSharedPointer<CommunityEvent::Event> event, QSharedPointer<CommunityPlugin> from) {
                    QVERIFY(from);
                    received << event;
                });
        task->start();
        const QSharedPointer<CommunityEvent::Event> event(new CommunityEvent::MessageEvent());
        task->processor->emitEvent(event);
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first(), event);
    }
};

HOLLET_TEST_MAIN(TestCheckTaskPageScrapper)
#include "tst_checktaskpagescrapper.moc"
