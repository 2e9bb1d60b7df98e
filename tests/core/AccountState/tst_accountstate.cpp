// Presence values over real accounts of the fixture plugins: comparing values, the record's
// auto-away rule and its last state in the account's settings, and the global values.

#include <QtTest>

#include "AccountState/accountstate.h"
#include "AccountState/globalstatedescription.h"
#include "AccountState/globalstateicon.h"
#include "AccountState/state.h"
#include "Plugin/communityplugin.h"
#include "Plugin/protocolplugin.h"
#include "presenceworld.h"
#include "settings.h"
#include "testmain.h"

namespace {

// Builds one PresenceWorld for the whole test case and gives each record test an instant-messaging
// account of its own through freshAccount, so settings written by one test are never seen by
// another. Records are made directly with the kind strings below, without the controller, and the
// tests read the account's properties and settings entry back to check what a state change stored.
// The global icon and description objects are tested on their own, with signal spies counting
// their announcements. The last test reads the saved global status back from the shared settings.
const QString im = QStringLiteral("im");
const QString community = QStringLiteral("community");

} // namespace

class TestAccountState : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<PresenceWorld> world;
    // Counter behind the logins user1, user2 and so on; it only grows, so no two tests share an
    // account or its settings entry.
    int accounts = 0;

    // A loaded instant-messaging account of its own for each test, and its settings entry.
    QSharedPointer<ProtocolPlugin> freshAccount()
    {
        const QString login = QStringLiteral("user%1").arg(++accounts);
        return world->addImAccount(login, PresenceWorld::imProperties(login));
    }

    SettingsEntry entryOf(const QSharedPointer<ProtocolPlugin> &plugin)
    {
        // Looks the entry up by the root the plugin reports; plainChangeSavesDescriptionThenState
        // compares the positions of keys in it.
        return world->settings()[plugin->getSettingsRoot()];
    }

private slots:
    // The world and its log capture live from here until cleanupTestCase, and every test in the
    // class shares them.
    void initTestCase() { world.reset(new PresenceWorld(QStringLiteral("values"))); }
    void cleanupTestCase() { world.reset(); }

    // Each row gives two values and whether they must compare equal; equality() checks both
    // directions and != as well.
    void equality_data()
    {
        QTest::addColumn<State>("first");
        QTest::addColumn<State>("second");
        QTest::addColumn<bool>("equal");
        // The rows show which fields count: state name and account name are left out, a null and
        // an empty description compare equal, while description case and the state number count.
        QTest::newRow("names ignored")
            << State(Protocol::StateAway, QStringLiteral("zajęty"), QStringLiteral("d"),
                     QStringLiteral("Ala"))
            << State(Protocol::StateAway, QString(), QStringLiteral("d"), QStringLiteral("Ola"))
            << true;
        QTest::newRow("null equals empty")
            << State(Protocol::StateAvailable, QString(), QString(), QString())
            << State(Protocol::StateAvailable, QString(), QLatin1String(""), QString()) << true;
        QTest::newRow("case counts") << value(2, QStringLiteral("Zaraz")) << value(2, QStringLiteral("zaraz"))
                                     << false;
        QTest::newRow("state counts") << value(2, QStringLiteral("d")) << value(5, QStringLiteral("d"))
                                      << false;
        // A default-built State equals state 0 with no description, which constructorArgumentOrder
        // reads back as StateUnset.
        QTest::newRow("default value") << State() << value(0, QString()) << true;
    }
    void equality()
    {
        QFETCH(State, first);
        QFETCH(State, second);
        QFETCH(bool, equal);
        // Both directions are checked so that an operator== that is not symmetric fails at least
        // one row.
        QCOMPARE(first == second, equal);
        QCOMPARE(second == first, equal);
        QCOMPARE(first != second, !equal);
    }

    // Pins the four-argument constructor's order: state, state name, description, account name.
    void constructorArgumentOrder()
    {
        const State made(Protocol::StateInvisible, QStringLiteral("niewidoczny"),
                         QStringLiteral("opis"), QStringLiteral("Ala"));
        QCOMPARE(made.state, Protocol::StateInvisible);
        QCOMPARE(made.stateName, QStringLiteral("niewidoczny"));
        QCOMPARE(made.description, QStringLiteral("opis"));
        QCOMPARE(made.accountName, QStringLiteral("Ala"));
        const State none;
        QCOMPARE(none.state, Protocol::StateUnset);
        QVERIFY(none.description.isEmpty() && none.accountName.isEmpty()
                && none.stateName.isEmpty());
    }

    // A value equal to the current one leaves the record as it is whatever the auto-away flag, and
    // neither lastState nor lastDescription is written to settings.
    void equalValueChangesNothing()
    {
        const QSharedPointer<ProtocolPlugin> plugin = freshAccount();
        AccountState record(plugin->getId(), plugin->getName(), value(2, QStringLiteral("d")), im);
        for (bool autoAway : {true, false}) {
            record.setNewState(value(2, QStringLiteral("d")), autoAway);
            QVERIFY(!record.isAutoAwayState());
            QCOMPARE(record.currentState, value(2, QStringLiteral("d")));
        }
        QVERIFY(!entryOf(plugin).contains(QStringLiteral("lastState")));
        QVERIFY(!entryOf(plugin).contains(QStringLiteral("lastDescription")));
    }

    // Besides the saved values, the test expects lastDescription to come before lastState in the
    // entry and neither key to carry an encrypted attribute.
    void plainChangeSavesDescriptionThenState()
    {
        const QSharedPointer<ProtocolPlugin> plugin = freshAccount();
        AccountState record(plugin->getId(), plugin->getName(), value(2, QStringLiteral("before")),
                            im);
        record.setNewState(value(5, QStringLiteral("po")), false);
        QCOMPARE(record.previousState, value(2, QStringLiteral("before")));
        QCOMPARE(record.currentState, value(5, QStringLiteral("po")));
        QVERIFY(!record.isAutoAwayState());

        const SettingsEntry entry = entryOf(plugin);
        const QStringList keys = entry.keys();
        QVERIFY(keys.indexOf(QStringLiteral("lastDescription")) >= 0);
        QVERIFY(keys.indexOf(QStringLiteral("lastDescription"))
                < keys.indexOf(QStringLiteral("lastState")));
        QCOMPARE(plugin->property(QStringLiteral("lastDescription")).toString(), QStringLiteral("po"));
        QCOMPARE(plugin->property(QStringLiteral("lastState")).toString(), QStringLiteral("5"));
        for (const QString &name : {QStringLiteral("lastDescription"), QStringLiteral("lastState")})
            QVERIFY(entry[name].attribute(QStringLiteral("encrypted")).isEmpty());
    }

    // An auto-away change moves currentState but leaves lastState and lastDescription at the plain
    // value before it, 2 with "jestem".
    void autoAwayKeepsTheValueBefore()
    {
        const QSharedPointer<ProtocolPlugin> plugin = freshAccount();
        AccountState record(plugin->getId(), plugin->getName(), value(4, QString()), im);
        record.setNewState(value(2, QStringLiteral("jestem")), false);

        record.setNewState(value(5, QStringLiteral("zaraz wracam")), true);
        QVERIFY(record.isAutoAwayState());
        QCOMPARE(record.previousState, value(2, QStringLiteral("jestem")));
        QCOMPARE(record.currentState, value(5, QStringLiteral("zaraz wracam")));
        QCOMPARE(plugin->property(QStringLiteral("lastState")).toString(), QStringLiteral("2"));
        QCOMPARE(plugin->property(QStringLiteral("lastDescription")).toString(),
                 QStringLiteral("jestem"));

        // A second auto-away value moves the away value back, as any change does.
        record.setNewState(value(6, QStringLiteral("dalej")), true);
        QVERIFY(record.isAutoAwayState());
        QCOMPARE(record.previousState, value(5, QStringLiteral("zaraz wracam")));
        QCOMPARE(record.currentState, value(6, QStringLiteral("dalej")));
    }

    // A plain change during auto-away does not apply the requested 3: the record goes back to
    // previousState, 2 with "a", and both states end up equal.
    void plainChangeWhileAwayReturns()
    {
        const QSharedPointer<ProtocolPlugin> plugin = freshAccount();
        AccountState record(plugin->getId(), plugin->getName(), value(2, QStringLiteral("a")), im);
        record.setNewState(value(5, QStringLiteral("away")), true);
        // Written after the away change, the marker would be replaced by any later write to
        // lastState, so it still being there shows the return saved nothing.
        plugin->setProperty(QStringLiteral("lastState"), QVariant(QStringLiteral("marker")), false);

        record.setNewState(value(3, QStringLiteral("whatever was asked")), false);
        QVERIFY(!record.isAutoAwayState());
        QCOMPARE(record.currentState, record.previousState);
        QCOMPARE(record.currentState, value(2, QStringLiteral("a")));
        QCOMPARE(plugin->property(QStringLiteral("lastState")).toString(), QStringLiteral("marker"));
    }

    // Community records keep their values in memory only; the plugin gains no lastState or
    // lastDescription property.
    void communityRecordWritesNothing()
    {
        const QSharedPointer<CommunityPlugin> plugin = world->addCommunityAccount(
            QStringLiteral("c1"), {{QStringLiteral("login"), QStringLiteral("c1")}});
        QVERIFY(plugin);
        AccountState record(plugin->getId(), plugin->getName(), value(1, QString()), community);
        record.setNewState(value(2, QStringLiteral("nastrój")), false);
        QCOMPARE(record.previousState, value(1, QString()));
        QCOMPARE(record.currentState, value(2, QStringLiteral("nastrój")));
        QVERIFY(!plugin->hasProperty(QStringLiteral("lastState")));
        QVERIFY(!plugin->hasProperty(QStringLiteral("lastDescription")));
    }

    // accountChanged replaces the current value, here differing only in account name, without
    // touching previousState or the auto-away mark and without telling the parent icon.
    void accountChangedReplacesOnlyTheCurrentValue()
    {
        AccountState record(QStringLiteral("nobody"), QString(), value(2, QStringLiteral("a")), im);
        record.setNewState(value(5, QStringLiteral("away")), true);
        GlobalStateIcon icon;
        record.addParent(&icon);
        QSignalSpy told(&icon, &GlobalState::globalStateChanged);
        record.accountChanged(State(Protocol::StateAway, QString(), QStringLiteral("away"),
                                    QStringLiteral("Nowa nazwa")));
        QCOMPARE(record.currentState.accountName, QStringLiteral("Nowa nazwa"));
        QCOMPARE(record.previousState, value(2, QStringLiteral("a")));
        QVERIFY(record.isAutoAwayState());
        QCOMPARE(told.count(), 0);
    }

    // With no parents setParentNewState does nothing; addParent ignores null and accepts the same
    // parent twice, and each entry is told once, so one call after the second add takes the count
    // from 2 to 4.
    void iconFollowsEveryChange()
    {
        AccountState record(QStringLiteral("nobody"), QString(), value(3, QString()), im);
        GlobalStateIcon icon;
        QCOMPARE(icon.getState(), Protocol::StateUnset);
        QSignalSpy told(&icon, &GlobalState::globalStateChanged);
        record.setParentNewState(record.currentState);
        QCOMPARE(told.count(), 0);

        record.addParent(nullptr);
        record.addParent(&icon);
        QCOMPARE(record.parents.size(), 1);
        // Even an empty State sets the icon to the record's own state 3, which it reports as
        // StateDoNotDisturb.
        record.setParentNewState(State());
        QCOMPARE(icon.getState(), Protocol::StateDoNotDisturb);
        QCOMPARE(told.count(), 1);
        // The same number again is announced again.
        record.setParentNewState(record.currentState);
        QCOMPARE(told.count(), 2);
        record.addParent(&icon);
        record.setParentNewState(record.currentState);
        QCOMPARE(told.count(), 4);
    }

    // Two calls with the same text give two signals: the description announces every changeGlobal.
    void descriptionAnnouncesEveryChange()
    {
        GlobalStateDescription description;
        QVERIFY(description.getDescription().isEmpty());
        QSignalSpy told(&description, &GlobalState::globalStateChanged);
        description.changeGlobal(QVariant(QStringLiteral("opis")));
        description.changeGlobal(QVariant(QStringLiteral("opis")));
        QCOMPARE(description.getDescription(), QStringLiteral("opis"));
        QCOMPARE(told.count(), 2);
    }

    // addAccount keeps duplicates and removeAccount drops only the first match, so adding first,
    // second, first and removing first leaves second, first; a null removal changes nothing.
    void memberLists()
    {
        AccountState first(QStringLiteral("a"), QString(), State(), im);
        AccountState second(QStringLiteral("b"), QString(), State(), im);
        GlobalStateIcon icon;
        icon.addAccount(&first);
        icon.addAccount(&second);
        icon.addAccount(&first);
        icon.removeAccount(&first);
        QCOMPARE(icon.getAccounts(), (QList<AccountState *>{&second, &first}));
        icon.removeAccount(nullptr);
        QCOMPARE(icon.getAccounts().size(), 2);
        icon.clearAccounts();
        QVERIFY(icon.getAccounts().isEmpty());
    }

    // saveGlobalState writes the number it is given, 3 for StateDoNotDisturb, to
    // userconfig.laststatus.status and leaves the icon's own state at the 2 set by changeGlobal.
    void saveGlobalState()
    {
        GlobalStateIcon icon;
        icon.changeGlobal(QVariant(2));
        icon.saveGlobalState(Protocol::StateDoNotDisturb);
        QCOMPARE(world->settings()[QStringLiteral("userconfig.laststatus.status")]->toInt(), 3);
        QCOMPARE(icon.getState(), Protocol::StateAvailable);
    }
};

HOLLET_TEST_MAIN(TestAccountState)
#include "tst_accountstate.moc"
