/*
 * Tests the run lifecycle of PluginCheckTask through ManualCheckTask, whose start() only marks the
 * run started and whose abort() and cancel() do nothing, so each test ends the run itself. init()
 * builds a fresh TimeoutPlugin account from the fixture library and a task that holds only a weak
 * reference to it. It then records every check signal of the account and task into journal, plus
 * the account's connectionOK and connectionError signals. Tests compare events(), the journal
 * joined with commas, to assert which signals came and in what order.
 */
#include <QSignalSpy>
#include <QtTest>

#include "../Plugin/fixturelibrary.h"
#include "Plugin/pluginerror.h"
#include "Plugin/pluginhelper.h"
#include "Plugin/timeoutplugin.h"
#include "eventproxy.h"
#include "eventproxyfactory.h"
#include "pluginchecktask.h"
#include "testmain.h"

namespace {

// A check that starts and then waits for the test to end it.
class ManualCheckTask : public PluginCheckTask
{
    Q_OBJECT
public:
    using PluginCheckTask::PluginCheckTask;
    QString toString() const override { return QStringLiteral("ManualCheckTask"); }
    // The run stays open until the test calls a finish method or one of the after* hooks.
    void start() override { markAsStarted(); }
    void abort() override {}
    void cancel() override {}
};

} // namespace

class TestPluginCheckTask : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newTaskIsIdle();
    void startTellsTheAccount();
    void startWithAccountGone();
    void finishOK();
    void finishErrorKeepsTheMessage();
    void finishWithoutStatusLeavesTheError();
    void finishesOutsideARunAreRefused_data();
    void finishesOutsideARunAreRefused();
    void abandonedRunReportsConnectionError_data();
    void abandonedRunReportsConnectionError();
    void enabledFollowsTheAccount();
    void migrationMovesAccountAndTask();

private:
    // For example, a journal of "checkStarted" and "checkFinished" gives
    // "checkStarted,checkFinished", and an empty journal gives an empty string, which tests
    // compare with QString().
    QString events() const { return journal.join(QLatin1Char(',')); }

    QScopedPointer<PluginHelper> helper;
    QScopedPointer<FixtureLibrary> library;
    QSharedPointer<TimeoutPlugin> account;
    // Holds a weak reference to account, so dropping account (as startWithAccountGone does) leaves
    // the task without one.
    QSharedPointer<ManualCheckTask> task;
    // Cleared at each init(), so each test sees only the signals of its own calls.
    QStringList journal;
};

void TestPluginCheckTask::initTestCase()
{
    EventProxy *hub = EventProxyFactory::getInstance();
    // Only the event hub is given; every other collaborator is null.
    helper.reset(new PluginHelper(nullptr, nullptr, nullptr, hub, nullptr, nullptr));
    library.reset(new FixtureLibrary(helper.data()));
    // Fails the whole case if the fixture library did not load, with its error string as the
    // message.
    QVERIFY2(library->isLoaded(), qPrintable(library->errorString()));
}

void TestPluginCheckTask::init()
{
    journal.clear();
    account = library->createAccount(FixtureLibrary::communityPlugin(), QStringLiteral("a1"),
                                      EventProxyFactory::getInstance())
                  .objectCast<TimeoutPlugin>();
    QVERIFY(account);
    task.reset(new ManualCheckTask(account.toWeakRef()));
    const auto note = [this](const QString &what) { journal.append(what); };
    connect(account.data(), &TimeoutPlugin::checkStarted, this, [=] { note("checkStarted"); });
    connect(account.data(), &TimeoutPlugin::checkFinished, this, [=] { note("checkFinished"); });
    connect(account.data(), &TimeoutPlugin::checkCancelled, this, [=] { note("checkCancelled"); });
    connect(account.data(), &Plugin::connectionOK, this, [=] { note("connectionOK"); });
    connect(account.data(), &Plugin::connectionError, this, [=] { note("connectionError"); });
    connect(task.data(), &PluginCheckTask::finishedOK, this, [=] { note("finishedOK"); });
    connect(task.data(), &PluginCheckTask::finishedError, this, [=] { note("finishedError"); });
    connect(task.data(), &PluginCheckTask::finishedWithoutStatus, this,
            [=] { note("finishedWithoutStatus"); });
}

void TestPluginCheckTask::cleanup()
{
    task.reset();
    account.reset();
}

void TestPluginCheckTask::newTaskIsIdle()
{
    QVERIFY(!task->isRunning());
    // Ending a task that never started emits nothing.
    task->afterFinish();
    QCOMPARE(events(), QString());
}

void TestPluginCheckTask::startTellsTheAccount()
{
    task->start();
    QVERIFY(task->isRunning());
    QCOMPARE(events(), QStringLiteral("checkStarted"));
}

void TestPluginCheckTask::startWithAccountGone()
{
    QPointer<TimeoutPlugin> watch = account.data();
    account.reset();
    // Polls until the QPointer reports the account destroyed, so start() really runs with no
    // account.
    QTRY_VERIFY(!watch);
    task->start();
    QVERIFY(!task->isRunning());
    QVERIFY(!task->isEnabled());
    task->finishOK();
    QCOMPARE(events(), QString());
}

void TestPluginCheckTask::finishOK()
{
    task->start();
    task->finishOK();
    QVERIFY(!task->isRunning());
    // On success the account's connectionOK comes before its checkFinished, and the task's
    // finishedOK comes last.
    QCOMPARE(events(), QStringLiteral("checkStarted,connectionOK,checkFinished,finishedOK"));
}

void TestPluginCheckTask::finishErrorKeepsTheMessage()
{
    // Quotes, markup, an entity and non-ASCII letters must reach the account's error unchanged.
    const QString message = QStringLiteral("Zły login \"x\" <b>&amp;</b> ąę");
    task->start();
    task->finishError(message);
    QVERIFY(!task->isRunning());
    QCOMPARE(events(), QStringLiteral("checkStarted,connectionError,checkFinished,finishedError"));
    QVERIFY(account->getError());
    QCOMPARE(account->getError()->getMessage(), message);
}

void TestPluginCheckTask::finishWithoutStatusLeavesTheError()
{
    task->start();
    task->finishError(QStringLiteral("first"));
    // Cleared so that only the second run's signals are compared.
    journal.clear();
    task->start();
    task->finishWithoutStatus();
    // A finish without status emits checkCancelled instead of a connection signal and keeps the
    // first run's error.
    QCOMPARE(events(), QStringLiteral("checkStarted,checkCancelled,checkFinished,finishedWithoutStatus"));
    QCOMPARE(account->getError()->getMessage(), QStringLiteral("first"));
}

void TestPluginCheckTask::finishesOutsideARunAreRefused_data()
{
    QTest::addColumn<QString>("finish");
    QTest::newRow("ok") << "ok";
    QTest::newRow("error") << "error";
    QTest::newRow("without status") << "none";
}

void TestPluginCheckTask::finishesOutsideARunAreRefused()
{
    QFETCH(QString, finish);
    // QTest fails the test if this warning is not logged, so each finish call outside a run must
    // warn.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("checkTask is not running !!!!$"));
    if (finish == "ok")
        task->finishOK();
    else if (finish == "error")
        task->finishError(QStringLiteral("late"));
    else
        task->finishWithoutStatus();
    QCOMPARE(events(), QString());
    // A refused finish records no error on the account.
    QVERIFY(!account->getError());
}

void TestPluginCheckTask::abandonedRunReportsConnectionError_data()
{
    QTest::addColumn<QString>("hook");
    QTest::newRow("abort") << "abort";
    QTest::newRow("kill") << "kill";
    QTest::newRow("finish") << "finish";
    QTest::newRow("cancel") << "cancel";
}

void TestPluginCheckTask::abandonedRunReportsConnectionError()
{
    QFETCH(QString, hook);
    task->start();
    if (hook == "abort")
        task->afterAbort();
    else if (hook == "kill")
        task->afterKill();
    else if (hook == "finish")
        task->afterFinish();
    else
        task->afterCancel();
    QVERIFY(!task->isRunning());
    // Each of the four after* hooks ends a running task as a connection error.
    QCOMPARE(events(), QStringLiteral("checkStarted,connectionError,checkFinished"));
    QCOMPARE(account->getError()->getMessage(), QStringLiteral("Błąd połączenia"));

    // The late end of the same run changes nothing, success included.
    journal.clear();
    // Each ignoreMessage covers one message, so each late call needs its own.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("checkTask is not running !!!!$"));
    task->finishOK();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("checkTask is not running !!!!$"));
    task->finishError(QStringLiteral("late"));
    QCOMPARE(events(), QString());
    QCOMPARE(account->getError()->getMessage(), QStringLiteral("Błąd połączenia"));
}

void TestPluginCheckTask::enabledFollowsTheAccount()
{
    QVERIFY(task->isEnabled());
    // isEnabled() reflects the account's setting at every call.
    account->setEnabled(false);
    QVERIFY(!task->isEnabled());
    account->setEnabled(true);
    QVERIFY(task->isEnabled());
}

void TestPluginCheckTask::migrationMovesAccountAndTask()
{
    QThread target;
    // Moving the task also moves its account; the target thread need not be started for this.
    task->migrateToThread(&target);
    QCOMPARE(task->thread(), &target);
    QCOMPARE(account->thread(), &target);
}

HOLLET_TEST_MAIN(TestPluginCheckTask)
#include "tst_pluginchecktask.moc"
