// The presence controller built once over real fixture accounts with the last states in use:
// its start, the state changes it hands to the plugins' commands on the worker thread, auto-
// away, the plugins' state and connection reports, account changes and signals from other
// threads.

#include <QThread>
#include <QtTest>

#include "AccountState/accountstate.h"
#include "AccountState/accountstatecontroller.h"
#include "AccountState/globalstatedescription.h"
#include "AccountState/globalstateicon.h"
#include "Command/command.h"
#include "Command/commandfactory.h"
#include "Plugin/communityplugin.h"
#include "Plugin/plugininfo.h"
#include "Plugin/pluginloader.h"
#include "Plugin/protocolplugin.h"
#include "eventproxy.h"
#include "eventproxyfactory.h"
#include "idletimer.h"
#include "idletimerfactory.h"
#include "presenceworld.h"
#include "productinfo.h"
#include "settings.h"
#include "testmain.h"

namespace {

// Drives the singleton presence controller over fixture accounts loaded once in initTestCase:
// tests call its methods, emit the plugins' state and connection signals or call the event hub's
// slots, then check records, signals, saved properties and the StateCommand runs read from the
// log. Every command check goes through newRuns, which waits for the worker thread and returns
// only runs since its previous call, so each test sees just its own commands. init calls onBack
// first so no test starts in auto-away. Tests share the controller and its records, so several
// restore what they change, such as the description id list.
const QString away = QStringLiteral("zaraz wracam");

// Sorts a copy taken by value, so comparisons do not depend on the order the controller keeps ids
// in.
QStringList sortedList(QList<QString> ids)
{
    ids.sort();
    return ids;
}

// Builds a StateEvent from the weakly held plugin, the current UTC time, StateUnset and the given
// state, with text as the only non-empty string; stateReports shows the text arriving as the
// record's description.
ProtocolEvent::StateEvent report(const QSharedPointer<ProtocolPlugin> &plugin, int state,
                                 const QString &text)
{
    return ProtocolEvent::StateEvent(plugin.toWeakRef(), QDateTime::currentDateTimeUtc(), {},
                                     Protocol::StateUnset, static_cast<Protocol::State>(state),
                                     QString(), text, QString(), QString());
}

// Type and cause are raw numbers cast to the event's enums; connectionEvents shows type 0 with
// cause 3 taking an account to state 1 and cause 2 bringing it back.
ProtocolEvent::ConnectionEvent connection(const QSharedPointer<ProtocolPlugin> &plugin, int type,
                                          int cause)
{
    return ProtocolEvent::ConnectionEvent(
        plugin.toWeakRef(), QDateTime::currentDateTimeUtc(),
        static_cast<ProtocolEvent::ConnectionEvent::ConnectionEventType>(type),
        static_cast<ProtocolEvent::ConnectionEvent::ConnectionEventCause>(cause));
}

// A main-program observer: what it was told and in which thread.
class Observer : public QObject
{
    Q_OBJECT
public slots:
    // Each call is stored with the thread it ran in, so signalsFromAnotherThread can check where
    // queued deliveries arrived.
    void onAccountState(QString id, State state)
    {
        ids << id;
        states << state;
        threads << QThread::currentThread();
    }
    void onNotified() { ++notified; }

public:
    QStringList ids;
    QList<State> states;
    QList<QThread *> threads;
    int notified = 0;
};

} // namespace

// The accounts loaded in initTestCase live for the whole run; ala is the main account, whose
// changes move the global icon and description.
class TestAccountStateController : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<PresenceWorld> world;
    // Points at the singleton; the test never deletes it.
    AccountStateController *controller = nullptr;
    QSharedPointer<ProtocolPlugin> ala, bob, carl, hidden, temporary;
    QSharedPointer<CommunityPlugin> c1, c2;
    // Read in initTestCase straight after the controller is made, before any test changes them;
    // construction checks them.
    Protocol::State iconAtStart = Protocol::StateUnset;
    QString descriptionAtStart;
    // How many runs from commandRuns newRuns has already handed out; the log is never cleared, so
    // this index stays valid.
    int seenRuns = 0;
    int accounts = 0;

    // One value per way renamedByEveryPath moves an account to another id; the value picks a
    // switch branch and tags the account's id.
    enum RenamePath {
        IdWritten,
        IdRemoved,
        LoginWritten,
        PropertiesCleared,
        RootMoved,
        UnloadedWithoutSettings,
        IdWrittenElsewhere,
        SettingsChanged,
        SettingsAddedAgain,
        SettingsReported
    };

    // Calling the hub's slots directly stands in for a plugin or the loader announcing an account.
    EventProxy *hub() { return EventProxyFactory::getInstance(); }

    // The commands that ran since the last call, once everything queued has run.
    QList<StateCommandRun> newRuns()
    {
        // If draining fails nothing is returned and seenRuns stays put, so the next call still
        // sees those runs.
        if (!world->drainCommands())
            return {};
        const QList<StateCommandRun> runs = world->commandRuns();
        // With 3 runs seen and 5 logged, mid(3) returns the last two and seenRuns becomes 5.
        const QList<StateCommandRun> fresh = runs.mid(seenRuns);
        seenRuns = runs.size();
        return fresh;
    }

    // Linear search by id, returning the first match, or null when there is no record, which tests
    // use to check one was removed or never made.
    AccountState *record(const QString &id) const
    {
        for (AccountState *account : controller->getAccounts()) {
            if (account->id == id)
                return account;
        }
        return nullptr;
    }

    QSharedPointer<ProtocolPlugin> freshIm(const QVariantMap &more = {})
    {
        // Logins new1, new2 and so on keep accounts made by different tests apart.
        const QString login = QStringLiteral("new%1").arg(++accounts);
        return world->addImAccount(login, PresenceWorld::imProperties(login, more));
    }

    int moodCalls(const QSharedPointer<CommunityPlugin> &plugin) const
    {
        // The fixture community plugin counts its mood calls in this property; a missing property
        // reads as 0.
        return plugin->property(QStringLiteral("moodCalls")).toInt();
    }

    // Sets an account's value the way the user does and forgets the command it makes.
    void setUserState(const QSharedPointer<ProtocolPlugin> &plugin, int state,
                      const QString &description)
    {
        // After checking the record took the value and left auto-away, the command runs are
        // discarded so the caller's next newRuns shows only its own.
        controller->changeSingleState(plugin->getId(), static_cast<Protocol::State>(state),
                                      description, false, false);
        QCOMPARE(record(plugin->getId())->currentState, value(state, description));
        QVERIFY(!record(plugin->getId())->isAutoAwayState());
        newRuns();
    }

    // The idle timer's poll finds the user away for an hour, or back.
    void pollIdleTimer(int idleSeconds)
    {
        IdleTimer *idle = IdleTimerFactory::getInstance();
        // The idle time is fixed and the clock is real; the timer slot is then run by name as a
        // timeout would, and in autoAway 3600 puts the main account away while 0 brings it back.
        idle->setSources([idleSeconds] { return idleSeconds; }, &QDateTime::currentDateTime);
        QVERIFY(QMetaObject::invokeMethod(idle, "onTimer"));
    }

    static State stateAt(const QSignalSpy &spy, int index)
    {
        // Argument 0 of an accountStateChanged emission is the id and argument 1 the State.
        return qvariant_cast<State>(spy.at(index).at(1));
    }

private slots:
    void initTestCase()
    {
        world.reset(new PresenceWorld(QStringLiteral("ala")));
        // Last states in use, default 3, and the away description auto-away applies, as autoAway
        // shows ala switching to 5 with it.
        world->setStatusOptions(true, 3, away);
        world->settings()[QStringLiteral("userconfig.status.autoaway")] = QStringLiteral("true");
        // Auto-away on with awaytime 1; pollIdleTimer(3600) is treated as past this limit and 0 as
        // back.
        world->settings()[QStringLiteral("userconfig.status.awaytime")] = 1;
        // Names ala, c1 and an unknown id; construction expects only ala and c1 to come out in the
        // description lists.
        world->settings()[QStringLiteral("userconfig.status.descriptionlist")] =
            QStringLiteral("ala@velmora||portal::c1|nobody");
        // ala's saved 3 and "D main" become the starting icon and description, which is how
        // construction identifies it as the main account.
        ala = world->addImAccount(
            QStringLiteral("ala"),
            PresenceWorld::imProperties(QStringLiteral("ala"),
                                        {{QStringLiteral("lastState"), 3},
                                         {QStringLiteral("lastDescription"), QStringLiteral("D main")},
                                         {QStringLiteral("newAccount"), QStringLiteral("true")},
                                         {QStringLiteral("displayName"), QStringLiteral("Ala")}}));
        bob = world->addImAccount(
            QStringLiteral("bob"),
            PresenceWorld::imProperties(QStringLiteral("bob"),
                                        {{QStringLiteral("lastState"), 4},
                                         {QStringLiteral("lastDescription"), QStringLiteral("bob desc")}}));
        carl = world->addImAccount(QStringLiteral("carl"),
                                   PresenceWorld::imProperties(QStringLiteral("carl")));
        // hidden and temporary are loaded but currentState shows they get no record.
        hidden = world->addImAccount(
            QStringLiteral("hid"),
            PresenceWorld::imProperties(QStringLiteral("hid"),
                                        {{QStringLiteral("hidden"), QStringLiteral("true")},
                                         {QStringLiteral("lastState"), 6}}));
        temporary = world->addImAccount(
            QStringLiteral("tmp"),
            PresenceWorld::imProperties(QStringLiteral("tmp"),
                                        {{QStringLiteral("temporary"), QStringLiteral("true")}}));
        c1 = world->addCommunityAccount(QStringLiteral("c1"),
                                        {{QStringLiteral("login"), QStringLiteral("c1")}});
        c2 = world->addCommunityAccount(QStringLiteral("c2"),
                                        {{QStringLiteral("login"), QStringLiteral("c2")}});
        QVERIFY(ala && bob && carl && hidden && temporary && c1 && c2);

        // The controller must not exist yet; getInstance builds it, sending the start commands and
        // filling the table construction checks.
        QVERIFY(!AccountStateController::hasInstance());
        controller = AccountStateController::getInstance();
        iconAtStart = controller->getGlobalStateIcon()->getState();
        descriptionAtStart = controller->getGlobalStateDescription()->getDescription();
        QVERIFY(AccountStateController::hasInstance());
        QCOMPARE(AccountStateController::getInstance(), controller);
    }

    void cleanupTestCase() { world.reset(); }

    // Every test starts with no account away on its own and no command outstanding.
    void init()
    {
        // onBack ends any auto-away the previous test left, and newRuns then discards the commands
        // that produces.
        controller->onBack();
        newRuns();
    }

    void construction()
    {
        // Searched from the start of the log: the controller was initialised exactly once in the
        // whole run.
        QCOMPARE(world->linesSince(0, QStringLiteral("init AccountStateController()")).size(), 1);
        // One start command per visible instant-messaging account, with its last state.
        QCOMPARE(PresenceWorld::sorted(world->commandRuns()),
                 PresenceWorld::sorted({PresenceWorld::run(ala->getId(), QStringLiteral("D main"), 3),
                                        PresenceWorld::run(bob->getId(), QStringLiteral("bob desc"), 4),
                                        PresenceWorld::run(carl->getId(), QString(), 2)}));
        // Both starting global values come from ala's saved last state.
        QCOMPARE(iconAtStart, Protocol::StateDoNotDisturb);
        QCOMPARE(descriptionAtStart, QStringLiteral("D main"));
        // The new main account's description reached every community account once.
        for (const QSharedPointer<CommunityPlugin> &portal : {c1, c2}) {
            QCOMPARE(portal->property(QStringLiteral("mood")).toString(), QStringLiteral("D main"));
            QCOMPARE(moodCalls(portal), 1);
        }

        QStringList table = {ala->getId(), bob->getId(), carl->getId(), c1->getId(), c2->getId()};
        table.sort();
        QCOMPARE(sortedIds(controller->getAccounts()), table);
        QCOMPARE(sortedIds(controller->getGlobalStateIcon()->getAccounts()), sortedIds(controller->getAccounts()));
        // Only the main account's record has a parent, the icon.
        for (AccountState *account : controller->getAccounts())
            QCOMPARE(account->parents.size(), account->id == ala->getId() ? 1 : 0);
        QCOMPARE(record(ala->getId())->parents.first(),
                 static_cast<GlobalState *>(controller->getGlobalStateIcon()));

        // The unknown id from descriptionlist is dropped, and the IM and community lists split the
        // rest by account kind.
        QCOMPARE(sortedList(controller->getAccountDescriptionLastIds()),
                 QStringList({ala->getId(), c1->getId()}));
        QCOMPARE(controller->getAccountDescriptionLastIdsIMOnly(), QList<QString>{ala->getId()});
        QCOMPARE(controller->getAccountDescriptionLastIdsCommunityOnly(),
                 QList<QString>{c1->getId()});
    }

    void currentState()
    {
        // getCurrentState returns a copy, so changing it leaves the record's description at "bob
        // desc".
        State copy = controller->getCurrentState(bob->getId());
        QCOMPARE(copy, value(4, QStringLiteral("bob desc")));
        copy.description = QStringLiteral("changed");
        QCOMPARE(controller->getCurrentState(bob->getId()).description, QStringLiteral("bob desc"));
        // Hidden, temporary and unknown accounts have no record.
        for (const QString &id : {hidden->getId(), temporary->getId(), QStringLiteral("nobody")}) {
            const State none = controller->getCurrentState(id);
            QCOMPARE(none.state, Protocol::StateUnset);
            QVERIFY(none.description.isEmpty() && none.accountName.isEmpty()
                    && none.stateName.isEmpty());
        }
    }

    void observers()
    {
        Observer observer;
        // Registered twice, the slot runs twice per change; the single unregister below removes
        // both.
        controller->registerAccountObserver(&observer, SLOT(onAccountState(QString, State)));
        controller->registerAccountObserver(&observer, SLOT(onAccountState(QString, State)));
        // The icon observer hears only changes that move the icon: carl's do not, ala's does.
        controller->registerGlobalStateIconObserver(&observer, SLOT(onNotified()));
        setUserState(carl, 2, QStringLiteral("obserwowany"));
        QCOMPARE(observer.ids, QStringList({carl->getId(), carl->getId()}));
        QCOMPARE(observer.notified, 0);
        controller->unregisterAccountObserver(&observer, SLOT(onAccountState(QString, State)));
        setUserState(carl, 2, QString());
        QCOMPARE(observer.ids.size(), 2);
        setUserState(ala, 2, QStringLiteral("D main"));
        QCOMPARE(observer.notified, 1);
    }

    void changeSingleState()
    {
        // Puts bob at a known start, 4 with "bob desc", whatever earlier tests left.
        setUserState(bob, 4, QStringLiteral("bob desc"));
        QSignalSpy changed(controller, &AccountStateController::accountStateChanged);
        QSignalSpy described(controller, &AccountStateController::descriptionChanged);
        QSignalSpy icon(controller->getGlobalStateIcon(), &GlobalState::globalStateChanged);

        // StateAway gives value 5, previousState keeps the value before, lastState and
        // lastDescription are saved, and the emitted State carries no account name.
        controller->changeSingleState(bob->getId(), Protocol::StateAway,
                                      QStringLiteral("na spotkaniu"), false, true);
        AccountState *account = record(bob->getId());
        QCOMPARE(account->currentState, value(5, QStringLiteral("na spotkaniu")));
        QCOMPARE(account->previousState, value(4, QStringLiteral("bob desc")));
        QCOMPARE(bob->property(QStringLiteral("lastState")).toInt(), 5);
        QCOMPARE(bob->property(QStringLiteral("lastDescription")).toString(),
                 QStringLiteral("na spotkaniu"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), bob->getId());
        QCOMPARE(stateAt(changed, 0), value(5, QStringLiteral("na spotkaniu")));
        QVERIFY(stateAt(changed, 0).accountName.isEmpty());
        QCOMPARE(described.count(), 1);

        // The same value again: the record stays, everybody is told again.
        controller->changeSingleState(bob->getId(), Protocol::StateAway,
                                      QStringLiteral("na spotkaniu"), false, true);
        QCOMPARE(account->previousState, value(4, QStringLiteral("bob desc")));
        QCOMPARE(changed.count(), 2);
        // descriptionChanged does not fire again for the same description, and the icon never
        // moves for bob.
        QCOMPARE(described.count(), 1);
        QCOMPARE(icon.count(), 0);

        // The main account moves the global values.
        controller->changeSingleState(ala->getId(), Protocol::StateAvailable, QStringLiteral("Nowy"),
                                      false, false);
        QCOMPARE(icon.count(), 1);
        QCOMPARE(controller->getGlobalStateIcon()->getState(), Protocol::StateAvailable);
        QCOMPARE(controller->getGlobalStateDescription()->getDescription(), QStringLiteral("Nowy"));

        // Log position before the call, so only lines from this call are searched.
        const int mark = world->logLines().size();
        // An unknown id is logged and still announced through accountStateChanged, but sends no
        // command.
        controller->changeSingleState(QStringLiteral("nobody"), Protocol::StateAvailable,
                                      QStringLiteral("x"), false, true);
        QCOMPARE(world->linesSince(mark, QStringLiteral("changeSingleState id=nobody state=2 desc=x")).size(), 1);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(described.count(), 1);

        // Every changeSingleState on a known IM account sends a command, the repeated one too, in
        // call order.
        QCOMPARE(newRuns(), (QList<StateCommandRun>{
                                PresenceWorld::run(bob->getId(), QStringLiteral("na spotkaniu"), 5),
                                PresenceWorld::run(bob->getId(), QStringLiteral("na spotkaniu"), 5),
                                PresenceWorld::run(ala->getId(), QStringLiteral("Nowy"), 2)}));
    }

    void communityGetsOnlyItsMood()
    {
        // A community change reaches its plugin as one mood call only, with no command and no
        // saved lastState, while the record and signal still carry state 4.
        QSignalSpy changed(controller, &AccountStateController::accountStateChanged);
        const int calls = moodCalls(c2);
        controller->changeSingleState(c2->getId(), Protocol::StateInvisible, QStringLiteral("nastrój"),
                                      false, false);
        QCOMPARE(record(c2->getId())->currentState, value(4, QStringLiteral("nastrój")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(stateAt(changed, 0).state, Protocol::StateInvisible);
        QCOMPARE(c2->property(QStringLiteral("mood")).toString(), QStringLiteral("nastrój"));
        QCOMPARE(moodCalls(c2), calls + 1);
        QVERIFY(!c2->hasProperty(QStringLiteral("lastState")));
        QCOMPARE(newRuns(), QList<StateCommandRun>());
    }

    void globalState()
    {
        setUserState(ala, 2, QStringLiteral("Nowy"));
        setUserState(bob, 5, QStringLiteral("na spotkaniu"));
        setUserState(carl, 2, QString());
        const int moods = moodCalls(c1) + moodCalls(c2);
        // Kept to show the global change skips community records.
        const int c2State = record(c2->getId())->currentState.state;
        const int mark = world->logLines().size();

        // Every IM record gets 6 with its own description kept; community states and mood calls
        // stay as they were.
        controller->changeGlobalAccountState(Protocol::StateExtendedAway);
        QCOMPARE(PresenceWorld::sorted(newRuns()),
                 PresenceWorld::sorted({PresenceWorld::run(ala->getId(), QStringLiteral("Nowy"), 6),
                                        PresenceWorld::run(bob->getId(), QStringLiteral("na spotkaniu"), 6),
                                        PresenceWorld::run(carl->getId(), QString(), 6)}));
        for (const auto &plugin : {ala, bob, carl})
            QCOMPARE(record(plugin->getId())->currentState.state, Protocol::StateExtendedAway);
        QCOMPARE(record(c2->getId())->currentState.state, Protocol::State(c2State));
        QCOMPARE(moodCalls(c1) + moodCalls(c2), moods);
        QCOMPARE(controller->getGlobalStateIcon()->getState(), Protocol::StateExtendedAway);
        // The change is logged per account with its id, new state and description.
        QCOMPARE(world->linesSince(mark, QStringLiteral("id=bob@velmora newState=6 desc=na spotkaniu")).size(), 1);
    }

    void globalDescription()
    {
        QSignalSpy described(controller, &AccountStateController::descriptionChanged);
        QSignalSpy global(controller->getGlobalStateDescription(), &GlobalState::globalStateChanged);
        // Saved to show a description change keeps every record's state.
        QMap<QString, int> states;
        for (AccountState *account : controller->getAccounts())
            states.insert(account->id, account->currentState.state);

        // "*" selects every record: the description id list becomes all record ids, and every
        // record, community ones included, takes the text.
        controller->changeGlobalAccountDescription({QStringLiteral("*")}, QStringLiteral("wspólny"));
        QCOMPARE(sortedList(controller->getAccountDescriptionLastIds()), sortedIds(controller->getAccounts()));
        for (AccountState *account : controller->getAccounts()) {
            QCOMPARE(account->currentState.description, QStringLiteral("wspólny"));
            QCOMPARE(int(account->currentState.state), states.value(account->id));
        }
        for (const auto &portal : {c1, c2})
            QCOMPARE(portal->property(QStringLiteral("mood")).toString(), QStringLiteral("wspólny"));
        QCOMPARE(described.count(), 1);
        // The main account's change, then once more for the main account.
        QCOMPARE(global.count(), 2);
        QCOMPARE(PresenceWorld::sorted(newRuns()),
                 PresenceWorld::sorted({PresenceWorld::run(ala->getId(), QStringLiteral("wspólny"), 6),
                                        PresenceWorld::run(bob->getId(), QStringLiteral("wspólny"), 6),
                                        PresenceWorld::run(carl->getId(), QStringLiteral("wspólny"), 6)}));

        // An empty list clears the description ids and changes no record, yet descriptionChanged
        // still fires.
        controller->changeGlobalAccountDescription({}, QStringLiteral("nikt"));
        QVERIFY(controller->getAccountDescriptionLastIds().isEmpty());
        QCOMPARE(record(bob->getId())->currentState.description, QStringLiteral("wspólny"));
        QCOMPARE(described.count(), 2);
        QCOMPARE(newRuns(), QList<StateCommandRun>());

        // Restores the list from initTestCase for the tests after this one.
        controller->setAccountDescriptionIds({ala->getId(), c1->getId()});
        QCOMPARE(sortedList(controller->getAccountDescriptionLastIds()),
                 QStringList({ala->getId(), c1->getId()}));
    }

    void disconnectAll()
    {
        setUserState(ala, 2, QStringLiteral("a"));
        setUserState(bob, 4, QStringLiteral("b"));
        setUserState(carl, 5, QString());
        QSignalSpy changed(controller, &AccountStateController::accountStateChanged);
        // Each IM account is sent state 1 with its own description, but no record changes and
        // nothing is emitted.
        controller->disconnectAllImAccounts();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(record(bob->getId())->currentState, value(4, QStringLiteral("b")));
        QCOMPARE(PresenceWorld::sorted(newRuns()),
                 PresenceWorld::sorted({PresenceWorld::run(ala->getId(), QStringLiteral("a"), 1),
                                        PresenceWorld::run(bob->getId(), QStringLiteral("b"), 1),
                                        PresenceWorld::run(carl->getId(), QString(), 1)}));
    }

    void kindWithoutPrototype()
    {
        Command *prototype = nullptr;
        // The protocol plugin's first prototype is unregistered so no state command can be made,
        // and registered back right after the call, before any check can return early and leave it
        // out.
        for (PluginInfo *info : PluginLoader::getInstance()->getPluginsInfo()) {
            if (info->getName() == ProductInfo::protocolPluginName())
                prototype = info->getPrototypes()->first();
        }
        QVERIFY(prototype);
        CommandFactory::getInstance()->unregisterCommand(prototype, ProductInfo::protocolPluginName());
        QSignalSpy changed(controller, &AccountStateController::accountStateChanged);
        const int mark = world->logLines().size();
        controller->changeSingleState(bob->getId(), Protocol::StateAvailable,
                                      QStringLiteral("bez polecenia"), false, false);
        CommandFactory::getInstance()->registerCommand(prototype, ProductInfo::protocolPluginName());

        // The missing command is logged, yet the record is still updated and the change emitted.
        QCOMPARE(world->linesSince(mark, QStringLiteral("StateCommand = NULL")).size(), 1);
        QCOMPARE(record(bob->getId())->currentState, value(2, QStringLiteral("bez polecenia")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(newRuns(), QList<StateCommandRun>());
    }

    void autoAway()
    {
        setUserState(ala, 2, QStringLiteral("przy biurku"));
        setUserState(bob, 4, QStringLiteral("ukryty"));
        setUserState(carl, 5, QStringLiteral("sam wyszedłem"));
        const State portal = record(c1->getId())->currentState;
        const int moods = moodCalls(c1);
        QSignalSpy changed(controller, &AccountStateController::accountStateChanged);
        QSignalSpy described(controller, &AccountStateController::descriptionChanged);

        // The idle timer's own signals drive the switch.
        pollIdleTimer(3600);
        // Only ala, the main account at 2, goes to 5 with the away description; bob at 4 and carl
        // already at 5 by choice are left, and carl is not marked auto-away.
        AccountState *main = record(ala->getId());
        QCOMPARE(main->currentState, value(5, away));
        QVERIFY(main->isAutoAwayState());
        QCOMPARE(main->previousState, value(2, QStringLiteral("przy biurku")));
        QCOMPARE(record(bob->getId())->currentState, value(4, QStringLiteral("ukryty")));
        QCOMPARE(record(carl->getId())->currentState, value(5, QStringLiteral("sam wyszedłem")));
        QVERIFY(!record(carl->getId())->isAutoAwayState());
        QCOMPARE(record(c1->getId())->currentState, portal);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(newRuns(), QList<StateCommandRun>{PresenceWorld::run(ala->getId(), away, 5)});

        // Back: ala returns to its previous value, lastDescription never held the away text, and
        // there was no description change or mood call.
        pollIdleTimer(0);
        QCOMPARE(main->currentState, value(2, QStringLiteral("przy biurku")));
        QVERIFY(!main->isAutoAwayState());
        QCOMPARE(record(carl->getId())->currentState, value(5, QStringLiteral("sam wyszedłem")));
        QCOMPARE(ala->property(QStringLiteral("lastDescription")).toString(),
                 QStringLiteral("przy biurku"));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(described.count(), 0);
        QCOMPARE(moodCalls(c1), moods);
        QCOMPARE(newRuns(),
                 QList<StateCommandRun>{PresenceWorld::run(ala->getId(), QStringLiteral("przy biurku"), 2)});
    }

    void autoAwayMarkWithoutTheAwayState()
    {
        setUserState(ala, 2, QStringLiteral("a"));
        // onIdle marks ala auto-away, and the change with the auto-away flag set moves it to 6
        // while keeping the mark; onBack then leaves it at 6 and marked, sending nothing.
        controller->onIdle();
        controller->changeSingleState(ala->getId(), Protocol::StateExtendedAway, QStringLiteral("x"),
                                      true, false);
        newRuns();
        controller->onBack();
        QVERIFY(record(ala->getId())->isAutoAwayState());
        QCOMPARE(record(ala->getId())->currentState.state, Protocol::StateExtendedAway);
        QCOMPARE(newRuns(), QList<StateCommandRun>());
        // Any plain change ends auto-away.
        controller->changeSingleState(ala->getId(), Protocol::StateAvailable, QStringLiteral("a"),
                                      false, false);
        QVERIFY(!record(ala->getId())->isAutoAwayState());
    }

    void reloadedAwayDescription()
    {
        setUserState(ala, 2, QStringLiteral("a"));
        // An empty away description, announced through the hub so the controller reads it again;
        // onIdle then goes away with no description.
        world->setStatusOptions(true, 3, QString());
        hub()->onStatusSettingsChanged();
        controller->onIdle();
        QCOMPARE(record(ala->getId())->currentState, value(5, QString()));
        controller->onBack();
        // Restoring the option after onBack leaves ala's value as it was.
        world->setStatusOptions(true, 3, away);
        hub()->onStatusSettingsChanged();
        QCOMPARE(record(ala->getId())->currentState, value(2, QStringLiteral("a")));
    }

    void stateReports()
    {
        setUserState(bob, 2, QStringLiteral("b"));
        QSignalSpy changed(controller, &AccountStateController::accountStateChanged);
        const int mark = world->logLines().size();
        // A report equal to the record changes nothing but the entry log line.
        emit bob->protocolAccountState(report(bob, 2, QStringLiteral("b")));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(world->linesSince(mark, QStringLiteral("onProtocolAccountState()")).size(), 1);

        // A differing report replaces currentState, saves lastDescription and emits a State with
        // its state name filled in.
        emit bob->protocolAccountState(report(bob, 2, QString()));
        QCOMPARE(record(bob->getId())->currentState, value(2, QString()));
        QCOMPARE(record(bob->getId())->previousState, value(2, QStringLiteral("b")));
        QCOMPARE(bob->property(QStringLiteral("lastDescription")).toString(), QString());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(stateAt(changed, 0).stateName, QStringLiteral("dostępny"));
        QVERIFY(stateAt(changed, 0).accountName.isEmpty());

        emit bob->protocolAccountState(report(bob, 5, QStringLiteral("x")));
        QCOMPARE(stateAt(changed, 1).stateName, QStringLiteral("zajęty"));
        QCOMPARE(bob->property(QStringLiteral("lastState")).toInt(), 5);
        // States 0, 8 and 9 come out with an empty state name.
        for (int unnamed : {0, 8, 9}) {
            emit bob->protocolAccountState(report(bob, unnamed, QStringLiteral("x")));
            QCOMPARE(int(stateAt(changed, changed.count() - 1).state), unnamed);
            QVERIFY(stateAt(changed, changed.count() - 1).stateName.isEmpty());
        }
        QCOMPARE(newRuns(), QList<StateCommandRun>());
    }

    void reportsWithoutARecord()
    {
        QSignalSpy changed(controller, &AccountStateController::accountStateChanged);
        const int mark = world->logLines().size();
        // A temporary account's report is logged and ignored; no record is made.
        emit temporary->protocolAccountState(report(temporary, 5, QStringLiteral("t")));
        QCOMPARE(world->linesSince(mark, QStringLiteral("Temporary, nic nie robie bo po co ? ;)")).size(), 1);
        QVERIFY(!record(temporary->getId()));

        // A report that comes when its account has gone: nothing beyond the entry line.
        const int goneMark = world->logLines().size();
        // A report whose plugin pointer is null gives one matching log line and nothing else.
        hub()->onProtocolAccountState(report(QSharedPointer<ProtocolPlugin>(), 5, QStringLiteral("t")));
        QCOMPARE(world->logLines().mid(goneMark).filter(QStringLiteral("AccountState/")).size(), 1);
        QCOMPARE(changed.count(), 0);

        // An account without a record gets one first; a report equal to its start does no more.
        const QSharedPointer<ProtocolPlugin> quiet = freshIm();
        emit quiet->protocolAccountState(report(quiet, 2, QString()));
        QVERIFY(record(quiet->getId()));
        QCOMPARE(changed.count(), 0);

        const QSharedPointer<ProtocolPlugin> renamed = freshIm();
        // A report that differs from the new record's start makes exactly one change.
        emit renamed->protocolAccountState(report(renamed, 4, QStringLiteral("hej")));
        QCOMPARE(record(renamed->getId())->currentState, value(4, QStringLiteral("hej")));
        QCOMPARE(changed.count(), 1);
        // It takes part in the next global change.
        controller->changeGlobalAccountState(Protocol::StateAvailable);
        QList<StateCommandRun> runs = newRuns();
        QCOMPARE(runs.size(), 5);
        QVERIFY(runs.contains(PresenceWorld::run(renamed->getId(), QStringLiteral("hej"), 2)));
        QVERIFY(runs.contains(PresenceWorld::run(quiet->getId(), QString(), 2)));
    }

    void reportsDuringAutoAway()
    {
        setUserState(ala, 2, QStringLiteral("przed"));
        controller->onIdle();
        newRuns();
        QSignalSpy changed(controller, &AccountStateController::accountStateChanged);
        // During auto-away a report matching the away value keeps the mark and emits nothing.
        emit ala->protocolAccountState(report(ala, 5, away));
        QVERIFY(record(ala->getId())->isAutoAwayState());
        QCOMPARE(changed.count(), 0);

        // Any other report ends auto-away and restores the value before, 2 with "przed", saved as
        // lastDescription, without sending a command.
        emit ala->protocolAccountState(report(ala, 5, QStringLiteral("inny")));
        QVERIFY(!record(ala->getId())->isAutoAwayState());
        QCOMPARE(record(ala->getId())->currentState, value(2, QStringLiteral("przed")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(stateAt(changed, 0), value(2, QStringLiteral("przed")));
        QCOMPARE(ala->property(QStringLiteral("lastDescription")).toString(), QStringLiteral("przed"));
        QCOMPARE(newRuns(), QList<StateCommandRun>());
    }

    void connectionEvents()
    {
        setUserState(bob, 5, QStringLiteral("D"));
        QSignalSpy changed(controller, &AccountStateController::accountStateChanged);
        // Counts log lines from the controller's source file after a mark.
        const auto presenceLines = [this](int mark) {
            return world->logLines().mid(mark).filter(QStringLiteral("AccountState/accountstatecontroller"));
        };

        const int mark1 = world->logLines().size();
        // Type 1, and type 0 with causes 0, 1 and 4, leave the record alone with one log line
        // each.
        emit bob->protocolConnection(connection(bob, 1, 3));
        for (int cause : {0, 1, 4})
            emit bob->protocolConnection(connection(bob, 0, cause));
        QCOMPARE(presenceLines(mark1).size(), 4);
        QCOMPARE(presenceLines(mark1).filter(QStringLiteral("onProtocolConnection")).size(), 4);
        QCOMPARE(changed.count(), 0);

        // Cause 3 takes bob to 1 keeping his description, saves lastState 1 and moves the value
        // before into previousState.
        emit bob->protocolConnection(connection(bob, 0, 3));
        AccountState *account = record(bob->getId());
        QCOMPARE(account->currentState, value(1, QStringLiteral("D")));
        QCOMPARE(account->previousState, value(5, QStringLiteral("D")));
        QCOMPARE(bob->property(QStringLiteral("lastState")).toInt(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(stateAt(changed, 0), value(1, QStringLiteral("D")));

        const int mark2 = world->logLines().size();
        // A second cause 3 logs twice but leaves previousState at 5, so the value to return to
        // survives.
        emit bob->protocolConnection(connection(bob, 0, 3));
        QCOMPARE(presenceLines(mark2).size(), 2);
        QCOMPARE(world->linesSince(mark2, QStringLiteral("onProtocolConnection() Disconnected")).size(), 1);
        QCOMPARE(account->previousState, value(5, QStringLiteral("D")));
        QCOMPARE(newRuns(), QList<StateCommandRun>());

        // Cause 2 restores the previous value and sends it as a command.
        emit bob->protocolConnection(connection(bob, 0, 2));
        QCOMPARE(account->currentState, value(5, QStringLiteral("D")));
        QCOMPARE(account->previousState, value(1, QStringLiteral("D")));
        QCOMPARE(newRuns(), QList<StateCommandRun>{PresenceWorld::run(bob->getId(), QStringLiteral("D"), 5)});

        const int mark3 = world->logLines().size();
        // Repeated, it only logs.
        emit bob->protocolConnection(connection(bob, 0, 2));
        QCOMPARE(world->linesSince(mark3, QStringLiteral("onProtocolConnectiion Connected()")).size(), 1);
        QCOMPARE(presenceLines(mark3).size(), 2);
        QCOMPARE(newRuns(), QList<StateCommandRun>());

        // Unknown and gone sources: the entry line only.
        const int mark4 = world->logLines().size();
        emit temporary->protocolConnection(connection(temporary, 0, 3));
        hub()->onProtocolConnection(connection(QSharedPointer<ProtocolPlugin>(), 0, 3));
        QCOMPARE(presenceLines(mark4).size(), 2);
    }

    void disconnectionDuringAutoAway()
    {
        setUserState(ala, 2, QStringLiteral("przed"));
        controller->onIdle();
        newRuns();
        QSignalSpy changed(controller, &AccountStateController::accountStateChanged);
        // Cause 3 during auto-away ends the mark and leaves the record at its value before idling,
        // 2 with "przed"; the later cause 2 sends that value.
        emit ala->protocolConnection(connection(ala, 0, 3));
        QCOMPARE(record(ala->getId())->currentState, value(2, QStringLiteral("przed")));
        QVERIFY(!record(ala->getId())->isAutoAwayState());
        QCOMPARE(stateAt(changed, 0), value(2, QStringLiteral("przed")));

        emit ala->protocolConnection(connection(ala, 0, 2));
        QCOMPARE(newRuns(),
                 QList<StateCommandRun>{PresenceWorld::run(ala->getId(), QStringLiteral("przed"), 2)});
    }

    void imAccountsAddedAndDeleted()
    {
        const QSharedPointer<ProtocolPlugin> fred = freshIm({{QStringLiteral("lastState"), 3}});
        QSignalSpy changed(controller, &AccountStateController::accountStateChanged);
        // The added account gets a record under the icon with no parent, outside the description
        // list, and no signal or command despite its lastState 3.
        hub()->onAccountImAdded(fred);
        AccountState *added = record(fred->getId());
        QVERIFY(added);
        QVERIFY(controller->getGlobalStateIcon()->getAccounts().contains(added));
        QVERIFY(added->parents.isEmpty());
        QVERIFY(!controller->getAccountDescriptionLastIds().contains(fred->getId()));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(newRuns(), QList<StateCommandRun>());

        controller->setAccountDescriptionIds({fred->getId(), c1->getId()});
        // Deleting drops the record, but its id stays in the description list; the global change
        // then sends nothing for it.
        hub()->onAccountImDeleted(fred);
        QVERIFY(!record(fred->getId()));
        QCOMPARE(controller->getAccountDescriptionLastIdsIMOnly(), QList<QString>{fred->getId()});
        controller->changeGlobalAccountState(Protocol::StateAvailable);
        QList<StateCommandRun> runs = newRuns();
        QVERIFY(!runs.isEmpty());
        for (const StateCommandRun &run : runs)
            QVERIFY(run.account != fred->getId());

        // Added again, it takes part once in a global change and once in disconnect-all.
        hub()->onAccountImAdded(fred);
        controller->changeGlobalAccountState(Protocol::StateAway);
        runs = newRuns();
        int forFred = 0;
        for (const StateCommandRun &run : runs)
            forFred += run.account == fred->getId() ? 1 : 0;
        QCOMPARE(forFred, 1);
        controller->disconnectAllImAccounts();
        runs = newRuns();
        forFred = 0;
        for (const StateCommandRun &run : runs)
            forFred += run.account == fred->getId() ? 1 : 0;
        QCOMPARE(forFred, 1);

        // Null accounts on the added, deleted and changed slots; the test only runs through them.
        hub()->onAccountImAdded(QSharedPointer<ProtocolPlugin>());
        hub()->onAccountImDeleted(QSharedPointer<ProtocolPlugin>());
        hub()->onAccountImChanged(QSharedPointer<ProtocolPlugin>(), true);
        // Restores the description list for later tests.
        controller->setAccountDescriptionIds({ala->getId(), c1->getId()});
    }

    void imAccountChanged_data()
    {
        QTest::addColumn<bool>("refresh");
        QTest::newRow("refresh") << true;
        QTest::newRow("no refresh") << false;
    }
    void imAccountChanged()
    {
        QFETCH(bool, refresh);
        setUserState(carl, 2, QStringLiteral("c"));
        // With carl auto-away, the changed notification, refreshing or not, updates the account
        // name, keeps the away value and mark, and sends the away value again.
        controller->onIdle();
        newRuns();
        const QString name = QStringLiteral("Karol %1").arg(refresh);
        carl->setProperty(QStringLiteral("displayName"), QVariant(name), false);
        hub()->onAccountImChanged(carl, refresh);
        AccountState *account = record(carl->getId());
        QCOMPARE(account->currentState.accountName, name);
        QCOMPARE(account->currentState, value(5, away));
        QVERIFY(account->isAutoAwayState());
        QCOMPARE(newRuns(), QList<StateCommandRun>{PresenceWorld::run(carl->getId(), away, 5)});
        // Ends auto-away before the next row.
        controller->onBack();
    }

    // After a rename the old id's record stays in the table, but it no longer acts on the
    // account: the account's saved state, global changes and disconnect-all follow the new
    // record only.
    void renamedImAccount()
    {
        const QString oldId = QStringLiteral("gina-old");
        const QString newId = QStringLiteral("gina-new");
        // The id property gives the account, and so its record, the id oldId.
        const QSharedPointer<ProtocolPlugin> gina = freshIm({{QStringLiteral("id"), oldId}});
        hub()->onAccountImAdded(gina);
        controller->changeSingleState(oldId, Protocol::StateAway, QStringLiteral("old"), false, false);
        QCOMPARE(gina->property(QStringLiteral("lastState")).toInt(), int(Protocol::StateAway));
        gina->setProperty(QStringLiteral("id"), QVariant(newId), false);
        hub()->onAccountImChanged(gina, false);
        QVERIFY(record(oldId));
        QVERIFY(record(newId));
        newRuns();
        controller->changeSingleState(newId, Protocol::StateDoNotDisturb, QStringLiteral("new"), false, false);
        QCOMPARE(gina->property(QStringLiteral("lastState")).toInt(), int(Protocol::StateDoNotDisturb));
        newRuns();

        const auto runsFor = [](const QList<StateCommandRun> &runs, const QString &id) {
            int count = 0;
            for (const StateCommandRun &run : runs)
                count += run.account == id ? 1 : 0;
            return count;
        };
        // A description for every account, the old record last: the saved state stays the
        // live record's.
        controller->changeGlobalAccountDescription({newId, oldId}, QStringLiteral("all"));
        QCOMPARE(gina->property(QStringLiteral("lastState")).toInt(), int(Protocol::StateDoNotDisturb));
        QCOMPARE(gina->property(QStringLiteral("lastDescription")).toString(), QStringLiteral("all"));
        QList<StateCommandRun> runs = newRuns();
        QCOMPARE(runsFor(runs, newId), 1);
        QCOMPARE(runsFor(runs, oldId), 0);

        controller->changeGlobalAccountState(Protocol::StateAvailable);
        runs = newRuns();
        QCOMPARE(runsFor(runs, newId), 1);
        QCOMPARE(runsFor(runs, oldId), 0);
        QCOMPARE(gina->property(QStringLiteral("lastState")).toInt(), int(Protocol::StateAvailable));

        controller->disconnectAllImAccounts();
        runs = newRuns();
        QCOMPARE(runsFor(runs, newId), 1);
        QCOMPARE(runsFor(runs, oldId), 0);

        // Renamed back, the first record is the account's again.
        gina->setProperty(QStringLiteral("id"), QVariant(oldId), false);
        controller->changeGlobalAccountState(Protocol::StateDoNotDisturb);
        runs = newRuns();
        QCOMPARE(runsFor(runs, oldId), 1);
        QCOMPARE(runsFor(runs, newId), 0);
        // Restores the description list changed above.
        controller->setAccountDescriptionIds({ala->getId(), c1->getId()});
    }

    // Every way an account can come to another id: a record made for the old one stops acting
    // at once, and where the new id has a record, that record acts.
    void renamedByEveryPath_data()
    {
        QTest::addColumn<int>("path");
        QTest::addColumn<bool>("newRecord");
        QTest::newRow("id property written") << int(IdWritten) << false;
        QTest::newRow("id property removed") << int(IdRemoved) << false;
        QTest::newRow("login written") << int(LoginWritten) << false;
        QTest::newRow("properties cleared") << int(PropertiesCleared) << false;
        QTest::newRow("settings root moved") << int(RootMoved) << false;
        QTest::newRow("unloaded, settings removed") << int(UnloadedWithoutSettings) << false;
        QTest::newRow("id written from another thread") << int(IdWrittenElsewhere) << false;
        QTest::newRow("settings written, announced as changed") << int(SettingsChanged) << true;
        QTest::newRow("settings written, added again") << int(SettingsAddedAgain) << true;
        QTest::newRow("settings written, state reported") << int(SettingsReported) << true;
    }
    void renamedByEveryPath()
    {
        QFETCH(int, path);
        QFETCH(bool, newRecord);
        const QString tag = QStringLiteral("renamed%1").arg(path);
        QVariantMap properties{{QStringLiteral("id"), tag}};
        // Without an id property the account's id follows its login, which this path then
        // rewrites.
        if (path == LoginWritten)
            properties.clear();
        const QSharedPointer<ProtocolPlugin> account = freshIm(properties);
        hub()->onAccountImAdded(account);
        const QString oldId = account->getId();
        AccountState *old = record(oldId);
        QVERIFY(old);
        // The record's own writes come last before the rename.
        const QString before = QStringLiteral("przed");
        controller->changeSingleState(oldId, Protocol::StateAway, before, false, false);
        // Not outdated while its id is still the account's.
        QVERIFY(!old->isOutdated());
        newRuns();

        const QString written = tag + QStringLiteral("new");
        const QString entry = account->getSettingsRoot();
        switch (path) {
        case IdWritten:
            account->setProperty(QStringLiteral("id"), QVariant(written), false);
            break;
        case IdRemoved:
            QVERIFY(account->removeProperty(QStringLiteral("id")));
            break;
        case LoginWritten:
            account->setProperty(QStringLiteral("login"), QVariant(written), false);
            break;
        case PropertiesCleared:
            account->clearProperties();
            break;
        case RootMoved: {
            SettingsEntry moved = world->settings()[entry + QStringLiteral("moved")];
            moved[QStringLiteral("id")] = written;
            account->setSettingsRoot(moved.key());
            break;
        }
        case UnloadedWithoutSettings:
            QVERIFY(PluginLoader::getInstance()->unload(account.staticCast<Plugin>(), false, false));
            break;
        case IdWrittenElsewhere: {
            const QScopedPointer<QThread> writer(QThread::create([account, written] {
                account->setProperty(QStringLiteral("id"), QVariant(written), false);
            }));
            writer->start();
            QVERIFY(writer->wait(10000));
            break;
        }
        // The last three paths write the id into settings and then tell the controller, which
        // makes a record for the new id.
        case SettingsChanged:
            world->settings()[entry + QStringLiteral(".id")] = written;
            hub()->onAccountImChanged(account, false);
            break;
        case SettingsAddedAgain:
            world->settings()[entry + QStringLiteral(".id")] = written;
            hub()->onAccountImDeleted(account);
            hub()->onAccountImAdded(account);
            break;
        case SettingsReported:
            world->settings()[entry + QStringLiteral(".id")] = written;
            // Equal to the new record's start state: the report writes nothing.
            emit account->protocolAccountState(report(account, Protocol::StateAway, before));
            break;
        }
        // Whatever the path, the old record stays in the table, marked outdated, and no command
        // has been sent.
        const QString newId = account->getId();
        QVERIFY(newId != oldId);
        QCOMPARE(record(oldId), old);
        QVERIFY(old->isOutdated());
        QCOMPARE(bool(record(newId)), newRecord);
        QCOMPARE(newRuns(), QList<StateCommandRun>());

        // Kept to show lastState changes only when a new record acts; otherwise it keeps what the
        // old record wrote.
        const QString lastState = account->property(QStringLiteral("lastState")).toString();
        controller->changeGlobalAccountState(Protocol::StateInvisible);
        int forOld = 0;
        int forNew = 0;
        for (const StateCommandRun &run : newRuns()) {
            forOld += run.account == oldId ? 1 : 0;
            forNew += run.account == newId ? 1 : 0;
        }
        QCOMPARE(forOld, 0);
        QCOMPARE(forNew, newRecord ? 1 : 0);
        QCOMPARE(account->property(QStringLiteral("lastState")).toString(),
                 newRecord ? QString::number(Protocol::StateInvisible) : lastState);
        QVERIFY(old->isOutdated());
    }

    void communityAccounts()
    {
        const QSharedPointer<CommunityPlugin> c3 = world->addCommunityAccount(
            QStringLiteral("c3"), {{QStringLiteral("login"), QStringLiteral("c3")}});
        // A community record joins the table but not the icon, with no mood call when added.
        hub()->onAccountCommunityAdded(c3);
        AccountState *added = record(c3->getId());
        QVERIFY(added);
        QCOMPARE(moodCalls(c3), 0);
        QVERIFY(!controller->getGlobalStateIcon()->getAccounts().contains(added));

        c3->setProperty(QStringLiteral("displayName"), QVariant(QStringLiteral("Trzeci")), false);
        hub()->onAccountCommunityChanged(c3);
        QCOMPARE(record(c3->getId()), added);
        QCOMPARE(added->currentState.accountName, QStringLiteral("Trzeci"));

        // Its own id as the old one removes nothing; an unknown one neither.
        for (const QString &oldId : {c3->getId(), QStringLiteral("portal::gone")}) {
            c3->setProperty(QStringLiteral("OldId"), QVariant(oldId), false);
            hub()->onAccountCommunityChanged(c3);
            QCOMPARE(record(c3->getId()), added);
            QCOMPARE(c3->property(QStringLiteral("OldId")).toString(), QString());
        }
        QVERIFY(record(c2->getId()));
        // An OldId naming another record removes that record; in every case the property is
        // cleared afterwards.
        c3->setProperty(QStringLiteral("OldId"), QVariant(c2->getId()), false);
        hub()->onAccountCommunityChanged(c3);
        QVERIFY(!record(c2->getId()));
        QVERIFY(record(c3->getId()));
        QCOMPARE(c3->property(QStringLiteral("OldId")).toString(), QString());

        hub()->onAccountCommunityDeleted(c3);
        QVERIFY(!record(c3->getId()));
        hub()->onAccountCommunityAdded(c2);
        QVERIFY(record(c2->getId()));
        // Null accounts on all three community slots leave c2's record alone.
        for (auto slot : {&EventProxy::onAccountCommunityAdded, &EventProxy::onAccountCommunityChanged,
                          &EventProxy::onAccountCommunityDeleted})
            (hub()->*slot)(QSharedPointer<CommunityPlugin>());
        QVERIFY(record(c2->getId()));
        QVERIFY(controller->getAccountDescriptionLastIdsCommunityOnly().contains(c1->getId()));
    }

    void signalsFromAnotherThread()
    {
        setUserState(bob, 2, QStringLiteral("b"));
        Observer here;
        controller->registerAccountObserver(&here, SLOT(onAccountState(QString, State)));
        QThread observerThread;
        Observer there;
        // Moved to a thread with its own event loop, so deliveries to it are queued and run there.
        there.moveToThread(&observerThread);
        observerThread.start();
        controller->registerAccountObserver(&there, SLOT(onAccountState(QString, State)));

        const QSharedPointer<ProtocolPlugin> late = freshIm();
        // From a worker thread: bob reports 4, late is added, bob is disconnected; both changes
        // reach each observer in the observer's own thread.
        QThread *reporter = QThread::create([this, late] {
            hub()->onProtocolAccountState(report(bob, 4, QStringLiteral("z wątku")));
            hub()->onAccountImAdded(late);
            hub()->onProtocolConnection(connection(bob, 0, 3));
        });
        reporter->start();
        QVERIFY(reporter->wait(10000));
        delete reporter;

        // QTRY keeps the event loop running, so queued calls can arrive while it waits.
        QTRY_COMPARE(here.ids.size(), 2);
        QCOMPARE(here.threads, (QList<QThread *>{QThread::currentThread(), QThread::currentThread()}));
        QCOMPARE(here.states, (QList<State>{value(4, QStringLiteral("z wątku")),
                                            value(1, QStringLiteral("z wątku"))}));
        QVERIFY(record(late->getId()));
        QVERIFY(controller->getGlobalStateIcon()->getAccounts().contains(record(late->getId())));

        QTRY_COMPARE(there.ids.size(), 2);
        QCOMPARE(there.threads.first(), &observerThread);
        // The state name is filled in for the reported state 4.
        QCOMPARE(there.states.first().stateName, QStringLiteral("niewidoczny"));
        QCOMPARE(there.states, here.states);
        controller->unregisterAccountObserver(&here, SLOT(onAccountState(QString, State)));
        controller->unregisterAccountObserver(&there, SLOT(onAccountState(QString, State)));
        // Stops the event loop so the thread can be joined before it goes out of scope.
        observerThread.quit();
        QVERIFY(observerThread.wait(10000));
    }
};

HOLLET_TEST_MAIN(TestAccountStateController)
#include "tst_accountstatecontroller.moc"
