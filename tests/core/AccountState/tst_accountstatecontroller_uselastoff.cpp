// The presence controller built over real fixture accounts with the default state in use, two
// new main accounts and every account sharing the global description.

#include <QtTest>

#include "AccountState/accountstate.h"
#include "AccountState/accountstatecontroller.h"
#include "AccountState/globalstatedescription.h"
#include "AccountState/globalstateicon.h"
#include "Plugin/communityplugin.h"
#include "Plugin/protocolplugin.h"
#include "eventproxy.h"
#include "eventproxyfactory.h"
#include "presenceworld.h"
#include "settings.h"
#include "testmain.h"

// Checks the account state controller's start-up behaviour against a PresenceWorld fixture that
// holds three IM accounts and two community accounts. initTestCase builds all accounts once, and
// the slots then run in declaration order against that same world and the singleton controller.
// The tests check that start commands carry the default state 4 instead of each account's stored
// state, and that the last main account's description becomes the global one and the community
// mood. They also check that an account added later joins the icon but not the shared description
// list.
class TestAccountStateControllerUseLastOff : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<PresenceWorld> world;
    AccountStateController *controller = nullptr;
    QSharedPointer<ProtocolPlugin> first, second, other;
    QSharedPointer<CommunityPlugin> c1, c2;
    QString descriptionAtStart;

    // Builds the stored per-account record the controller reads at start; newAccount is written as
    // the text "true" or "false", not as a bool.
    static QVariantMap stored(int state, const QString &description, bool newAccount)
    {
        return {{QStringLiteral("lastState"), state},
                {QStringLiteral("lastDescription"), description},
                {QStringLiteral("newAccount"), newAccount ? QStringLiteral("true")
                                                          : QStringLiteral("false")}};
    }

private slots:
    void initTestCase()
    {
        world.reset(new PresenceWorld(QStringLiteral("main")));
        // The 4 passed here is the state every start command is expected to carry, overriding the
        // stored states 5, 6 and 2.
        world->setStatusOptions(false, 4, QString());
        // Set before any account is added; the last test expects all five start accounts in the
        // shared-description list.
        world->settings()[QStringLiteral("userconfig.status.descriptionlist")] = QStringLiteral("*");
        first = world->addImAccount(QStringLiteral("first"),
                                    PresenceWorld::imProperties(QStringLiteral("main"),
                                                                stored(5, QStringLiteral("pierwszy"), true)));
        // The identity extends the world's "main" name, and the test expects this account and
        // first, but not other, to be main accounts.
        second = world->addImAccount(
            QStringLiteral("second"),
            PresenceWorld::imProperties(QStringLiteral("main@drugi.pl"),
                                        stored(6, QStringLiteral("drugi"), true)));
        other = world->addImAccount(QStringLiteral("other"),
                                    PresenceWorld::imProperties(QStringLiteral("other"),
                                                                stored(2, QString(), true)));
        c1 = world->addCommunityAccount(QStringLiteral("c1"),
                                        {{QStringLiteral("login"), QStringLiteral("c1")}});
        c2 = world->addCommunityAccount(QStringLiteral("c2"),
                                        {{QStringLiteral("login"), QStringLiteral("c2")}});
        QVERIFY(first && second && other && c1 && c2);
        controller = AccountStateController::getInstance();
        // Captured right after setup, before any slot runs, so later checks see the description
        // the start produced.
        descriptionAtStart = controller->getGlobalStateDescription()->getDescription();
    }

    void cleanupTestCase() { world.reset(); }

    void startCommandsCarryTheDefaultState()
    {
        // Pending commands must be flushed first, or commandRuns would be incomplete.
        QVERIFY(world->drainCommands());
        // Both sides are sorted, so the order the commands were issued in does not matter.
        QCOMPARE(PresenceWorld::sorted(world->commandRuns()),
                 PresenceWorld::sorted({PresenceWorld::run(first->getId(), QStringLiteral("pierwszy"), 4),
                                        PresenceWorld::run(second->getId(), QStringLiteral("drugi"), 4),
                                        PresenceWorld::run(other->getId(), QString(), 4)}));
        for (AccountState *account : controller->getAccounts())
            QCOMPARE(account->currentState.state, Protocol::StateInvisible);
        QCOMPARE(controller->getGlobalStateIcon()->getState(), Protocol::StateInvisible);
    }

    void lastNewMainAccountGivesTheMood()
    {
        // The main accounts in the order the start visited them (the table's order).
        QStringList mains;
        for (const AccountState *account : controller->getAccounts()) {
            if (account->mainAccount)
                mains << account->currentState.description;
        }
        QCOMPARE(QSet<QString>(mains.cbegin(), mains.cend()),
                 QSet<QString>({QStringLiteral("pierwszy"), QStringLiteral("drugi")}));
        // With the table order first then second, the expected global description is "drugi", the
        // later main account's.
        const QString last = mains.last();
        QCOMPARE(descriptionAtStart, last);
        for (const QSharedPointer<CommunityPlugin> &portal : {c1, c2}) {
            QCOMPARE(portal->property(QStringLiteral("mood")).toString(), last);
            // One call means the mood was pushed once, not once per main account.
            QCOMPARE(portal->property(QStringLiteral("moodCalls")).toInt(), 1);
            // The community records keep their own description.
            QVERIFY(controller->getCurrentState(portal->getId()).description.isEmpty());
        }
    }

    void everyStartAccountSharesTheDescription()
    {
        QStringList all = {first->getId(), second->getId(), other->getId(), c1->getId(),
                           c2->getId()};
        all.sort();
        QList<QString> members = controller->getAccountDescriptionLastIds();
        std::sort(members.begin(), members.end());
        QCOMPARE(QStringList(members), all);

        const QSharedPointer<ProtocolPlugin> later = world->addImAccount(
            QStringLiteral("later"), PresenceWorld::imProperties(QStringLiteral("later")));
        EventProxyFactory::getInstance()->onAccountImAdded(later);
        // Six is the five start accounts plus the one just announced.
        QCOMPARE(controller->getGlobalStateIcon()->getAccounts().size(), 6);
        QVERIFY(!controller->getAccountDescriptionLastIds().contains(later->getId()));
        // The count stays at five, so a later account never joins the start-time description
        // group.
        QCOMPARE(controller->getAccountDescriptionLastIds().size(), 5);
    }
};

HOLLET_TEST_MAIN(TestAccountStateControllerUseLastOff)
#include "tst_accountstatecontroller_uselastoff.moc"
