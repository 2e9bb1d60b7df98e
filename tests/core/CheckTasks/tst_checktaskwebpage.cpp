// The page status machine of web page check tasks against a scripted page server: answers
// inside the request, a withheld lock, answers nobody asked for, unlocks while connecting.

#include <QtTest>

#include <fakewebpage.h>

#include "checktaskfakes.h"
#include "testmain.h"

namespace {

// A web page task that the test drives step by step and whose statuses it records.
class PageTask : public CheckTaskWebPage
{
    Q_OBJECT
public:
    // Tests the page status machine of CheckTaskWebPage against a scripted page server that logs
    // each message it receives and answers connect, lock and unlock inside the request unless a
    // flag withholds the answer. PageTask records every statusChanged value and exposes the
    // protected lock and unlock steps, so tests drive them one at a time. Each test compares
    // recorded statuses, the server's message log and the lock holder; lockedTask() returns a task
    // already holding the lock, with both records cleared. Unsolicited server messages check what
    // the task does outside the normal connect, lock, unlock, disconnect order.
    explicit PageTask(QWeakPointer<TimeoutPlugin> plugin)
        : CheckTaskWebPage(plugin)
    {
        connect(this, &CheckTaskWebPage::statusChanged, this,
                [this](PageStatus status) { statuses << int(status); });
    }

    QString toString() const override { return QStringLiteral("PageTask"); }
    // Starts like a real check: marked as started, then a lock is requested.
    void start() override
    {
        markAsStarted();
        requirePageLock();
    }
    // abort() reports an error and cancel() ends without a status, so the after hooks see a run
    // that ended.
    void abort() override { finishError(QStringLiteral("aborted")); }
    void cancel() override { finishWithoutStatus(); }

    using CheckTaskWebPage::onWebPageDisonnected;
    using CheckTaskWebPage::requirePageLock;
    using CheckTaskWebPage::requirePageUnlock;

    // Zero while no page is attached, so callers need not check for a page first.
    quint64 client() const { return getWebPage() ? getWebPage()->getClientId() : 0; }

    QList<int> statuses;
};

using Statuses = QList<int>;
// Plain ints, so the QList<int> comparisons print readable values.
constexpr int disconnected = CheckTaskWebPage::PageDisconnected;
constexpr int connecting = CheckTaskWebPage::PageConnecting;
constexpr int connectedStatus = CheckTaskWebPage::PageConnected;
constexpr int locking = CheckTaskWebPage::PageLocking;
constexpr int lockedStatus = CheckTaskWebPage::PageLocked;
constexpr int unlocking = CheckTaskWebPage::PageUnlocking;

} // namespace

class TestCheckTaskWebPage : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<ScriptedPageServer> server;
    QSharedPointer<TestCommunityPlugin> plugin;

    QSharedPointer<PageTask> makeTask()
    {
        // The task holds the plugin only weakly.
        return QSharedPointer<PageTask>::create(plugin.staticCast<TimeoutPlugin>().toWeakRef());
    }

    // A task that holds the lock, with its records cleared.
    QSharedPointer<PageTask> lockedTask()
    {
        QSharedPointer<PageTask> task = makeTask();
        // Answered inside the request, so the task is locked when this returns.
        task->requirePageLock();
        task->statuses.clear();
        server->log.clear();
        return task;
    }

private slots:
    void init()
    {
        server.reset(new ScriptedPageServer(CheckTaskWebPage::serverName()));
        plugin = (new TestCommunityPlugin)->toSharedPointer().staticCast<TestCommunityPlugin>();
    }

    void cleanup()
    {
        plugin.reset();
        server.reset();
    }

    // A new task has no page, and afterFinish() creates none, so the server sees nothing.
    void newTaskHasNoPage()
    {
        const QSharedPointer<PageTask> task = makeTask();
        QCOMPARE(int(task->getStatus()), disconnected);
        QVERIFY(!task->getNeedImages());
        task->afterFinish();
        QVERIFY(!task->getWebPage());
        QVERIFY(server->log.isEmpty());
    }

    // Unlocking a task that never locked attaches a page but changes no status and sends no
    // message.
    void unlockWithoutPageSendsNothing()
    {
        const QSharedPointer<PageTask> task = makeTask();
        task->requirePageUnlock();
        QVERIFY(task->getWebPage());
        QVERIFY(task->statuses.isEmpty());
        QVERIFY(server->log.isEmpty());
    }

    void serverAnswersAtOnce_data()
    {
        QTest::addColumn<bool>("needImages");
        QTest::addColumn<QString>("imageMessage");
        QTest::newRow("images off") << false << "images:off";
        QTest::newRow("images on") << true << "images:on";
    }

    // With immediate answers one lock request passes through all four statuses, and the images
    // message follows the lock according to setNeedImages(); unlocking then disconnects and frees
    // the lock.
    void serverAnswersAtOnce()
    {
        QFETCH(bool, needImages);
        QFETCH(QString, imageMessage);
        const QSharedPointer<PageTask> task = makeTask();
        task->setNeedImages(needImages);
        task->requirePageLock();
        QCOMPARE(task->statuses, (Statuses{connecting, connectedStatus, locking, lockedStatus}));
        QCOMPARE(server->log, (QStringList{"connect", "lock", imageMessage}));
        QCOMPARE(server->getLockHolder(), task->client());

        task->requirePageUnlock();
        QCOMPARE(task->statuses.mid(4), (Statuses{unlocking, disconnected}));
        QCOMPARE(server->log.mid(3), (QStringList{"unlock", "disconnect"}));
        QCOMPARE(server->getLockHolder(), quint64(0));
        QVERIFY(!server->isConnected(task->client()));
    }

    // One task keeps its page across checks; a second task gets its own page and waits in Locking
    // while the first holds the lock.
    void everyCheckUsesTheSamePage()
    {
        const QSharedPointer<PageTask> first = makeTask();
        const QSharedPointer<PageTask> second = makeTask();
        first->requirePageLock();
        FakeWebPage *page = first->getWebPage();
        first->requirePageUnlock();
        first->requirePageLock();
        QCOMPARE(first->getWebPage(), page);
        QCOMPARE(page->getServerName(), QStringLiteral("VelmoraServer"));
        second->requirePageLock();
        QVERIFY(second->getWebPage() != page);
        QCOMPARE(int(second->getStatus()), locking);
    }

    // A second lock request while Locking sends no new lock, and the images message goes out only
    // once the lock is granted.
    void withheldLockIsAwaitedAndNotAskedTwice()
    {
        server->answerLock = false;
        const QSharedPointer<PageTask> task = makeTask();
        task->requirePageLock();
        QCOMPARE(int(task->getStatus()), locking);
        task->requirePageLock();
        QCOMPARE(server->log, (QStringList{"connect", "lock"}));

        server->grantLock(task->client());
        QCOMPARE(int(task->getStatus()), lockedStatus);
        QCOMPARE(server->log, (QStringList{"connect", "lock", "images:off"}));
    }

    // The server sends Locked unasked: a locked task gives the lock back, a task whose unlock is
    // pending sends nothing more, and a disconnected task has nothing to return.
    void unaskedLock_data()
    {
        QTest::addColumn<bool>("holdLock");
        QTest::addColumn<bool>("unlockPending");
        QTest::addColumn<Statuses>("statuses");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("while locked: given back") << true << false << Statuses{unlocking, disconnected}
                                                  << QStringList{"unlock", "disconnect"};
        QTest::newRow("while unlocking: no second unlock") << true << true << Statuses{}
                                                           << QStringList{};
        QTest::newRow("while disconnected: nothing to give back") << false << false << Statuses{}
                                                                  << QStringList{};
    }

    void unaskedLock()
    {
        QFETCH(bool, holdLock);
        QFETCH(bool, unlockPending);
        QFETCH(Statuses, statuses);
        QFETCH(QStringList, messages);
        // Withholding the unlock answer keeps the pending row in Unlocking.
        server->answerUnlock = !unlockPending;
        QSharedPointer<PageTask> task = makeTask();
        if (holdLock)
            task = lockedTask();
        else
            task->requirePageUnlock();
        if (unlockPending) {
            task->requirePageUnlock();
            task->statuses.clear();
            server->log.clear();
        }
        server->sendLocked(task->client());
        QCOMPARE(task->statuses, statuses);
        QCOMPARE(server->log, messages);
    }

    // An unsolicited unlock drops the task to Disconnected and disconnects; a second one repeats
    // both, even though the task is already disconnected.
    void unaskedUnlockEndsTheLock()
    {
        const QSharedPointer<PageTask> task = lockedTask();
        server->sendUnlocked(task->client());
        QCOMPARE(task->statuses, Statuses{disconnected});
        QCOMPARE(server->log, QStringList{"disconnect"});
        // A second one reports the status and disconnects again.
        server->sendUnlocked(task->client());
        QCOMPARE(task->statuses, (Statuses{disconnected, disconnected}));
        QCOMPARE(server->log, (QStringList{"disconnect", "disconnect"}));
    }

    // An unlock before the connect answer goes through Unlocking to Disconnected; the late
    // Connected message then changes nothing and asks for no lock.
    void unlockWhileConnecting()
    {
        server->answerConnect = false;
        const QSharedPointer<PageTask> task = makeTask();
        task->requirePageLock();
        QCOMPARE(int(task->getStatus()), connecting);
        task->requirePageUnlock();
        QCOMPARE(task->statuses, (Statuses{connecting, unlocking, disconnected}));
        QCOMPARE(server->log, (QStringList{"connect", "unlock", "disconnect"}));
        // The late connection is ignored: no lock is asked for.
        server->sendConnected(task->client());
        QCOMPARE(int(task->getStatus()), disconnected);
        QCOMPARE(server->log.count("lock"), 0);
    }

    // A lock requested during a pending unlock waits; after the unlock answer the task
    // disconnects, reconnects and locks in one go.
    void lockAskedWhileUnlockingIsServedAfterTheUnlock()
    {
        server->answerUnlock = false;
        const QSharedPointer<PageTask> task = lockedTask();
        task->requirePageUnlock();
        task->requirePageLock();
        QCOMPARE(int(task->getStatus()), unlocking);
        QCOMPARE(server->log, QStringList{"unlock"});

        server->sendUnlocked(task->client());
        QCOMPARE(task->statuses,
                 (Statuses{unlocking, disconnected, connecting, connectedStatus, locking, lockedStatus}));
        QCOMPARE(server->log, (QStringList{"unlock", "disconnect", "connect", "lock", "images:off"}));
        QCOMPARE(server->getLockHolder(), task->client());
    }

    // A later unlock cancels that queued lock request, so only the original unlock and disconnect
    // are sent.
    void unlockCancelsALockAskedWhileUnlocking()
    {
        server->answerUnlock = false;
        const QSharedPointer<PageTask> task = lockedTask();
        task->requirePageUnlock();
        task->requirePageLock();
        task->requirePageUnlock();
        server->sendUnlocked(task->client());
        QCOMPARE(int(task->getStatus()), disconnected);
        QCOMPARE(server->log, (QStringList{"unlock", "disconnect"}));
    }

    void afterHooksGiveThePageBack_data()
    {
        QTest::addColumn<bool>("abort");
        QTest::newRow("afterFinish") << false;
        QTest::newRow("afterAbort") << true;
    }

    // Both hooks give the page back even while the lock is withheld, and because the run never
    // reported its end, the account gets the connection error and checkFinished.
    void afterHooksGiveThePageBack()
    {
        QFETCH(bool, abort);
        server->answerLock = false;
        const QSharedPointer<PageTask> task = makeTask();
        task->start();
        QVERIFY(task->isRunning());
        if (abort)
            task->afterAbort();
        else
            task->afterFinish();
        QCOMPARE(int(task->getStatus()), disconnected);
        QCOMPARE(server->log, (QStringList{"connect", "lock", "unlock", "disconnect"}));
        // The run never reported its end: the account gets the connection error.
        QVERIFY(!task->isRunning());
        QCOMPARE(plugin->log.last(), QStringLiteral("checkFinished"));
        QVERIFY(plugin->log.contains(QStringLiteral("connectionError:Błąd połączenia")));
    }

    // With no server, a lock attempt logs a warning and falls back to Disconnected instead of
    // staying in Connecting, so a later attempt with a new server locks normally.
    void serverGoneLeavesNoStepWaiting()
    {
        const QSharedPointer<PageTask> task = makeTask();
        server.reset();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No page server named"));
        task->requirePageLock();
        QCOMPARE(task->statuses, (Statuses{connecting, disconnected}));
        // The next check can ask again.
        server.reset(new ScriptedPageServer(CheckTaskWebPage::serverName()));
        task->requirePageLock();
        QCOMPARE(int(task->getStatus()), lockedStatus);
    }

    // Destroying the holder frees the lock and destroying a queued task removes its place, so the
    // lock passes to the remaining waiting task; it is polled since the handover need not be
    // immediate.
    void destroyedTaskLosesItsLockAndPlace()
    {
        QSharedPointer<PageTask> holder = lockedTask();
        QSharedPointer<PageTask> queued = makeTask();
        QSharedPointer<PageTask> waiting = makeTask();
        queued->requirePageLock();
        waiting->requirePageLock();
        QCOMPARE(server->getWaitingClients(), (QList<quint64>{queued->client(), waiting->client()}));
        const quint64 queuedClient = queued->client();
        queued.reset();
        holder.reset();
        QTRY_COMPARE(server->getLockHolder(), waiting->client());
        QVERIFY(!server->getWaitingClients().contains(queuedClient));
        QCOMPARE(int(waiting->getStatus()), lockedStatus);
    }
};

HOLLET_TEST_MAIN(TestCheckTaskWebPage)
#include "tst_checktaskwebpage.moc"
