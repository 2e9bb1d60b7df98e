/*
 * Checks how Command identifies itself, how CommandFactory registers prototypes and clones them by
 * key, and how CommandQueue orders, refuses and deletes commands. TallyCommand counts its clones,
 * runs and destructions in a shared Tally, so each test can tell whether the factory or the queue
 * copied, ran or deleted a command. cleanup deletes both singletons after every test, so each test
 * starts with an empty factory and a fresh queue.
 */
#include <QtTest>

#include "Command/command.h"
#include "Command/commandfactory.h"
#include "Command/commandqueue.h"
#include "testmain.h"

namespace {

// Counts how often commands are cloned, run and destroyed.
struct Tally
{
    int clones = 0;
    int redos = 0;
    int deaths = 0;
};

// Clones share the prototype's Tally, so one tally covers the prototype and every copy made from
// it. The tally must outlive all of them, since the destructor writes into it.
class TallyCommand : public Command
{
public:
    TallyCommand(const QString &name, Tally *tally)
        : Command(nullptr)
        , name(name)
        , tally(tally)
    {
    }
    ~TallyCommand() override { ++tally->deaths; }

    QString getName() const override { return name; }
    void setTag(void *) override {}
    Command *clone() const override
    {
        ++tally->clones;
        return new TallyCommand(name, tally);
    }
    // Counts runs; tests expect zero to show that a command was deleted without being run.
    void redo() override { ++tally->redos; }

private:
    const QString name;
    Tally *tally;
};

} // namespace

class TestCommands : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void commandIsAnUndoCommand();
    void factoryKeys_data();
    void factoryKeys();
    void laterPrototypeWins();
    void unregisterEitherRemovesTheKey();
    void deleteInstanceEmptiesTheFactory();

    void queueIsFirstInFirstOut();
    void closedQueueDeletesRefusedCommand();
    void reopenedQueueAccepts();
    void destroyedQueueDeletesWaitingCommandsUnrun();
    void deleteInstanceGivesFreshQueue();
};

// Deleting both singletons after each test gives the next test an empty factory and a fresh,
// enabled queue.
void TestCommands::cleanup()
{
    CommandFactory::deleteInstance();
    CommandQueue::deleteInstance();
}

void TestCommands::commandIsAnUndoCommand()
{
    Tally tally;
    TallyCommand command(QStringLiteral("StateCommand"), &tally);
    QVERIFY(command.qt_metacast("Command"));
    QVERIFY(command.qt_metacast("QUndoCommand"));
    // TallyCommand declares no Q_OBJECT, so its meta-object is Command's and the class name read
    // back is Command.
    QCOMPARE(QString::fromLatin1(command.metaObject()->className()), QStringLiteral("Command"));
    QVERIFY(!command.parent());
}

// A full key is the namespace, a dot and the name: gg.proto with StateCommand gives
// gg.proto.StateCommand. The pair form takes the name first, so swapping the two finds nothing,
// and gg.StateCommand names no registration.
void TestCommands::factoryKeys_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("found");
    QTest::newRow("name then namespace") << "pair" << "StateCommand" << "gg.proto" << true;
    QTest::newRow("namespace then name") << "pair" << "gg.proto" << "StateCommand" << false;
    QTest::newRow("with properties") << "pairProps" << "StateCommand" << "gg.proto" << true;
    QTest::newRow("full key") << "key" << "gg.proto.StateCommand" << "" << true;
    QTest::newRow("unknown full key") << "key" << "gg.StateCommand" << "" << false;
    QTest::newRow("unknown name") << "pair" << "Other" << "gg.proto" << false;
}

void TestCommands::factoryKeys()
{
    QFETCH(QString, form);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, found);
    Tally tally;
    TallyCommand prototype(QStringLiteral("StateCommand"), &tally);
    CommandFactory *factory = CommandFactory::getInstance();
    factory->registerCommand(&prototype, QStringLiteral("gg.proto"));

    const QHash<QString, QVariant> properties{{QStringLiteral("status"), 2},
                                              {QStringLiteral("account"), QStringLiteral("a1")}};
    Command *made = nullptr;
    if (form == "pair")
        made = factory->createCommand(first, second);
    else if (form == "pairProps")
        made = factory->createCommand(first, second, properties);
    else
        made = factory->createCommand(first, properties);

    // Each command found costs exactly one clone of the prototype; an unknown key costs none.
    QCOMPARE(made != nullptr, found);
    QCOMPARE(tally.clones, found ? 1 : 0);
    if (made) {
        QCOMPARE(made->getName(), QStringLiteral("StateCommand"));
        const bool withProperties = form != "pair";
        QCOMPARE(made->property("status").isValid(), withProperties);
        if (withProperties) {
            QCOMPARE(made->property("status").toInt(), 2);
            QCOMPARE(made->property("account").toString(), QStringLiteral("a1"));
            QVERIFY(made->dynamicPropertyNames().contains("account"));
        }
        // Properties are set on the clone as dynamic properties, and the prototype gets none.
        QVERIFY(!prototype.property("status").isValid());
    }
    // delete on a null result does nothing, so the failing rows need no branch.
    delete made;
}

// A second registration under the same name and namespace replaces the first. Only the later
// prototype is cloned, and the earlier one is neither cloned nor deleted.
void TestCommands::laterPrototypeWins()
{
    Tally early, late;
    TallyCommand first(QStringLiteral("StateCommand"), &early);
    TallyCommand second(QStringLiteral("StateCommand"), &late);
    CommandFactory *factory = CommandFactory::getInstance();
    factory->registerCommand(&first, QStringLiteral("ns"));
    factory->registerCommand(&second, QStringLiteral("ns"));
    delete factory->createCommand(QStringLiteral("StateCommand"), QStringLiteral("ns"));
    QCOMPARE(early.clones, 0);
    QCOMPARE(late.clones, 1);
    QCOMPARE(early.deaths, 0);
}

// Unregistering the first prototype removes the key, though the second was registered over it, and
// neither prototype is deleted.
void TestCommands::unregisterEitherRemovesTheKey()
{
    Tally tally;
    TallyCommand first(QStringLiteral("StateCommand"), &tally);
    TallyCommand second(QStringLiteral("StateCommand"), &tally);
    CommandFactory *factory = CommandFactory::getInstance();
    factory->registerCommand(&first, QStringLiteral("ns"));
    factory->registerCommand(&second, QStringLiteral("ns"));
    factory->unregisterCommand(&first, QStringLiteral("ns"));
    QVERIFY(!factory->createCommand(QStringLiteral("StateCommand"), QStringLiteral("ns")));
    QCOMPARE(tally.deaths, 0);
}

// deleteInstance drops the registrations, so getInstance afterwards gives an empty factory; the
// prototype on the stack is left alone.
void TestCommands::deleteInstanceEmptiesTheFactory()
{
    Tally tally;
    TallyCommand prototype(QStringLiteral("StateCommand"), &tally);
    CommandFactory::getInstance()->registerCommand(&prototype, QStringLiteral("ns"));
    CommandFactory::deleteInstance();
    QVERIFY(!CommandFactory::getInstance()->createCommand(QStringLiteral("StateCommand"),
                                                          QStringLiteral("ns")));
    QCOMPARE(tally.deaths, 0);
}

// The test deletes the dequeued commands itself, and an empty queue answers nullptr.
void TestCommands::queueIsFirstInFirstOut()
{
    Tally tally;
    CommandQueue queue;
    Command *a = new TallyCommand(QStringLiteral("a"), &tally);
    Command *b = new TallyCommand(QStringLiteral("b"), &tally);
    Command *c = new TallyCommand(QStringLiteral("c"), &tally);
    queue.enqueue(a);
    queue.enqueue(b);
    queue.enqueue(c);
    QCOMPARE(queue.dequeue(), a);
    QCOMPARE(queue.dequeue(), b);
    QCOMPARE(queue.dequeue(), c);
    QCOMPARE(queue.dequeue(), nullptr);
    delete a;
    delete b;
    delete c;
}

// A disabled queue deletes a command it refuses at once, without running it, yet keeps the command
// queued earlier for dequeue.
void TestCommands::closedQueueDeletesRefusedCommand()
{
    Tally tally;
    CommandQueue queue;
    Command *before = new TallyCommand(QStringLiteral("before"), &tally);
    queue.enqueue(before);
    queue.setEnabled(false);
    queue.enqueue(new TallyCommand(QStringLiteral("refused"), &tally));
    QCOMPARE(tally.deaths, 1);
    QCOMPARE(tally.redos, 0);
    QCOMPARE(queue.dequeue(), before);
    QCOMPARE(queue.dequeue(), nullptr);
    delete before;
}

void TestCommands::reopenedQueueAccepts()
{
    Tally tally;
    CommandQueue queue;
    queue.setEnabled(false);
    queue.setEnabled(true);
    Command *command = new TallyCommand(QStringLiteral("x"), &tally);
    queue.enqueue(command);
    QCOMPARE(queue.dequeue(), command);
    delete command;
}

// Destroying a queue deletes the three commands still waiting and runs none of them.
void TestCommands::destroyedQueueDeletesWaitingCommandsUnrun()
{
    Tally tally;
    {
        CommandQueue queue;
        for (int i = 0; i < 3; ++i)
            queue.enqueue(new TallyCommand(QString::number(i), &tally));
    }
    QCOMPARE(tally.deaths, 3);
    QCOMPARE(tally.redos, 0);
}

// deleteInstance deletes a waiting command even while the queue is disabled. The next getInstance
// gives an empty queue that accepts commands again.
void TestCommands::deleteInstanceGivesFreshQueue()
{
    Tally tally;
    CommandQueue *old = CommandQueue::getInstance();
    old->enqueue(new TallyCommand(QStringLiteral("waiting"), &tally));
    old->setEnabled(false);
    CommandQueue::deleteInstance();
    QCOMPARE(tally.deaths, 1);

    CommandQueue *fresh = CommandQueue::getInstance();
    QCOMPARE(fresh->dequeue(), nullptr);
    Command *command = new TallyCommand(QStringLiteral("new"), &tally);
    fresh->enqueue(command);
    QCOMPARE(fresh->dequeue(), command);
    delete command;
}

HOLLET_TEST_MAIN(TestCommands)
#include "tst_commands.moc"
