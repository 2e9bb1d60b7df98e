/*
 * Checks that WorkerThread is a single shared instance owning a CheckThread, and that commands put
 * on CommandQueue run one at a time, in queue order, on a thread of their own. It also checks that
 * each command is deleted before the next one runs, that a burst of fifty finishes quickly, and
 * that after deleteInstance a queued command is deleted without running. NoteCommand writes to a
 * Journal and a thread list owned by each test, so tests can see order and threads. QtTest runs
 * the slots in declaration order, so the first slot sees no instance and the last one deletes it.
 */
#include <QThread>
#include <QtTest>

#include "Command/command.h"
#include "Command/commandqueue.h"
#include "checkthread.h"
#include "schedulerfakes.h"
#include "testmain.h"
#include "workerthread.h"

namespace {

// Writes its name and its thread when it runs, and its name when it dies.
class NoteCommand : public Command
{
public:
    // The journal and thread list are borrowed from the test and must outlive the command, since
    // even its destructor writes to the journal.
    NoteCommand(const QString &name, Journal *journal, QList<QThread *> *threads)
        : Command(nullptr)
        , name(name)
        , journal(journal)
        , threads(threads)
    {
    }
    // The "~name" entry shows when the queue deleted the command, so "one,~one,two" proves
    // deletion before the next run.
    ~NoteCommand() override { journal->write("~" + name); }

    QString getName() const override { return name; }
    void setTag(void *) override {}
    // The clone writes to the same journal and thread list as the original.
    Command *clone() const override { return new NoteCommand(name, journal, threads); }
    void redo() override
    {
        threads->append(QThread::currentThread());
        journal->write(name);
    }

private:
    const QString name;
    Journal *journal;
    QList<QThread *> *threads;
};

} // namespace

class TestWorkerCommands : public QObject
{
    Q_OBJECT
private slots:
    void singletonWithCheckThread();
    void commandsRunOnTheWorkerThreadInOrder();
    void aBurstOfCommandsDoesNotWaitATickEach();
    void shutDownClosesTheQueue();
};

void TestWorkerCommands::singletonWithCheckThread()
{
    // This holds only because this slot runs first and no earlier slot has called getInstance.
    QVERIFY(!WorkerThread::hasInstance());
    WorkerThread *scheduler = WorkerThread::getInstance();
    QVERIFY(WorkerThread::hasInstance());
    QCOMPARE(WorkerThread::getInstance(), scheduler);
    QThread *checkThread = scheduler->getCheckThread();
    QVERIFY(checkThread);
    QVERIFY(qobject_cast<CheckThread *>(checkThread));
    QCOMPARE(scheduler->getCheckThread(), checkThread);
    // The scheduler object itself stays on the test thread; only the commands run elsewhere.
    QCOMPARE(scheduler->thread(), QThread::currentThread());
}

void TestWorkerCommands::commandsRunOnTheWorkerThreadInOrder()
{
    Journal journal;
    QList<QThread *> threads;
    WorkerThread *scheduler = WorkerThread::getInstance();
    for (const char *name : {"one", "two", "three"})
        CommandQueue::getInstance()->enqueue(
            new NoteCommand(QString::fromLatin1(name), &journal, &threads));

    // Waiting for the last destructor rather than the last run makes the joined journal complete
    // before it is compared.
    QTRY_COMPARE_WITH_TIMEOUT(journal.count("~three"), 1, 10000);
    QCOMPARE(journal.joined(), QStringLiteral("one,~one,two,~two,three,~three"));
    QCOMPARE(threads.size(), 3);
    QVERIFY(threads.at(0) != QThread::currentThread());
    // The commands run on a third thread, neither the test thread nor the check thread.
    QVERIFY(threads.at(0) != scheduler->getCheckThread());
    QCOMPARE(threads.at(1), threads.at(0));
    QCOMPARE(threads.at(2), threads.at(0));
}

// Fifty commands queued at once (one per account of a status change) used to take one
// 100 ms tick each, five seconds in all; they now run together in queue order, so
// they end well before 49 ticks have passed.
void TestWorkerCommands::aBurstOfCommandsDoesNotWaitATickEach()
{
    Journal journal;
    QList<QThread *> threads;
    QStringList expected;
    WorkerThread::getInstance();
    for (int i = 0; i < 50; ++i) {
        const QString name = QString::number(i);
        expected << name << "~" + name;
        CommandQueue::getInstance()->enqueue(new NoteCommand(name, &journal, &threads));
    }
    QElapsedTimer wait;
    wait.start();
    QTRY_COMPARE_WITH_TIMEOUT(journal.count("~49"), 1, 10000);
    QCOMPARE(journal.joined(), expected.join(QLatin1Char(',')));
    // 4000 ms stays under the 4900 ms that 49 ticks of 100 ms would take, so one tick per command
    // would fail here.
    QVERIFY2(wait.elapsed() < 4000, qPrintable(QString::number(wait.elapsed())));
}

void TestWorkerCommands::shutDownClosesTheQueue()
{
    Journal journal;
    QList<QThread *> threads;
    // QPointer turns null when the thread object is destroyed, so the check after deleteInstance
    // shows the check thread is deleted, not only stopped.
    QPointer<QThread> checkThread = WorkerThread::getInstance()->getCheckThread();
    WorkerThread::deleteInstance();
    QVERIFY(!WorkerThread::hasInstance());
    QVERIFY(!checkThread);

    // With no worker left, enqueue deletes the command at once without calling redo, so only
    // "~late" is written.
    CommandQueue::getInstance()->enqueue(new NoteCommand(QStringLiteral("late"), &journal, &threads));
    QCOMPARE(journal.joined(), QStringLiteral("~late"));
    WorkerThread::deleteInstance();
}

HOLLET_TEST_MAIN(TestWorkerCommands)
#include "tst_workercommands.moc"
