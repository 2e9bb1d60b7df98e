// The table of presence records over real fixture accounts: start state and description
// from the stored properties and the status options, the main account, lookups and removal,
// and what the table frees.

#include <QPointer>
#include <QtTest>

#include "AccountState/accountstate.h"
#include "AccountState/displaystates.h"
#include "AccountState/globalstatedescription.h"
#include "AccountState/globalstateicon.h"
#include "AccountState/statesettings.h"
#include "Plugin/communityplugin.h"
#include "Plugin/protocolplugin.h"
#include "presenceworld.h"
#include "productinfo.h"
#include "testmain.h"

namespace {

// Profile name handed to PresenceWorld; mainAccount_data compares logins against it, so an account
// is main only when its login, or the part before its first @, equals "ala" exactly.
const QString profile = QStringLiteral("ala");

} // namespace

class TestDisplayStates : public QObject
{
    Q_OBJECT

private:
    // Built once in initTestCase and shared by every test, so accounts pile up across tests and
    // each test has to draw fresh keys to keep its ids apart.
    QScopedPointer<PresenceWorld> world;
    // Shared by every test; nextKey increments before formatting, so the keys run "k1", "k2", …
    // and never repeat within a run.
    int accounts = 0;

    QString nextKey() { return QStringLiteral("k%1").arg(++accounts); }

    // A loaded account of its own, its login its key.
    QSharedPointer<ProtocolPlugin> freshIm()
    {
        // The login doubles as the key given to addImAccount, so the account's login and key
        // match.
        const QString login = nextKey();
        return world->addImAccount(login, PresenceWorld::imProperties(login));
    }
    QSharedPointer<CommunityPlugin> freshCommunity()
    {
        const QString login = nextKey();
        // The only stored property is the login; such records are later found as "portal::" plus
        // the login, as selectingByIds shows.
        return world->addCommunityAccount(login, {{QStringLiteral("login"), login}});
    }

    // StateSettings reads the status options only in loadSettings, so the options must be written
    // first and the load must follow. The third option is left empty.
    void load(StateSettings &settings, bool useLast, int defaultState)
    {
        world->setStatusOptions(useLast, defaultState, QString());
        settings.loadSettings();
    }

private slots:
    void initTestCase() { world.reset(new PresenceWorld(profile)); }
    void cleanupTestCase() { world.reset(); }

    // A table with no records returns null for any id and empty lists with or without the "*"
    // filter, and it has no global icon or description yet.
    void emptyTable()
    {
        DisplayStates table;
        QVERIFY(!table.getAccount(QStringLiteral("x")));
        QVERIFY(table.getAccounts().isEmpty());
        QVERIFY(table.getAccounts({QStringLiteral("*")}).isEmpty());
        QVERIFY(!table.globalIcon && !table.globalDescription);
    }

    // Each row runs once per useLast value with default state 3. With uselast on, a stored
    // lastState number is taken as it is, even 42; the text "away" gives 0; nothing stored gives
    // 2. With uselast off every row gives 3. lastDescription is used with either option.
    void imStartState_data()
    {
        QTest::addColumn<bool>("useLast");
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("description");
        const QString last = QStringLiteral("lastState");
        const QString text = QStringLiteral("lastDescription");
        for (bool useLast : {true, false}) {
            const char *option = useLast ? "uselast on" : "uselast off";
            // Names the row after the option as well, and pushes useLast first, so each row below
            // appends only stored, state and description.
            const auto row = [&](const char *name) -> QTestData & {
                return QTest::addRow("%s, %s", option, name) << useLast;
            };
            row("nothing stored") << QVariantMap() << (useLast ? 2 : 3) << QString();
            row("number") << QVariantMap{{last, 5}} << (useLast ? 5 : 3) << QString();
            // 42 is expected back unchanged, so the stored state is not clamped to the state
            // scale.
            row("number outside the scale") << QVariantMap{{last, 42}} << (useLast ? 42 : 3)
                                            << QString();
            // A lastState that is text rather than a number is expected to come out as 0 under
            // uselast on.
            row("text") << QVariantMap{{last, QStringLiteral("away")}} << (useLast ? 0 : 3)
                        << QString();
            row("description only") << QVariantMap{{text, QStringLiteral("w pracy")}}
                                    << (useLast ? 2 : 3) << QStringLiteral("w pracy");
            row("both") << QVariantMap{{last, 6}, {text, QStringLiteral("urlop")}}
                        << (useLast ? 6 : 3) << QStringLiteral("urlop");
        }
    }
    void imStartState()
    {
        QFETCH(bool, useLast);
        QFETCH(QVariantMap, stored);
        QFETCH(int, state);
        QFETCH(QString, description);
        StateSettings settings;
        // Default 3 is what every "uselast off" row expects.
        load(settings, useLast, 3);
        const QString login = nextKey();
        // A display name is added to every row, so accountName can be checked as "Konto k<n>".
        stored.insert(QStringLiteral("displayName"), QString(QStringLiteral("Konto ") + login));
        const QSharedPointer<ProtocolPlugin> plugin =
            world->addImAccount(login, PresenceWorld::imProperties(login, stored));
        QVERIFY(plugin);

        DisplayStates table;
        // Mark taken just before addAccount, so only the log lines this call writes are counted.
        const int mark = world->logLines().size();
        AccountState *record = table.addAccount(plugin, settings);
        QVERIFY(record);
        QCOMPARE(table.getAccount(plugin->getId()), record);
        QCOMPARE(record->id, plugin->getId());
        QCOMPARE(record->pluginName, ProductInfo::protocolPluginName());
        QCOMPARE(record->kind, QStringLiteral("im"));
        QCOMPARE(int(record->currentState.state), state);
        QCOMPARE(record->currentState.description, description);
        QCOMPARE(record->currentState.accountName, QStringLiteral("Konto ") + login);
        QVERIFY(record->currentState.stateName.isEmpty());
        // A new record starts with previousState equal to currentState.
        QCOMPARE(record->previousState.state, record->currentState.state);
        QVERIFY(!record->isAutoAwayState() && !record->mainAccount && record->parents.isEmpty());
        // Exactly one "Dodaje konto: " line is expected. For the "number" row with uselast on, it
        // ends in "Dodaje konto: <id> state=5 descr=".
        const QStringList added = world->linesSince(mark, QStringLiteral("Dodaje konto: "));
        QCOMPARE(added.size(), 1);
        QVERIFY2(added.first().endsWith(
            QStringLiteral("Dodaje konto: %1 state=%2 descr=%3")
                .arg(plugin->getId(), QString::number(state), description)),
            qPrintable(added.first()));
    }

    void communityIgnoresStoredValues_data()
    {
        QTest::addColumn<bool>("useLast");
        QTest::newRow("uselast on") << true;
        QTest::newRow("uselast off") << false;
    }
    // The first load sets default 4. With useLast, a second load switches to uselast on, which
    // keeps that default instead of taking 6, as tst_statesettings also checks. In both rows the
    // community record gets 4 and an empty description, ignoring the stored lastState 5 and the
    // description "stare".
    void communityIgnoresStoredValues()
    {
        QFETCH(bool, useLast);
        StateSettings settings;
        load(settings, false, 4);
        if (useLast)
            load(settings, true, 6);
        const QString login = nextKey();
        const QSharedPointer<CommunityPlugin> plugin = world->addCommunityAccount(
            login, {{QStringLiteral("login"), login},
                    {QStringLiteral("displayName"), QStringLiteral("Portal")},
                    {QStringLiteral("lastState"), 5},
                    {QStringLiteral("lastDescription"), QStringLiteral("stare")}});
        DisplayStates table;
        table.addAccount(plugin, settings);
        // The record is looked up under "portal::" plus the login rather than through the plugin.
        AccountState *record = table.getAccount(QStringLiteral("portal::") + login);
        QVERIFY(record);
        QCOMPARE(record->kind, QStringLiteral("community"));
        QCOMPARE(int(record->currentState.state), 4);
        QVERIFY(record->currentState.description.isEmpty());
        QCOMPARE(record->currentState.accountName, QStringLiteral("Portal"));
        QVERIFY(!record->mainAccount);
    }

    // A temporary account with the same id as a kept one yields no record, and the kept record
    // stays. Null plugins of either kind add nothing.
    void temporaryGetsNoRecord()
    {
        StateSettings settings;
        load(settings, true, 1);
        const QSharedPointer<ProtocolPlugin> kept = world->addImAccount(
            QStringLiteral("kept"),
            PresenceWorld::imProperties(QStringLiteral("kept"), {{QStringLiteral("lastState"), 4}}));
        const QSharedPointer<ProtocolPlugin> temporary = world->addImAccount(
            QStringLiteral("temp"),
            PresenceWorld::imProperties(QStringLiteral("temp"),
                                        {{QStringLiteral("id"), kept->getId()},
                                         {QStringLiteral("temporary"), QStringLiteral("true")},
                                         {QStringLiteral("lastState"), 6}}));
        QVERIFY(temporary);
        // The temporary account takes the kept account's id through its "id" property, so both ids
        // collide.
        QCOMPARE(temporary->getId(), kept->getId());
        DisplayStates table;
        AccountState *record = table.addAccount(kept, settings);
        QVERIFY(!table.addAccount(temporary, settings));
        QCOMPARE(table.getAccount(kept->getId()), record);
        // 4 is the kept account's stored state, not the temporary account's 6, so the kept record
        // was not overwritten.
        QCOMPARE(int(record->currentState.state), 4);
        // A null plugin returns null, and the community overload with a null plugin leaves the
        // count at one.
        QVERIFY(!table.addAccount(QSharedPointer<ProtocolPlugin>(), settings));
        table.addAccount(QSharedPointer<CommunityPlugin>(), settings);
        QCOMPARE(table.getAccounts().size(), 1);
    }

    // Adding the same plugin twice creates a second record that takes over the lookup. The first
    // record stays alive and keeps its edit, and the table still counts one account.
    void sameIdReplacesAndKeepsTheEarlierRecord()
    {
        StateSettings settings;
        load(settings, true, 1);
        const QSharedPointer<ProtocolPlugin> plugin = freshIm();
        DisplayStates table;
        QPointer<AccountState> first = table.addAccount(plugin, settings);
        first->currentState.description = QStringLiteral("marked");
        AccountState *second = table.addAccount(plugin, settings);
        QVERIFY(first && second != first.data());
        QCOMPARE(table.getAccount(plugin->getId()), second);
        QCOMPARE(first->currentState.description, QStringLiteral("marked"));
        QCOMPARE(table.getAccounts().size(), 1);
    }

    // Main only with ProductInfo::imProtocol and a login whose part before the first @ is exactly
    // "ala". "ala@a@b" gives "ala", so it is main. "@ala" gives an empty part and "Ala" differs in
    // case, so neither is main.
    void mainAccount_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<bool>("main");
        const QString own = ProductInfo::imProtocol();
        QTest::newRow("login without @") << profile << own << true;
        QTest::newRow("part before @") << profile + QStringLiteral("@host.pl") << own << true;
        QTest::newRow("part before the first @") << profile + QStringLiteral("@a@b") << own << true;
        QTest::newRow("leading @") << QStringLiteral("@") + profile << own << false;
        QTest::newRow("other case") << QStringLiteral("Ala") << own << false;
        QTest::newRow("longer") << profile + QStringLiteral("x") << own << false;
        QTest::newRow("other protocol") << profile << ProductInfo::ircProtocol() << false;
    }
    void mainAccount()
    {
        QFETCH(QString, login);
        QFETCH(QString, protocol);
        QFETCH(bool, main);
        StateSettings settings;
        load(settings, true, 1);
        // The key comes from nextKey while the login comes from the row, so here the key and the
        // login differ.
        const QSharedPointer<ProtocolPlugin> plugin = world->addImAccount(
            nextKey(), PresenceWorld::imProperties(login, {{QStringLiteral("protocol"), protocol}}));
        DisplayStates table;
        QCOMPARE(table.addAccount(plugin, settings)->mainAccount, main);
    }

    // With no list, or with "*" anywhere in the list, getAccounts returns every record. Otherwise
    // it returns only the ids it knows, each once; "x" and an empty id match nothing.
    void selectingByIds()
    {
        StateSettings settings;
        load(settings, true, 1);
        DisplayStates table;
        QStringList all;
        for (int i = 0; i < 4; ++i) {
            const QString login = nextKey();
            all << table.addAccount(world->addImAccount(login, PresenceWorld::imProperties(login)),
                                    settings)
                       ->id;
        }
        const QString community = nextKey();
        table.addAccount(world->addCommunityAccount(community, {{QStringLiteral("login"), community}}),
                         settings);
        all << QStringLiteral("portal::") + community;
        // Sorted, and compared through sortedIds, so these checks ignore the table's order; only
        // the last check compares orders.
        all.sort();

        QCOMPARE(sortedIds(table.getAccounts()), all);
        QCOMPARE(sortedIds(table.getAccounts({QStringLiteral("nobody"), QStringLiteral("*")})), all);
        // all.at(1) is asked for twice but is expected only once, and the unknown "x" is dropped.
        QCOMPARE(sortedIds(table.getAccounts({all.at(1), all.at(3), all.at(1), QStringLiteral("x")})),
                 QStringList({all.at(1), all.at(3)}));
        QVERIFY(table.getAccounts({QStringLiteral("x"), QString()}).isEmpty());
        // One table order for both listings.
        QCOMPARE(table.getAccounts({QStringLiteral("*")}), table.getAccounts());
    }

    // Null plugins and a null record remove nothing. Removing by plugin drops the lookup while the
    // record object lives on with its id. Removing the same plugin again does nothing, and a
    // record pointer removes its record.
    void removing()
    {
        StateSettings settings;
        load(settings, true, 1);
        DisplayStates table;
        const QSharedPointer<ProtocolPlugin> plugin = freshIm();
        const QSharedPointer<CommunityPlugin> portal = freshCommunity();
        QPointer<AccountState> record = table.addAccount(plugin, settings);
        table.addAccount(portal, settings);

        table.removeAccount(QSharedPointer<ProtocolPlugin>());
        table.removeAccount(QSharedPointer<CommunityPlugin>());
        table.removeAccount(static_cast<AccountState *>(nullptr));
        QCOMPARE(table.getAccounts().size(), 2);

        table.removeAccount(plugin);
        QVERIFY(!table.getAccount(plugin->getId()));
        QVERIFY(record);
        QCOMPARE(record->id, plugin->getId());
        table.removeAccount(plugin);
        table.removeAccount(table.getAccount(portal->getId()));
        QVERIFY(table.getAccounts().isEmpty());
    }

    // Records replaced or removed stay valid while the table lives; with the table go every
    // record it made and the global values it was given.
    void tableFreesItsRecords()
    {
        StateSettings settings;
        load(settings, true, 1);
        const QSharedPointer<ProtocolPlugin> plugin = freshIm();
        const QSharedPointer<CommunityPlugin> portal = freshCommunity();
        QList<QPointer<QObject>> made;
        {
            DisplayStates table;
            // The second addAccount replaces the first, so made holds both the replaced record and
            // the current one.
            made << table.addAccount(plugin, settings) << table.addAccount(plugin, settings);
            table.addAccount(portal, settings);
            made << table.getAccount(portal->getId());
            // Both global values are handed to the table, whose destruction is expected to delete
            // them along with the records.
            GlobalState *icon = new GlobalStateIcon();
            GlobalState *description = new GlobalStateDescription();
            table.addGlobalIcon(icon);
            table.addGlobalDescription(description);
            made << icon << description;
            table.removeAccount(plugin);
            table.removeAccount(table.getAccount(portal->getId()));
            QVERIFY(table.getAccounts().isEmpty());
            for (const QPointer<QObject> &object : qAsConst(made))
                QVERIFY(object);
        }
        // Out of scope, the table has freed every tracked object, so each QPointer reads null.
        for (const QPointer<QObject> &object : qAsConst(made))
            QVERIFY(!object);
    }
};

HOLLET_TEST_MAIN(TestDisplayStates)
#include "tst_displaystates.moc"
