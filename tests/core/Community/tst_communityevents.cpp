/*
 * Tests the community event classes: the >= duplicate check for base, birthday, media and message
 * events, the log lines it writes, compareByOperator, the download-time ordering, the list of
 * notification types, the defaults of new events, and copies made through QVariant. makeEvent
 * builds any of the four kinds with a common source and the shared fields. compare runs one >=
 * with a LogCatcher installed and returns the result together with the logged lines. The rows of
 * duplicateTest_data drive duplicateTest, which checks both directions, the number of lines, and
 * for message events the closing marker.
 */
#include "testmain.h"

#include <QDebug>
#include <QMutex>

#include <algorithm>

#include "Community/cjubileeevent.h"
#include "Community/cmediaevent.h"
#include "Community/cmessageevent.h"
#include "TreeView/communityitem.h"
#include "qsharedptrlist.h"

using CommunityEvent::Event;
using EventPointer = QSharedPointer<Event>;
// Needed so the shared pointer can be a QTest column type for addColumn and QFETCH.
Q_DECLARE_METATYPE(EventPointer)

namespace {

// An event kind that keeps the base rule, as a plugin's own kind would.
class PlainEvent : public Event
{
public:
    PlainEvent(QString source, NotificationType type) : Event(std::move(source), type) {}
    void addToDatabase() override {}
    // Only these two members are overridden, so comparisons on this kind run Event's own operator.
    CommunityItem *makeCommunityItem(const QString &group) override
    {
        return new CommunityItem(getEventTime(), getSender(), getDescription(), group);
    }
};

enum Kind { Plain, Jubilee, Media, Message };
// Indexed by Kind, so the order must match the enum; used only to name data rows.
const char *const kindNames[] = {"base", "birthday", "media", "message"};

// Exactly one day before later. Both are UTC so the results do not depend on the local zone, and
// eachKindLogsUnderItsOwnSource looks for these two dates in the log.
const QDateTime earlier(QDate(2012, 5, 1), QTime(10, 0), Qt::UTC);
const QDateTime later(QDate(2012, 5, 2), QTime(10, 0), Qt::UTC);

EventPointer makeEvent(Kind kind, int type, const QDateTime &time, const QString &sender,
                       const QString &description)
{
    const QString source = QStringLiteral("portal::login");
    // The int is converted without a range check, so rows can use any type number, for example 12,
    // which lies outside getAllNotificationTypes.
    const auto notificationType = Event::NotificationType(type);
    EventPointer event;
    // Each Kind value has a case, so event is never null for a valid Kind.
    switch (kind) {
    case Plain:
        event.reset(new PlainEvent(source, notificationType));
        break;
    case Jubilee:
        event.reset(new CommunityEvent::JubileeEvent(source, notificationType));
        break;
    case Media:
        event.reset(new CommunityEvent::MediaEvent(source, notificationType));
        break;
    case Message:
        event.reset(new CommunityEvent::MessageEvent(source, notificationType));
        break;
    }
    event->setEventTime(time);
    event->setSender(sender);
    event->setDescription(description);
    return event;
}

template <class T>
QSharedPointer<T> as(const EventPointer &event)
{
    // Returns a null pointer when the event is of another class; rows call it only on events they
    // built as T.
    return event.dynamicCast<T>();
}

// Collects the log lines written while it lives.
class LogCatcher
{
public:
    // While the catcher lives, every message of any level goes only to lines and not to the
    // previous handler; the destructor restores the previous handler.
    LogCatcher() { previous = qInstallMessageHandler(&LogCatcher::handle); }
    ~LogCatcher() { qInstallMessageHandler(previous); }

    // Static because a QtMessageHandler is a plain function pointer with no object to hold state.
    static QStringList lines;

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        lines.append(message);
    }

    QtMessageHandler previous;
};

QStringList LogCatcher::lines;

struct Comparison
{
    bool result;
    QStringList lines;
};

Comparison compare(const EventPointer &a, const EventPointer &b)
{
    // Cleared before the catcher starts so that the result holds only this comparison's lines.
    LogCatcher::lines.clear();
    LogCatcher catcher;
    const bool result = *a >= *b;
    // The lines are copied while the catcher is still installed; it is restored only after the
    // return value is built.
    return {result, LogCatcher::lines};
}

} // namespace

class TestCommunityEvents : public QObject
{
    Q_OBJECT

private slots:
    // aCoversB is the expected result of a >= b, and bCoversA that of b >= a.
    void duplicateTest_data()
    {
        QTest::addColumn<EventPointer>("a");
        QTest::addColumn<EventPointer>("b");
        QTest::addColumn<bool>("aCoversB");
        QTest::addColumn<bool>("bCoversA");
        // The closing marker of a message event's test; "" where none is written.
        QTest::addColumn<QString>("markerAB");
        QTest::addColumn<QString>("markerBA");

        // Every generic row below is added once for each of the four kinds, 36 rows in all; only
        // message events expect a marker.
        for (const Kind kind : {Plain, Jubilee, Media, Message}) {
            const bool message = kind == Message;
            const auto marker = [message](const char *text) {
                return message ? QString::fromLatin1(text) : QString();
            };
            const auto row = [kind](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", kindNames[kind], name);
            };
            // A type mismatch gives false both ways, and duplicateTest then expects no log line at
            // all.
            row("types differ, all else equal")
                << makeEvent(kind, 1, later, "anna", "hi") << makeEvent(kind, 2, later, "anna", "hi")
                << false << false << QString() << QString();
            // A later event covers an earlier one even with another sender, but not the other way
            // round.
            row("a later, other senders")
                << makeEvent(kind, 1, later, "anna", "hi") << makeEvent(kind, 1, earlier, "ben", "hi")
                << true << false << marker("<=1") << marker("<=2");
            // With matching texts, the times do not block a match: an earlier event still covers a
            // later one.
            row("a earlier, same texts")
                << makeEvent(kind, 1, earlier, "anna", "hi") << makeEvent(kind, 1, later, "anna", "hi")
                << true << true << marker("<=7") << marker("<=1");
            row("equal times, same texts")
                << makeEvent(kind, 1, later, "anna", "hi") << makeEvent(kind, 1, later, "anna", "hi")
                << true << true << marker("<=7") << marker("<=7");
            row("equal times, other senders")
                << makeEvent(kind, 1, later, "anna", "hi") << makeEvent(kind, 1, later, "ben", "hi")
                << false << false << marker("<=2") << marker("<=2");
            // A null time does not count as later, so the different descriptions decide.
            row("a without time, other descriptions")
                << makeEvent(kind, 1, QDateTime(), "anna", "hi") << makeEvent(kind, 1, later, "anna", "ho")
                << false << false << marker("<=3") << marker("<=3");
            // Senders are compared with case, so "anna" and "Anna" differ.
            row("senders differ in case")
                << makeEvent(kind, 1, QDateTime(), "anna", "hi") << makeEvent(kind, 1, QDateTime(), "Anna", "hi")
                << false << false << marker("<=2") << marker("<=2");
            // A null sender and an empty sender count as equal.
            row("null sender, empty sender")
                << makeEvent(kind, 1, QDateTime(), QString(), "hi") << makeEvent(kind, 1, QDateTime(), "", "hi")
                << true << true << marker("<=7") << marker("<=7");
            // Descriptions are not trimmed, so a trailing space makes them differ.
            row("descriptions differ by a trailing space")
                << makeEvent(kind, 1, QDateTime(), "anna", "hi") << makeEvent(kind, 1, QDateTime(), "anna", "hi ")
                << false << false << marker("<=3") << marker("<=3");
        }

        {
            // Birthday rows: the date takes part in the comparison as well as the shared fields.
            auto a = makeEvent(Jubilee, 3, QDateTime(), "anna", "birthday");
            auto b = makeEvent(Jubilee, 3, QDateTime(), "anna", "birthday");
            as<CommunityEvent::JubileeEvent>(a)->setDate(QDate(1980, 6, 1));
            as<CommunityEvent::JubileeEvent>(b)->setDate(QDate(1980, 6, 1));
            QTest::newRow("birthday: same date") << a << b << true << true << QString() << QString();
        }
        {
            auto a = makeEvent(Jubilee, 3, QDateTime(), "anna", "birthday");
            auto b = makeEvent(Jubilee, 3, QDateTime(), "anna", "birthday");
            as<CommunityEvent::JubileeEvent>(a)->setDate(QDate(1980, 6, 1));
            as<CommunityEvent::JubileeEvent>(b)->setDate(QDate(1981, 6, 1));
            // Only the year differs, yet with equal null times the events are not duplicates.
            QTest::newRow("birthday: same day, other year") << a << b << false << false << QString() << QString();
        }
        {
            auto a = makeEvent(Jubilee, 3, later, "anna", "birthday");
            auto b = makeEvent(Jubilee, 3, earlier, "anna", "birthday");
            as<CommunityEvent::JubileeEvent>(a)->setDate(QDate(1980, 6, 1));
            as<CommunityEvent::JubileeEvent>(b)->setDate(QDate(1981, 6, 1));
            // The later time covers the other year in one direction only.
            QTest::newRow("birthday: other year, a later") << a << b << true << false << QString() << QString();
        }
        {
            auto a = makeEvent(Jubilee, 3, QDateTime(), "anna", "birthday");
            auto b = makeEvent(Jubilee, 3, QDateTime(), "anna", "birthday");
            as<CommunityEvent::JubileeEvent>(a)->setDate(QDate(1980, 6, 1));
            // A date set on one side only does not prevent a match in either direction.
            QTest::newRow("birthday: one date null") << a << b << true << true << QString() << QString();
        }
        {
            auto a = makeEvent(Jubilee, 3, QDateTime(), "anna", "birthday");
            auto b = makeEvent(Jubilee, 3, QDateTime(), "anna", "jubilee");
            as<CommunityEvent::JubileeEvent>(a)->setDate(QDate(1980, 6, 1));
            as<CommunityEvent::JubileeEvent>(b)->setDate(QDate(1980, 6, 1));
            QTest::newRow("birthday: other descriptions, same date") << a << b << false << false << QString() << QString();
        }
        {
            auto a = makeEvent(Media, 4, QDateTime(), "anna", "album");
            auto b = makeEvent(Media, 4, QDateTime(), "anna", "album");
            as<CommunityEvent::MediaEvent>(a)->setName("Holidays");
            as<CommunityEvent::MediaEvent>(b)->setName("Holidays");
            as<CommunityEvent::MediaEvent>(a)->setUrls({QUrl("http://portal.test/1.jpg")});
            as<CommunityEvent::MediaEvent>(b)->setDisplayPhoto(true);
            // Neither the URLs nor the display flag take part in the comparison, so the two still
            // match.
            QTest::newRow("media: other urls and flags") << a << b << true << true << QString() << QString();
        }
        {
            auto a = makeEvent(Media, 4, QDateTime(), "anna", "album");
            auto b = makeEvent(Media, 4, QDateTime(), "anna", "album");
            as<CommunityEvent::MediaEvent>(a)->setName("Holidays");
            as<CommunityEvent::MediaEvent>(b)->setName("holidays");
            // Media names are compared with case.
            QTest::newRow("media: names differ in case") << a << b << false << false << QString() << QString();
        }
        {
            auto a = makeEvent(Media, 4, earlier, "anna", "album");
            auto b = makeEvent(Media, 4, later, "anna", "album");
            as<CommunityEvent::MediaEvent>(a)->setName("Holidays");
            as<CommunityEvent::MediaEvent>(b)->setName("holidays");
            // A later time overrides the name difference, so only b >= a holds.
            QTest::newRow("media: names differ in case, b later") << a << b << false << true << QString() << QString();
        }
        {
            auto a = makeEvent(Media, 4, QDateTime(), "anna", "album");
            auto b = makeEvent(Media, 4, QDateTime(), "anna", "album");
            as<CommunityEvent::MediaEvent>(b)->setName("");
            // A null name and an empty name count as equal.
            QTest::newRow("media: null name, empty name") << a << b << true << true << QString() << QString();
        }

        const auto message = [](const QDateTime &time, const QString &content, const QString &topic,
                                const QString &receiver, const QString &attachment) {
            // The description is left null; setContent then fills it, since the content is the
            // description (see messageContentIsTheDescription).
            auto event = makeEvent(Message, 5, time, "anna", QString());
            auto typed = as<CommunityEvent::MessageEvent>(event);
            typed->setContent(content);
            typed->setTopic(topic);
            typed->setReceiver(receiver);
            typed->setAttachment(attachment);
            return event;
        };
        // Across the message rows, the marker follows the first thing that decides: the later time
        // gives "<=1", sender "<=2", description "<=3", topic "<=4", receiver "<=5", attachment
        // "<=6", and a full match "<=7".
        QTest::newRow("message: a later, every text differs")
            << message(later, "x", "y", "z", "w") << message(earlier, "a", "b", "c", "d")
            << true << false << "<=1" << "<=3";
        // Topics are compared with case.
        QTest::newRow("message: topics differ in case")
            << message(QDateTime(), "hi", "Topic", "ben", "") << message(QDateTime(), "hi", "topic", "ben", "")
            << false << false << "<=4" << "<=4";
        QTest::newRow("message: receivers differ")
            << message(later, "hi", "t", "ben", "") << message(later, "hi", "t", "carl", "")
            << false << false << "<=5" << "<=5";
        QTest::newRow("message: attachments differ")
            << message(earlier, "hi", "t", "ben", "a.png") << message(later, "hi", "t", "ben", "b.png")
            << false << true << "<=6" << "<=1";
        QTest::newRow("message: null attachment, empty attachment")
            << message(QDateTime(), "hi", "t", "ben", QString()) << message(QDateTime(), "hi", "t", "ben", "")
            << true << true << "<=7" << "<=7";
        {
            auto a = message(later, "hi", "t", "ben", "f");
            auto b = message(later, "hi", "t", "ben", "f");
            // The download time, browser link and photo are not compared, so these still match
            // both ways.
            b->setDownloadTime(earlier);
            b->setLinkForBrowser(QUrl("http://portal.test/m/1"));
            b->setPhotoForMessage(QUrl("http://portal.test/p.jpg"));
            QTest::newRow("message: differ only in download time, link, photo")
                << a << b << true << true << "<=7" << "<=7";
        }
    }

    void duplicateTest()
    {
        QFETCH(EventPointer, a);
        QFETCH(EventPointer, b);
        QFETCH(bool, aCoversB);
        QFETCH(bool, bCoversA);
        QFETCH(QString, markerAB);
        QFETCH(QString, markerBA);

        // Events of different types log nothing. Message events log two lines and the others log
        // one.
        const bool sameType = a->getNotificationType() == b->getNotificationType();
        // Only a is checked, because every row pairs two events of the same kind.
        const bool message = !a.dynamicCast<CommunityEvent::MessageEvent>().isNull();
        const int expectedLines = !sameType ? 0 : message ? 2 : 1;

        const Comparison ab = compare(a, b);
        QCOMPARE(ab.result, aCoversB);
        QCOMPARE(ab.lines.size(), expectedLines);
        if (message && sameType)
            QVERIFY2(ab.lines.last().endsWith(markerAB), qPrintable(ab.lines.last()));

        const Comparison ba = compare(b, a);
        QCOMPARE(ba.result, bCoversA);
        QCOMPARE(ba.lines.size(), expectedLines);
        if (message && sameType)
            QVERIFY2(ba.lines.last().endsWith(markerBA), qPrintable(ba.lines.last()));

        // compareByOperator must agree with a >= b for every row.
        QCOMPARE(Event::compareByOperator(a, b), aCoversB);
    }

    void eachKindLogsUnderItsOwnSource_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("source");
        QTest::newRow("base") << int(Plain) << "Community/cevent.cpp";
        QTest::newRow("birthday") << int(Jubilee) << "Community/cjubileeevent.cpp";
        QTest::newRow("media") << int(Media) << "Community/cmediaevent.cpp";
        QTest::newRow("message") << int(Message) << "Community/cmessageevent.cpp";
    }

    void eachKindLogsUnderItsOwnSource()
    {
        QFETCH(int, kind);
        QFETCH(QString, source);
        const Comparison result = compare(makeEvent(Kind(kind), 1, later, "anna", "hi"),
                                          makeEvent(Kind(kind), 1, earlier, "anna", "hi"));
        QVERIFY(!result.lines.isEmpty());
        for (const QString &line : result.lines)
            QVERIFY2(line.contains(QStringLiteral("[ ") + source), qPrintable(line));
        // The first line carries both event times, the later one (2012-05-02) and the earlier one
        // (2012-05-01).
        QVERIFY2(result.lines.first().contains("2012-05-02"), qPrintable(result.lines.first()));
        QVERIFY2(result.lines.first().contains("2012-05-01"), qPrintable(result.lines.first()));
    }

    // Another kind under the same notification type is no duplicate; the test reads no
    // field the other event lacks.
    void otherKindSameTypeIsNew()
    {
        const auto message = makeEvent(Message, 6, QDateTime(), "anna", "hi");
        const auto media = makeEvent(Media, 6, QDateTime(), "anna", "hi");
        const auto birthday = makeEvent(Jubilee, 6, QDateTime(), "anna", "hi");
        QVERIFY(!compare(message, media).result);
        QVERIFY(!compare(media, birthday).result);
        QVERIFY(!compare(birthday, message).result);
    }

    void compareByOperatorFollowsTheLeftClass()
    {
        auto stored = makeEvent(Message, 2, QDateTime(), "anna", "hi");
        auto retrieved = makeEvent(Message, 2, QDateTime(), "anna", "hi");
        as<CommunityEvent::MessageEvent>(retrieved)->setTopic("other topic");
        const auto plain = makeEvent(Plain, 2, QDateTime(), "anna", "hi");
        // The left event's class decides the check. A message on the left sees the different
        // topic, while a plain event on the left compares only the shared fields and matches.
        QVERIFY(!Event::compareByOperator(stored, retrieved));
        QVERIFY(Event::compareByOperator(plain, retrieved));
    }

    void newestFirst()
    {
        // Senders are the indices only to keep the events apart; the sort keys on the download
        // time alone.
        QSharedPtrList<Event> events;
        const QList<QDateTime> downloads = {
            earlier, QDateTime(), later, earlier.addSecs(3600), later, earlier, QDateTime(),
            later.addSecs(-1)};
        for (int i = 0; i < downloads.size(); ++i) {
            auto event = makeEvent(Media, 1, QDateTime(), QString::number(i), QString());
            event->setDownloadTime(downloads.at(i));
            events.append(event);
        }

        // A strict weak ordering: irreflexive and never true both ways.
        for (const auto &a : events) {
            // std::sort needs a strict weak ordering; a comparator that is true for (a, a) or both
            // ways makes its behaviour undefined.
            QVERIFY(!Event::compareByDonwloadTime(a, a));
            for (const auto &b : events)
                QVERIFY(!(Event::compareByDonwloadTime(a, b) && Event::compareByDonwloadTime(b, a)));
        }

        std::sort(events.begin(), events.end(), &Event::compareByDonwloadTime);
        QList<QDateTime> sorted;
        for (const auto &event : events)
            sorted.append(event->getDownloadTime());
        // Newest first, with null times last. Ties such as the two later entries may come in
        // either order.
        const QList<QDateTime> expected = {later, later, later.addSecs(-1), earlier.addSecs(3600),
                                           earlier, earlier, QDateTime(), QDateTime()};
        QCOMPARE(sorted, expected);
    }

    void allNotificationTypes()
    {
        const QList<Event::NotificationType> &first = Event::getAllNotificationTypes();
        // Twelve types, whose values run from 0 to 11 in list order.
        QCOMPARE(first.size(), 12);
        for (int i = 0; i < first.size(); ++i)
            QCOMPARE(int(first.at(i)), i);
        // The same list object is returned on each call, so the reference stays valid.
        QCOMPARE(&Event::getAllNotificationTypes(), &first);
        QCOMPARE(Event::getAllNotificationTypes().size(), 12);
    }

    void freshEvents()
    {
        // A default message event has null strings and times and type 0.
        const CommunityEvent::MessageEvent message;
        QVERIFY(message.getSource().isNull());
        QCOMPARE(int(message.getNotificationType()), 0);
        QVERIFY(message.getEventTime().isNull());
        QVERIFY(message.getDownloadTime().isNull());
        QVERIFY(message.getReceiver().isNull());
        QVERIFY(message.getTopic().isNull());
        QVERIFY(message.getAttachment().isNull());
        QVERIFY(message.getContent().isNull());
        // The link is a QUrl, so emptiness is checked instead of nullness.
        QVERIFY(message.getLinkForBrowser().isEmpty());

        const CommunityEvent::MediaEvent media("portal::login", Event::NotificationType(7));
        QCOMPARE(media.getSource(), QString("portal::login"));
        QCOMPARE(int(media.getNotificationType()), 7);
        QVERIFY(media.getName().isEmpty());
        QVERIFY(media.getUrls().isEmpty());
        QVERIFY(!media.getDisplayPhoto());
        // The default media constructor also starts with no URLs.
        QVERIFY(CommunityEvent::MediaEvent().getUrls().isEmpty());

        QVERIFY(CommunityEvent::JubileeEvent().getDate().isNull());
        // The birthday date starts null with either constructor.
        QVERIFY(CommunityEvent::JubileeEvent("p::l", Event::NotificationType(1)).getDate().isNull());
    }

    void messageContentIsTheDescription()
    {
        CommunityEvent::MessageEvent message;
        // Content and description are one field, so writing either one changes what the other
        // getter reads.
        message.setContent("hello");
        QCOMPARE(message.getDescription(), QString("hello"));
        message.setDescription("bye");
        QCOMPARE(message.getContent(), QString("bye"));
    }

    void copiesKeepTheirOwnFields()
    {
        CommunityEvent::MessageEvent message("portal::login", Event::NotificationType(9));
        message.setTopic("topic");
        message.setReceiver("ben");
        message.setAttachment("a.png");
        message.setContent("hi");
        message.setPhotoForMessage(QUrl("http://portal.test/p.jpg"));
        // The round trip through QVariant must keep the base fields (source and type) as well as
        // the subclass's own fields.
        const auto copy = QVariant::fromValue(message).value<CommunityEvent::MessageEvent>();
        QCOMPARE(copy.getSource(), QString("portal::login"));
        QCOMPARE(int(copy.getNotificationType()), 9);
        QCOMPARE(copy.getTopic(), QString("topic"));
        QCOMPARE(copy.getReceiver(), QString("ben"));
        QCOMPARE(copy.getAttachment(), QString("a.png"));
        QCOMPARE(copy.getContent(), QString("hi"));
        QCOMPARE(copy.getPhotoForMessage(), QUrl("http://portal.test/p.jpg"));

        CommunityEvent::MediaEvent media;
        media.setName("Holidays");
        media.setUrls({QUrl("http://portal.test/1.jpg"), QUrl("http://portal.test/2.jpg")});
        media.setDisplayPhoto(true);
        const auto mediaCopy = QVariant::fromValue(media).value<CommunityEvent::MediaEvent>();
        QCOMPARE(mediaCopy.getName(), QString("Holidays"));
        QCOMPARE(mediaCopy.getUrls().size(), 2);
        QVERIFY(mediaCopy.getDisplayPhoto());

        CommunityEvent::JubileeEvent birthday;
        birthday.setDate(QDate(1980, 6, 1));
        QCOMPARE(QVariant::fromValue(birthday).value<CommunityEvent::JubileeEvent>().getDate(),
                 QDate(1980, 6, 1));
    }
};

HOLLET_TEST_MAIN(TestCommunityEvents)
#include "tst_communityevents.moc"
