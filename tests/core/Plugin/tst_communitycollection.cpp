// Community events found by a real check on the check thread: the new ones are stored in the
// profile's database and announced, the stored ones are trimmed, events claiming another
// account are dropped, and a second check of the same events announces nothing.

#include <QtTest>

#include "Community/cevent.h"
#include "Plugin/accountsloader.h"
#include "Plugin/communityplugin.h"
#include "Plugin/pluginloader.h"
#include "aessettingsdriver.h"
#include "database.h"
#include "eventproxy.h"
#include "eventproxyfactory.h"
#include "logcapture.h"
#include "scratchprofile.h"
#include "settings.h"
#include "testmain.h"
#include "workerthread.h"

class TestCommunityCollection : public QObject
{
    Q_OBJECT

private:
    ScratchProfile scratch;
    QScopedPointer<LogCapture> log;
    QStringList announced;
    QList<int> announcedLists;
    int finishedChecks = 0;

    static QStringList storedSenders(const QString &portal)
    {
        QStringList senders;
        for (const QSharedPointer<CommunityEvent::Event> &event :
             Database::getInstance()->getLastEventsForPortal(portal, 100))
            senders << event->getSender();
        senders.sort();
        return senders;
    }

private slots:
    void initTestCase()
    {
        log.reset(new LogCapture());
        Settings *settings = Settings::createInstance(
            QSharedPointer<SettingsDriver>(new AesSettingsDriver(QString(), QString())),
            QStringLiteral("collection"));
        QVERIFY(settings);
        (*settings)[QStringLiteral("userconfig.community.numberOfEventsToDisplay")] = 3;
        const QString root = QStringLiteral("plugins.fixturecommunity.c1.");
        (*settings)[root + QStringLiteral("login")] = QStringLiteral("one");
        (*settings)[root + QStringLiteral("events")] = 5;
        (*settings)[root + QStringLiteral("foreignEvents")] = 1;
        (*settings)[root + QStringLiteral("firstCheckDelay")] = 0;
        (*settings)[QStringLiteral("plugins.fixturemailbox.m1.login")] = QStringLiteral("m@example.org");
        (*settings)[QStringLiteral("plugins.fixturemailbox.m1.firstCheckDelay")] = 0;

        EventProxy *hub = EventProxyFactory::getInstance();
        connect(hub, &EventProxy::communityEventRetrieved, this,
                [this](QSharedPointer<CommunityEvent::Event> event,
                       QSharedPointer<CommunityPlugin> plugin) {
                    QCOMPARE(plugin->getId(), QStringLiteral("portal::one"));
                    announced << event->getSender();
                });
        connect(hub, &EventProxy::communityEventsRetrieved, this,
                [this](QSharedPtrList<CommunityEvent::Event> events, QSharedPointer<CommunityPlugin>) {
                    announcedLists << events.size();
                });
        QVERIFY(Database::createInstance(false));
    }

    void newEventsAreStoredAnnouncedAndTrimmed()
    {
        PluginLoader *loader = PluginLoader::getInstance();
        loader->enableModule(QStringLiteral("community"));
        loader->enableModule(QStringLiteral("mailbox"));
        const QSharedPointer<CommunityPlugin> account =
            AccountsLoader::getInstance()->getCommunityAccountById(QStringLiteral("portal::one"));
        QVERIFY(account);
        QVERIFY(Database::getInstance()->getPortalId(QStringLiteral("portal::one")) >= 0);
        connect(account.data(), &TimeoutPlugin::checkFinished, this, [this] { ++finishedChecks; },
                Qt::QueuedConnection);

        QTRY_COMPARE_WITH_TIMEOUT(announcedLists, QList<int>({5}), 30000);
        QCOMPARE(announced, QStringList({QStringLiteral("sender1"), QStringLiteral("sender2"),
                                         QStringLiteral("sender3"), QStringLiteral("sender4"),
                                         QStringLiteral("sender5")}));
        QCOMPARE(log->matching(QStringLiteral("!!! Dropping a community event of \"other::someone\"")).size(), 1);
        // Only the newest three by download time stay.
        QCOMPARE(storedSenders(QStringLiteral("portal::one")),
                 QStringList({QStringLiteral("sender3"), QStringLiteral("sender4"),
                              QStringLiteral("sender5")}));
        QTRY_COMPARE(finishedChecks, 1);

        // The same events again: none is new. A check-now request is ignored while the
        // check thread still holds the finished run, so it is repeated until a run follows.
        const QWeakPointer<TimeoutPlugin> again = account.staticCast<TimeoutPlugin>().toWeakRef();
        QTRY_VERIFY_WITH_TIMEOUT((WorkerThread::getInstance()->enqueue(again), finishedChecks >= 2),
                                 30000);
        QCOMPARE(announced.size(), 5);
        QCOMPARE(announcedLists, QList<int>({5}));
        QCOMPARE(storedSenders(QStringLiteral("portal::one")).size(), 3);
        // The mailbox's checks never reach the community tables.
        QCOMPARE(storedSenders(QStringLiteral("m@example.org")), QStringList());
    }

    void cleanupTestCase()
    {
        log.reset();
        WorkerThread::deleteInstance();
        PluginLoader::deleteInstance();
        Database::deleteInstance();
        // Signals queued by the last checks carry the accounts' last owners.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

HOLLET_TEST_MAIN(TestCommunityCollection)
#include "tst_communitycollection.moc"
