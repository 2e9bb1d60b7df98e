// Community events storing themselves, and the lists built from the rows read back.

#include <QtTest>

#include <testmain.h>

#include "database.h"
#include "scratchdatabase.h"

using CommunityEvent::JubileeEvent;
using CommunityEvent::MediaEvent;
using CommunityEvent::MessageEvent;
using Type = CommunityEvent::Event::NotificationType;

namespace {

// The one portal every event in these tests belongs to; init stores it in the portals table before
// each test, so each test starts with exactly this portal.
const QString portal = QStringLiteral("portal::ala");

// Turns seconds since the epoch into a UTC time, so a stored download time and the expected one
// are built the same way: at(300) is 300 seconds past the epoch.
QDateTime at(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// Builds an event of kind T and hands it back through the base pointer. The sender text repeats
// the download time ("sender 100" for 100), so a row read back can be matched to the event that
// wrote it.
template <class T>
QSharedPointer<CommunityEvent::Event> makeEvent(int type, qint64 downloaded)
{
    QSharedPointer<T> made(new T(portal, Type(type)));
    made->setDownloadTime(at(downloaded));
    made->setSender(QStringLiteral("sender %1").arg(downloaded));
    return made;
}

} // namespace

class TestCommunityEventStorage : public QObject
{
    Q_OBJECT

    ScratchDatabase *scratch = nullptr;
    Database *db = nullptr;

private slots:
    void init()
    {
        // Each test gets a fresh scratch database; the opened Database is kept in db until
        // cleanup.
        scratch = new ScratchDatabase;
        db = scratch->open();
        QVERIFY(db);
        QVERIFY(db->insertIntoCommunityPortals(portal));
    }

    void cleanup()
    {
        // Only the scratch object is deleted; db is just reset, so no later test can reach a
        // closed database through it.
        delete scratch;
        scratch = nullptr;
        db = nullptr;
    }

    void eventsStoreThemselvesInTheirKindsTable()
    {
        // Through the base, as the event hub holds them.
        const QList<QSharedPointer<CommunityEvent::Event>> events = {
            makeEvent<MessageEvent>(1, 100), makeEvent<MediaEvent>(2, 200), makeEvent<JubileeEvent>(3, 300),
            makeEvent<MediaEvent>(2, 400)};
        for (const QSharedPointer<CommunityEvent::Event> &each : events)
            each->addToDatabase();

        // One table per kind: the message event (type 1) goes to CommunityMessages, both media
        // events to CommunityMedia and the jubilee event to CommunityBirthday.
        QCOMPARE(scratch->value(QStringLiteral("SELECT count(*) FROM CommunityMessages")).toInt(), 1);
        QCOMPARE(scratch->value(QStringLiteral("SELECT count(*) FROM CommunityMedia")).toInt(), 2);
        QCOMPARE(scratch->value(QStringLiteral("SELECT count(*) FROM CommunityBirthday")).toInt(), 1);
        QCOMPARE(db->getLastMessageEventsForPortal(portal, 5).first()->getSender(),
                 QStringLiteral("sender 100"));
        QCOMPARE(db->getLastJubileeEventsForPortal(portal, 5).first()->getDownloadTime(), at(300));
    }

    void listsFollowTheRows_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("limit");

        QTest::newRow("none") << 0 << 5;
        QTest::newRow("one") << 1 << 5;
        // Four rows with a limit of 3: the list is capped at the limit and keeps the three newest.
        QTest::newRow("limited") << 4 << 3;
    }

    void listsFollowTheRows()
    {
        QFETCH(int, stored);
        QFETCH(int, limit);

        // Download times are 1000 up to 1000 + stored - 1. For stored 4 and limit 3 that is
        // 1000..1003, and the loop below expects 1003, 1002, 1001.
        for (int i = 0; i < stored; ++i)
            makeEvent<MediaEvent>(2, 1000 + i)->addToDatabase();
        const QSharedPtrList<MediaEvent> media = db->getLastMediaEventsForPortal(portal, limit);
        QCOMPARE(media.size(), qMin(stored, limit));
        // Newest download first, one entry per row.
        for (int i = 0; i < media.size(); ++i)
            QCOMPARE(media.at(i)->getDownloadTime(), at(1000 + stored - 1 - i));
    }

    // The weak pointer stays valid after the list goes out of scope only because the copy shares
    // the same event. Clearing the copy drops the last strong reference, so nothing else keeps the
    // event alive.
    void copiesShareTheEvents()
    {
        makeEvent<MessageEvent>(1, 100)->addToDatabase();
        QWeakPointer<MessageEvent> watched;
        QSharedPtrList<MessageEvent> copy;
        {
            const QSharedPtrList<MessageEvent> list = db->getLastMessageEventsForPortal(portal, 5);
            QCOMPARE(list.size(), 1);
            watched = list.first();
            copy = list;
            QCOMPARE(copy.first().data(), list.first().data());
        }
        QVERIFY(!watched.isNull());
        copy.clear();
        QVERIFY(watched.isNull());
    }
};

HOLLET_TEST_MAIN(TestCommunityEventStorage)
#include "tst_communityeventstorage.moc"
