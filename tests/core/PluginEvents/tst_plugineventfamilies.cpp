/*
 * Checks the mailbox, feed and blog event types as plain values: error codes mapped to fixed
 * message texts, feed and mail fields kept as given, unsigned counts, empty defaults and meta-type
 * names. Each test builds events with an empty source or a counted shared pointer, then reads them
 * back through getters, copies or QVariant. The source is held weakly, so an event can outlive the
 * account it names without keeping that account alive.
 */
#include "testmain.h"

#include "Blog/bcountevent.h"
#include "Blog/berrorevent.h"
#include "Blog/bfeedevent.h"
#include "Feed/fcountevent.h"
#include "Feed/ferrorevent.h"
#include "Feed/ffeedevent.h"
#include "Mailbox/mcountevent.h"
#include "Mailbox/merrorevent.h"
#include "Mailbox/minfoevent.h"
#include "Mailbox/mmessageevent.h"

namespace {

// One UTC moment serves as every event's time, so the comparisons do not depend on the local time
// zone.
const QDateTime when(QDate(2013, 1, 2), QTime(3, 4, 5), Qt::UTC);

// The events only name the plugin classes. A stand-in address with a counting deleter
// shows when the account goes; it is never dereferenced.
template <class T>
QSharedPointer<T> countedStandIn(QAtomicInt *releases)
{
    // Because it is static, every call and every T share this one byte, so pointers from two calls
    // compare equal. Only the pointer's identity is ever used.
    static char address;
    // The deleter only bumps the counter, so the counter must outlive the pointer and all its
    // copies. QSharedPointer runs the deleter once, when the last strong reference goes.
    return QSharedPointer<T>(reinterpret_cast<T *>(&address), [releases](T *) { releases->ref(); });
}

} // namespace

class TestPluginEventFamilies : public QObject
{
    Q_OBJECT

private slots:
    // Rows pair each code with the text every family must give. 5, 105 and 2005 share one text,
    // and 9 and 209 share another. Every other code here, including 0, 1, 15, 100 and the
    // negatives, falls to the third text.
    void errorTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");

        // The literals hold non-ASCII letters, so they are read as UTF-8 to compare equal
        // character by character with the events' texts.
        const QString connection = QString::fromUtf8("Błąd połączenia");
        const QString login = QString::fromUtf8("Zły login lub hasło");
        const QString unknown = QString::fromUtf8("Nieznany błąd");
        QTest::newRow("5") << 5 << connection;
        QTest::newRow("105") << 105 << connection;
        QTest::newRow("2005") << 2005 << connection;
        QTest::newRow("9") << 9 << login;
        QTest::newRow("209") << 209 << login;
        QTest::newRow("0") << 0 << unknown;
        QTest::newRow("1") << 1 << unknown;
        QTest::newRow("15") << 15 << unknown;
        QTest::newRow("100") << 100 << unknown;
        // A minus sign alone keeps a code from matching: -5 gives the unknown text, while 5 gives
        // the first text.
        QTest::newRow("-5") << -5 << unknown;
        QTest::newRow("-95") << -95 << unknown;
        QTest::newRow("-109") << -109 << unknown;
        // The lowest int has no positive counterpart, so negating it would overflow. This row
        // covers that case, and it must still give the unknown text.
        QTest::newRow("lowest") << std::numeric_limits<int>::min() << unknown;
    }

    // Every family chooses the same text for a code, once, and copies carry it.
    void errorTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, message);

        // An empty brace list gives a null source. The chosen text depends only on the code.
        const MailboxEvent::ErrorEvent mailbox({}, when, code);
        const FeedEvent::ErrorEvent feed({}, when, code);
        const BlogEvent::ErrorEvent blog({}, when, code);
        QCOMPARE(mailbox.getErrorCode(), code);
        QCOMPARE(feed.getErrorCode(), code);
        QCOMPARE(blog.getErrorCode(), code);
        QCOMPARE(mailbox.getErrorMessage(), message);
        QCOMPARE(feed.getErrorMessage(), message);
        QCOMPARE(blog.getErrorMessage(), message);
        // The round trip through QVariant needs the type registered as a meta-type, and it checks
        // that the copy keeps the chosen text.
        QCOMPARE(QVariant::fromValue(blog).value<BlogEvent::ErrorEvent>().getErrorMessage(), message);
    }

    void feedEntryKeepsTimeTwiceAndDateTextAsGiven()
    {
        // The date text is not parsed. The time argument alone fills both getTime and getDate, and
        // getDateStr returns the string unchanged.
        const FeedEvent::FeedEvent entry({}, when, "Wed, 02 Jan 2013 03:04:05 GMT", "subject",
                                         "http://feed.test/1", "body");
        QCOMPARE(entry.getTime(), when);
        QCOMPARE(entry.getDate(), when);
        QCOMPARE(entry.getDateStr(), QString("Wed, 02 Jan 2013 03:04:05 GMT"));
        QCOMPARE(entry.getSubject(), QString("subject"));
        QCOMPARE(entry.getLink(), QString("http://feed.test/1"));
        QCOMPARE(entry.getBody(), QString("body"));

        // The blog family's entry takes no date text, only a subject, a link and a body after the
        // time.
        const BlogEvent::FeedEvent post({}, when, "subject", "http://blog.test/1", "body");
        QCOMPARE(post.getSubject(), QString("subject"));
        QCOMPARE(post.getLink(), QString("http://blog.test/1"));
        QCOMPARE(post.getBody(), QString("body"));
    }

    void mailNoticeAndInfo()
    {
        const MailboxEvent::MessageEvent mail({}, when, "ann@mail.test", "subject",
                                              when.addSecs(60));
        QCOMPARE(mail.getFrom(), QString("ann@mail.test"));
        QCOMPARE(mail.getSubject(), QString("subject"));
        QCOMPARE(mail.getDownloadTime(), when.addSecs(60));

        // The copy gets its own download time. Changing it leaves the original's value, one minute
        // after the event time, untouched.
        MailboxEvent::MessageEvent copy = mail;
        copy.setDowlnoadTime(when.addDays(1));
        QCOMPARE(copy.getDownloadTime(), when.addDays(1));
        QCOMPARE(mail.getDownloadTime(), when.addSecs(60));

        // InfoEvent's count is a signed int, so -3 is kept as given.
        const MailboxEvent::InfoEvent info({}, when, -3, "https://mail.test/");
        QCOMPARE(info.getCount(), -3);
        QCOMPARE(info.getWebMail(), QString("https://mail.test/"));
    }

    void counts()
    {
        // Four billion is above the int range, so the mailbox count must be unsigned to keep it
        // whole. The other rows pass small ints, which compare as unsigned.
        QCOMPARE(MailboxEvent::CountEvent({}, when, 4000000000u).getCount(), 4000000000u);
        QCOMPARE(FeedEvent::CountEvent({}, when, 7).getCount(), 7u);
        QCOMPARE(BlogEvent::CountEvent({}, when, 0).getCount(), 0u);
    }

    void defaults()
    {
        // Default construction is what containers and QVariant rely on. These checks pin the
        // values it leaves: a null source and time, empty texts, and QEvent::None as the type.
        const MailboxEvent::MessageEvent mail;
        QVERIFY(mail.getSource().isNull());
        QVERIFY(mail.getTime().isNull());
        QVERIFY(mail.getFrom().isEmpty());
        QVERIFY(mail.getDownloadTime().isNull());
        QCOMPARE(mail.type(), QEvent::None);

        const FeedEvent::FeedEvent entry;
        QVERIFY(entry.getDate().isNull());
        QVERIFY(entry.getDateStr().isEmpty());
        QVERIFY(BlogEvent::FeedEvent().getBody().isEmpty());
        QVERIFY(MailboxEvent::ErrorEvent().getErrorMessage().isEmpty());
        QVERIFY(MailboxEvent::InfoEvent().getWebMail().isEmpty());
    }

    void sourceOfDestroyedAccount()
    {
        // Counts how many times the account's deleter runs.
        QAtomicInt releases;
        auto account = countedStandIn<FeedPlugin>(&releases);
        const FeedEvent::CountEvent event(account, when, 3);
        const FeedEvent::CountEvent copy = event;
        // The strong reference made here is a temporary that goes at the end of the statement, so
        // account stays the only strong owner.
        QCOMPARE(copy.getSource().toStrongRef(), account);
        account.reset();
        // The deleter ran exactly once after the reset, which shows that neither the event nor its
        // copy held a strong reference.
        QCOMPARE(releases.loadRelaxed(), 1);
        QVERIFY(event.getSource().toStrongRef().isNull());
        QVERIFY(copy.getSource().toStrongRef().isNull());
        // The count does not depend on the source, so it survives the source's loss.
        QCOMPARE(copy.getCount(), 3u);
    }

    void metaTypeNames()
    {
        // Types are registered under their namespace-qualified names. That keeps same-named
        // classes of different families apart, such as FeedEvent::FeedEvent and
        // BlogEvent::FeedEvent.
        QCOMPARE(QMetaType::typeName(qMetaTypeId<MailboxEvent::InfoEvent>()), "MailboxEvent::InfoEvent");
        QCOMPARE(QMetaType::typeName(qMetaTypeId<FeedEvent::FeedEvent>()), "FeedEvent::FeedEvent");
        QCOMPARE(QMetaType::typeName(qMetaTypeId<BlogEvent::Event>()), "BlogEvent::Event");
        QCOMPARE(QMetaType::typeName(qMetaTypeId<MailboxEvent::ErrorEvent>()), "MailboxEvent::ErrorEvent");
    }
};

HOLLET_TEST_MAIN(TestPluginEventFamilies)
#include "tst_plugineventfamilies.moc"
