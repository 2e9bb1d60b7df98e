// Community events per portal, properties and conditions, mail counters and mails, feed and
// blog entries.

#include <QtTest>

#include <testmain.h>

#include "database.h"
#include "scratchdatabase.h"
#include "settings.h"

using CommunityEvent::JubileeEvent;
using CommunityEvent::MediaEvent;
using CommunityEvent::MessageEvent;
using Type = CommunityEvent::Event::NotificationType;

namespace {

// Two portals, so the tests can check that reading, deleting and pruning one portal leaves the
// other's events alone.
const QString portal = QStringLiteral("portal::ala");
const QString otherPortal = QStringLiteral("portal::ola");

// All times are built in UTC from whole seconds, so download times read back from the database
// compare equal to the ones stored.
QDateTime at(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// Builds a message event whose event time is 5 seconds before its download time; its description
// holds a quote and SQL text, and eventsReadBackAsStored checks that it comes back unchanged.
MessageEvent message(const QString &source, int type, qint64 downloaded)
{
    MessageEvent event(source, Type(type));
    event.setDownloadTime(at(downloaded));
    event.setEventTime(at(downloaded - 5));
    event.setSender(QStringLiteral("Ola"));
    event.setDescription(QStringLiteral("hi'); DROP TABLE CommunityMessages;--"));
    event.setTopic(QStringLiteral("topic"));
    event.setPhotoForMessage(QUrl(QStringLiteral("http://x/p.jpg")));
    return event;
}

} // namespace

// Each test runs on its own scratch database, made fresh in init and dropped in cleanup, so row
// ids and table contents never carry over from one test to the next.
class TestDatabaseStores : public QObject
{
    Q_OBJECT

    ScratchDatabase *scratch = nullptr;
    Database *db = nullptr;

    // Runs a raw statement through the scratch database and reads its single value as an int, for
    // tables the Database methods have no counting reader for.
    int count(const QString &statement) const { return scratch->value(statement).toInt(); }

private slots:
    void init()
    {
        scratch = new ScratchDatabase;
        db = scratch->open();
        QVERIFY(db);
    }

    // Only scratch is deleted; db was obtained from scratch->open() and is just nulled here.
    void cleanup()
    {
        delete scratch;
        scratch = nullptr;
        db = nullptr;
    }

    // An unknown portal gives id -1, the first portal stored gets id 1, the list comes back in
    // insertion order, and deleting a portal that was never stored reports failure.
    void portals()
    {
        QCOMPARE(db->getPortalId(portal), -1);
        QVERIFY(db->insertIntoCommunityPortals(portal));
        QVERIFY(db->insertIntoCommunityPortals(otherPortal));
        QCOMPARE(db->getPortalId(portal), 1);
        QCOMPARE(db->listCommunityPortals(), (QStringList{portal, otherPortal}));
        QVERIFY(!db->deleteCommunityPortal(QStringLiteral("portal::nobody")));
    }

    // Stores one event of each kind for portal, plus a message for a portal that was never
    // registered; addEvent accepts that message, but no reader in this test returns it.
    void eventsReadBackAsStored()
    {
        db->insertIntoCommunityPortals(portal);
        QVERIFY(db->addEvent(message(portal, 3, 1000)));
        MediaEvent media(portal, Type(4));
        media.setDownloadTime(at(2000));
        media.setUrls({QUrl(QStringLiteral("http://a/1")), QUrl(QStringLiteral("http://a/2"))});
        media.setDisplayPhoto(true);
        QVERIFY(db->addEvent(media));
        JubileeEvent jubilee(portal, Type(5));
        jubilee.setDownloadTime(at(1500));
        jubilee.setDate(QDate(2011, 5, 1));
        QVERIFY(db->addEvent(jubilee));
        QVERIFY(db->addEvent(message(QStringLiteral("portal::unregistered"), 3, 3000)));

        const QSharedPtrList<MessageEvent> messages = db->getLastMessageEventsForPortal(portal, 5);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first()->getSource(), portal);
        QCOMPARE(messages.first()->getDescription(),
                 QStringLiteral("hi'); DROP TABLE CommunityMessages;--"));
        QCOMPARE(messages.first()->getDownloadTime(), at(1000));
        QCOMPARE(messages.first()->getPhotoForMessage(), QUrl(QStringLiteral("http://x/p.jpg")));
        QCOMPARE(int(messages.first()->getNotificationType()), 3);

        const QSharedPtrList<MediaEvent> medias = db->getLastMediaEventsForPortal(portal, 5);
        QCOMPARE(medias.size(), 1);
        QVERIFY(medias.first()->getDisplayPhoto());
        // The media URLs read back with an empty QUrl after the two that were stored, so the
        // expected list has three entries.
        QCOMPARE(medias.first()->getUrls(),
                 (QList<QUrl>{QUrl(QStringLiteral("http://a/1")), QUrl(QStringLiteral("http://a/2")),
                              QUrl()}));
        QCOMPARE(db->getLastJubileeEventsForPortal(portal, 5).first()->getDate(),
                 QDate(2011, 5, 1));

        // The merged list is ordered by download time, newest first: media at 2000, jubilee at
        // 1500, message at 1000.
        const QSharedPtrList<CommunityEvent::Event> merged = db->getLastEventsForPortal(portal, 5);
        QCOMPARE(merged.size(), 3);
        QCOMPARE(merged.at(0)->getDownloadTime(), at(2000));
        QCOMPARE(merged.at(1)->getDownloadTime(), at(1500));
        QCOMPARE(merged.at(2)->getDownloadTime(), at(1000));
        QCOMPARE(db->getLastEventForPortal(portal, Type(5))->getDownloadTime(), at(1500));
        // No event of type 9 was stored, so the reader returns a null pointer rather than an empty
        // event.
        QVERIFY(db->getLastEventForPortal(portal, Type(9)).isNull());
        // Three, not four: the message at 3000 from the unregistered portal is left out.
        QCOMPARE(db->getLastEvents(5).size(), 3);
        // The readers over all portals gather every registered portal's events.
        db->insertIntoCommunityPortals(otherPortal);
        QVERIFY(db->addEvent(message(otherPortal, 3, 4000)));
        // Two messages, one for each registered portal; the unregistered portal's message is still
        // not counted.
        QCOMPARE(db->getLastMessageEvents(5).size(), 2);
        QCOMPARE(db->getLastMediaEvents(5).size(), 1);
        QCOMPARE(db->getLastJubileeEvents(5).size(), 1);
        QVERIFY(db->deleteCommunityPortal(otherPortal));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CommunityMessages WHERE portalId=-1")),
                 1);

        QVERIFY(db->deleteCommunityPortal(portal));
        QVERIFY(db->getLastEventsForPortal(portal, 5).isEmpty());
        // After its events are deleted, the portal still reports id 1.
        QCOMPARE(db->getPortalId(portal), 1);
    }

    // kept is the display setting, stored is how many messages of each type are added per portal,
    // and left is how many of each type should remain for portal.
    void pruning_data()
    {
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("left");

        QTest::newRow("more than kept") << 3 << 5 << 3;
        QTest::newRow("fewer than kept") << 3 << 2 << 2;
        QTest::newRow("none kept") << 0 << 4 << 0;
    }

    // Worked case "more than kept": kept 3, stored 5, so each of the two types keeps its 3 newest
    // messages, at 1002, 1003 and 1004, which makes 6 rows.
    void pruning()
    {
        QFETCH(int, kept);
        QFETCH(int, stored);
        QFETCH(int, left);

        (*Settings::getInstance())[QStringLiteral("userconfig.community.numberOfEventsToDisplay")] =
            kept;
        db->insertIntoCommunityPortals(portal);
        db->insertIntoCommunityPortals(otherPortal);
        for (int i = 0; i < stored; ++i) {
            // Types 1 and 2 share the same download times, so pruning has to keep the newest rows
            // of each type, not of the portal as a whole.
            db->addEvent(message(portal, 1, 1000 + i));
            db->addEvent(message(portal, 2, 1000 + i));
            db->addEvent(message(otherPortal, 1, 1000 + i));
        }
        // Only portal is pruned; the otherPortal check below expects all of its stored messages to
        // remain.
        db->deleteOldEvents(portal);

        const QSharedPtrList<MessageEvent> remaining =
            db->getLastMessageEventsForPortal(portal, 100);
        QCOMPARE(remaining.size(), 2 * left);
        // The list is newest first, so its last entry is the oldest one kept, at 1000 + stored -
        // left; the check is skipped when nothing is left.
        if (left > 0)
            QCOMPARE(remaining.last()->getDownloadTime(), at(1000 + stored - left));
        QCOMPARE(db->getLastMessageEventsForPortal(otherPortal, 100).size(), stored);
    }

    // The values cover non-ASCII text, a negative number, a boolean, a list, bytes with NULs and a
    // date; each must read back equal to what was written.
    void properties_data()
    {
        QTest::addColumn<QVariant>("value");

        QTest::newRow("text") << QVariant(QStringLiteral("zażółć"));
        QTest::newRow("int") << QVariant(-42);
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("list") << QVariant(QStringList{"a", "b"});
        QTest::newRow("bytes") << QVariant(QByteArray("\0\1\2", 3));
        QTest::newRow("date") << QVariant(QDate(2011, 1, 2));
    }

    // The second setProperty replaces "old" with the row's value. Keys are case-sensitive,
    // conditions take integer keys (a negative one works too), and removing a key that is already
    // gone still reports success.
    void properties()
    {
        QFETCH(QVariant, value);
        QVERIFY(!db->getProperty(QStringLiteral("key")).isValid());
        QVERIFY(db->setProperty(QStringLiteral("key"), QStringLiteral("old")));
        QVERIFY(db->setProperty(QStringLiteral("key"), value));
        QCOMPARE(db->getProperty(QStringLiteral("key")), value);
        QVERIFY(!db->getProperty(QStringLiteral("KEY")).isValid());
        QVERIFY(db->setCondition(-3, value));
        QCOMPARE(db->getCondition(-3), value);
        QVERIFY(db->removeProperty(QStringLiteral("key")));
        QVERIFY(db->removeProperty(QStringLiteral("key")));
        QVERIFY(!db->getProperty(QStringLiteral("key")).isValid());
    }

    // The trigger refuses every insert into properties. setProperty on a key that already exists
    // then fails, so its write goes through an insert, and the failure leaves the stored 1 in
    // place.
    void failedPropertyWriteKeepsOldValue()
    {
        QVERIFY(db->setProperty(QStringLiteral("locked"), 1));
        QVERIFY(db->executeQuery(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON properties BEGIN SELECT RAISE(ABORT, 'no'); "
            "END")));
        QVERIFY(!db->setProperty(QStringLiteral("locked"), 2));
        QCOMPARE(db->getProperty(QStringLiteral("locked")), QVariant(1));
    }

    // A counter is keyed by login and provider, plus host and protocol for custom providers. A
    // second insert for the same mailbox replaces the count (one row, value 5), and deleting the
    // "wp" mailbox leaves the custom one at 7.
    void mailCounters()
    {
        QCOMPARE(db->getMailCountFromLoginProvider(QStringLiteral("me"), QStringLiteral("wp")), 0);
        QVERIFY(db->insertMailsCount(QStringLiteral("me"), QStringLiteral("wp"), QString(),
                                     QString(), 3));
        QVERIFY(db->insertMailsCount(QStringLiteral("me"), QStringLiteral("wp"), QString(),
                                     QString(), 5));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM MailsCounter")), 1);
        QCOMPARE(db->getMailCountFromLoginProvider(QStringLiteral("me"), QStringLiteral("wp")), 5);
        QVERIFY(db->insertMailsCount(QStringLiteral("me"), QStringLiteral("CUSTOM"),
                                     QStringLiteral("mail.x"), QStringLiteral("imap"), 7));
        QCOMPARE(db->getMailCountFromCustomProvider(QStringLiteral("me"), QStringLiteral("mail.x"),
                                                    QStringLiteral("imap")),
                 7);
        QVERIFY(db->deleteMailboxFromMailCounter(QStringLiteral("me"), QStringLiteral("wp"),
                                                 QString(), QString()));
        QCOMPARE(db->getMailCountFromLoginProvider(QStringLiteral("me"), QStringLiteral("wp")), 0);
        QCOMPARE(db->getMailCountFromCustomProvider(QStringLiteral("me"), QStringLiteral("mail.x"),
                                                    QStringLiteral("imap")),
                 7);
    }

    // The rows are inserted directly, and is_hidden is expected to start as the text 'FALSE' on
    // every row.
    void mails()
    {
        QVERIFY(db->executeQuery(QStringLiteral(
            "INSERT INTO Mails (\"from\", time, header, login, provider, host, protocol) VALUES "
            "('a', 10, 's', 'me', 'wp', NULL, NULL), ('b', 30, 's', 'me', 'wp', NULL, NULL), "
            "('c', 20, 's', 'me', 'CUSTOM', 'mail.x', 'imap')")));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Mails WHERE is_hidden='FALSE'")), 3);
        // The last mail date is the greatest time per mailbox: 30 from the wp rows at 10 and 30,
        // and 20 for the custom mailbox.
        QCOMPARE(db->getLastMailDate(QStringLiteral("me"), QStringLiteral("wp"), QString(),
                                     QString()),
                 30u);
        QCOMPARE(db->getLastMailDate(QStringLiteral("me"), QStringLiteral("CUSTOM"),
                                     QStringLiteral("mail.x"), QStringLiteral("imap")),
                 20u);
        QVERIFY(db->hideMails(QStringLiteral("me"), QStringLiteral("b"), QStringLiteral("s"),
                              QDateTime::fromSecsSinceEpoch(30)));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Mails WHERE is_hidden='FALSE'")), 2);
        // Hiding the mail at 30 does not change the last mail date, so hidden mails still count
        // for it.
        QCOMPARE(db->getLastMailDate(QStringLiteral("me"), QStringLiteral("wp"), QString(),
                                     QString()),
                 30u);
        // The return value is the number of rows deleted, and hidden mails are included: 2 for wp.
        QCOMPARE(db->deleteAllMailsFrom(QStringLiteral("me"), QStringLiteral("wp"), QString(),
                                        QString()),
                 2);
        QCOMPARE(db->deleteAllMailsFrom(QStringLiteral("me"), QStringLiteral("CUSTOM"),
                                        QStringLiteral("mail.x"), QStringLiteral("imap")),
                 1);
    }

    void feedsAndBlogs()
    {
        QVERIFY(db->executeQuery(QStringLiteral(
            "INSERT INTO Feeds (url, subject, date, link, body) VALUES ('http://f', 's', 20, "
            "'http://f/new', ''), ('http://f', 's', 10, 'http://f/old', ''), ('http://f', 's', "
            "15, 'http://f/old', '')")));
        QVERIFY(db->executeQuery(QStringLiteral(
            "INSERT INTO Blogs (url, subject, date, link, body) VALUES ('http://b', 's', 50, "
            "'http://b/first', ''), ('http://b', 's', 40, 'http://b/last', '')")));
        // The link comes from the feed row with the newest date, 20. URLs are matched
        // case-sensitively, and an unknown URL gives date 0.
        QCOMPARE(db->getLastRssLink(QStringLiteral("http://f")), QStringLiteral("http://f/new"));
        QCOMPARE(db->getLastRssDate(QStringLiteral("http://f")), 20u);
        QVERIFY(db->getLastRssLink(QStringLiteral("HTTP://F")).isNull());
        QCOMPARE(db->getLastRssDate(QStringLiteral("http://none")), 0u);
        // isInFeedBase returns the date of the row that matches both URL and link, here 20.
        QCOMPARE(db->isInFeedBase(QStringLiteral("http://f"), QStringLiteral("http://f/new")), 20);
        QVERIFY(db->removeRssItem(QStringLiteral("http://f"), QStringLiteral("http://f/old")));
        QVERIFY(db->changeRssUrl(QStringLiteral("http://f"), QStringLiteral("http://g")));
        QCOMPARE(db->deleteAllRssFrom(QStringLiteral("http://g")), 1);
        QCOMPARE(db->deleteAllRssFrom(QStringLiteral("http://g")), 0);

        // The expected link is that of the blog row dated 40, while the expected date is the
        // greatest, 50.
        QCOMPARE(db->getLastBlogElementLink(QStringLiteral("http://b")),
                 QStringLiteral("http://b/last"));
        QCOMPARE(db->getLastBlogElementDate(QStringLiteral("http://b")), 50u);
        QVERIFY(db->changeBlogUrl(QStringLiteral("http://b"), QStringLiteral("http://c")));
        QCOMPARE(db->deleteAllBlogElementsFrom(QStringLiteral("http://c")), 2);
    }
};

HOLLET_TEST_MAIN(TestDatabaseStores)
#include "tst_databasestores.moc"
