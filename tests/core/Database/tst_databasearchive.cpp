// The conversation archive: messages and threads, users and logins, SMS, conferences,
// descriptions, voice connections, file transfers, purging and clearing.

#include <QtTest>

#include <testmain.h>

#include "database.h"
#include "scratchdatabase.h"
#include "settings.h"
#include "statementtrace.h"

namespace {

// The two logins used throughout; threads, messages and calls are keyed by these strings.
const QString ala = QStringLiteral("gg://1001");
const QString ola = QStringLiteral("gg://2002");

// The current time in whole seconds, cut to int to match the int dates the archive takes; the
// time-out tests date their threads relative to it.
int now()
{
    return int(QDateTime::currentSecsSinceEpoch());
}

// Makes the next statement of a table fail, as a full disk or a locked file would.
QString failingTrigger(const QString &name, const QString &when)
{
    // RAISE(ABORT) undoes the statement that fired the trigger and makes it report an error. The
    // name and timing are given by the caller, for example "no_users" and "BEFORE INSERT ON
    // users".
    return QStringLiteral("CREATE TRIGGER %1 %2 BEGIN SELECT RAISE(ABORT, 'refused'); END")
        .arg(name, when);
}

} // namespace

// Each test opens a fresh scratch database in init and drops it in cleanup. Row counts are read
// through the scratch object, not through the Database under test.
class TestDatabaseArchive : public QObject
{
    Q_OBJECT

    ScratchDatabase *scratch = nullptr;
    Database *db = nullptr;

    // The table name is pasted into the SQL as is, so only fixed table names are passed in.
    int count(const QString &table) const
    {
        return scratch->value(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
    }

private slots:
    void init()
    {
        scratch = new ScratchDatabase;
        db = scratch->open();
        QVERIFY(db);
    }

    void cleanup()
    {
        delete scratch;
        scratch = nullptr;
        db = nullptr;
    }

    void messagesReadBackInStoringOrder()
    {
        // The archive hands back a positive id for a new thread; the later calls depend on it.
        const int thread = db->insertThread(100, ala, false);
        QVERIFY(thread > 0);
        QVERIFY(db->insertMessage(thread, 300, ala, QStringLiteral("second by date"), false));
        QVERIFY(db->insertMessage(thread, 200, ala, QStringLiteral("<b>it's</b> \"x\""), true));
        // The message dated 300 is stored first and comes back first, so the order is the storing
        // order and not the date. Each row holds the date, the text exactly as stored (markup and
        // quotes included), the login, and the temporary flag as "true" or "false".
        QCOMPARE(db->getMessagesFromThread(thread),
                 (QList<QStringList>{{"300", "second by date", ala, "false"},
                                     {"200", "<b>it's</b> \"x\"", ala, "true"}}));
        // Flags are kept as the text the archive binds, never as numbers.
        QCOMPARE(scratch->rows(QStringLiteral("SELECT DISTINCT typeof(is_temporary) FROM "
                                              "messages UNION SELECT typeof(is_read) FROM thread")),
                 (QList<QVariantList>{{"text"}}));
        // The latest date is the highest message date of the login, 300 here; a login with no
        // messages gives 0.
        QCOMPARE(db->getMessageLatestDate(ala), 300);
        QCOMPARE(db->getMessageLatestDate(ola), 0);
    }

    void threadLookups()
    {
        // With no thread stored, the last thread is 0 and a lookup by date is -2.
        QCOMPARE(db->getThreadLast(ala), 0);
        QCOMPARE(db->getThreadId(ala, 100), -2);
        const int first = db->insertThread(100, ala, true);
        // Two threads share a date. The last thread is the newer (higher) id, while the lookup by
        // date returns the first one.
        const int second = db->insertThread(100, ala, true);
        QVERIFY(second > first);
        QCOMPARE(db->getThreadLast(ala), second);
        QCOMPARE(db->getThreadId(ala, 100), first);
        QCOMPARE(db->getThreads(ala).size(), 2);
        db->insertThread(50, ola, true);
        // An empty login lists the threads of every login: Ala's two plus Ola's one.
        QCOMPARE(db->getThreads(QString()).size(), 3);
    }

    // Per row: the read flag and date of each of Ala's threads in storing order, and the positions
    // of the unread ones in the expected result. In "by date, not by id", threads 0 (date 30) and
    // 2 (date 10) are unread, and the expected list is [2, 0], so the earlier date comes first.
    void unreadThreads_data()
    {
        QTest::addColumn<QList<bool>>("readFlags");
        QTest::addColumn<QList<int>>("dates");
        QTest::addColumn<QList<int>>("unreadPositions");

        QTest::newRow("none") << QList<bool>() << QList<int>() << QList<int>();
        QTest::newRow("all read") << QList<bool>{true, true} << QList<int>{1, 2} << QList<int>();
        QTest::newRow("by date, not by id")
            << QList<bool>{false, true, false} << QList<int>{30, 20, 10} << QList<int>{2, 0};
    }

    void unreadThreads()
    {
        QFETCH(QList<bool>, readFlags);
        QFETCH(QList<int>, dates);
        QFETCH(QList<int>, unreadPositions);

        QList<int> ids;
        for (int i = 0; i < readFlags.size(); ++i)
            ids << db->insertThread(dates.at(i), ala, readFlags.at(i));
        // Ola's unread thread must never appear in Ala's list, and it stays unread after Ala's
        // threads are marked read.
        db->insertThread(5, ola, false);
        QList<int> expected;
        for (const int position : unreadPositions)
            expected << ids.at(position);
        QCOMPARE(db->getUnreadThreads(ala), expected);

        // In the "none" row the list is empty and marking it still succeeds.
        QVERIFY(db->setThreadsState(expected, true));
        QVERIFY(db->getUnreadThreads(ala).isEmpty());
        QCOMPARE(db->getUnreadThreads(ola).size(), 1);
    }

    // The age is how many seconds ago the newer thread and its message were dated. The rows put
    // the cut-off for the actual thread between 3500 and 3700 seconds.
    void actualThreadByTimeOut_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("current");

        QTest::newRow("fresh") << 10 << true;
        QTest::newRow("well inside the time-out") << 3500 << true;
        QTest::newRow("past the time-out") << 3700 << false;
    }

    void actualThreadByTimeOut()
    {
        QFETCH(int, age);
        QFETCH(bool, current);

        // The older thread lies 9000 seconds back, beyond every row's age, so only the newer
        // thread can ever be the actual one.
        const int older = db->insertThread(now() - 9000, ala, true);
        db->insertMessage(older, now() - 9000, ala, QStringLiteral("old"), false);
        const int newer = db->insertThread(now() - age, ala, true);
        db->insertMessage(newer, now() - age, ala, QStringLiteral("latest"), false);

        const QList<QStringList> actual = db->getMessagesFromActualThread(ala);
        QCOMPARE(actual.size(), current ? 1 : 0);
        if (current)
            QCOMPARE(actual.first().value(1), QStringLiteral("latest"));

        const QHash<int, QList<QStringList>> unread = db->getMessagesFromUnreadThreads(ala);
        // Both threads are read, so the unread map holds the newer thread only while it is still
        // actual, and nothing once the time-out has passed.
        QCOMPARE(unread.keys(), current ? QList<int>{newer} : QList<int>());
    }

    void unreadMapHoldsUnreadAndActualThreads()
    {
        // The map also holds an unread thread that has no messages, keyed to an empty list, next
        // to the read but actual thread: three keys in all.
        const int unreadOld = db->insertThread(now() - 9000, ala, false);
        const int emptyUnread = db->insertThread(now() - 8000, ala, false);
        const int actual = db->insertThread(now() - 10, ala, true);
        db->insertMessage(unreadOld, now() - 9000, ala, QStringLiteral("a"), false);
        db->insertMessage(actual, now() - 10, ala, QStringLiteral("b"), false);

        const QHash<int, QList<QStringList>> map = db->getMessagesFromUnreadThreads(ala);
        QCOMPARE(map.size(), 3);
        QCOMPARE(map.value(unreadOld).size(), 1);
        QVERIFY(map.contains(emptyUnread));
        QVERIFY(map.value(emptyUnread).isEmpty());
        QCOMPARE(map.value(actual).size(), 1);
    }

    // A date of -1 means every thread of the login. The result is false when nothing matched. The
    // counts start at three threads and three messages, so "one date" removes Ala's thread at 200
    // with its message and leaves 2 and 2.
    void deleteThreadByLogin_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("date");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("threadsLeft");
        QTest::addColumn<int>("messagesLeft");

        // Ala has threads at 100 and 200 with one message each; Ola one at 100 with one.
        QTest::newRow("all of a login") << ala << -1 << true << 1 << 1;
        QTest::newRow("one date") << ala << 200 << true << 2 << 2;
        QTest::newRow("a date without thread") << ala << 300 << false << 3 << 3;
        QTest::newRow("a login without threads") << QStringLiteral("gg://9") << -1 << false << 3
                                                 << 3;
        // An empty login must match no thread rather than all of them.
        QTest::newRow("an empty login names nothing") << QString() << -1 << false << 3 << 3;
    }

    void deleteThreadByLogin()
    {
        QFETCH(QString, login);
        QFETCH(int, date);
        QFETCH(bool, result);
        QFETCH(int, threadsLeft);
        QFETCH(int, messagesLeft);

        // Three threads, each with one message dated like its thread, so a thread and its message
        // are removed together.
        for (const auto &thread : {qMakePair(ala, 100), qMakePair(ala, 200), qMakePair(ola, 100)}) {
            const int id = db->insertThread(thread.second, thread.first, true);
            db->insertMessage(id, thread.second, thread.first, QStringLiteral("m"), false);
        }
        QCOMPARE(db->deleteThread(login, date), result);
        QCOMPARE(count(QStringLiteral("thread")), threadsLeft);
        QCOMPARE(count(QStringLiteral("messages")), messagesLeft);
    }

    void failedThreadDeletionRollsBack()
    {
        // The trigger makes deleting messages fail. The thread row must then survive as well, so
        // the thread and its messages are deleted together or not at all.
        const int id = db->insertThread(100, ala, true);
        db->insertMessage(id, 100, ala, QStringLiteral("kept"), false);
        QVERIFY(db->executeQuery(failingTrigger(QStringLiteral("no_message_delete"),
                                                QStringLiteral("BEFORE DELETE ON messages"))));
        QVERIFY(!db->deleteThread(ala, -1));
        QCOMPARE(count(QStringLiteral("thread")), 1);
        QCOMPARE(count(QStringLiteral("messages")), 1);
        // No transaction stays open behind the failure: a later write reaches the file.
        QVERIFY(db->insertThread(200, ola, true) > 0);
        QCOMPARE(count(QStringLiteral("thread")), 2);
    }

    void deleteThreadByIdKeepsMessages()
    {
        // Deleting by id removes only the thread row. Its messages stay until deleteMessages is
        // called with the same id.
        const int id = db->insertThread(100, ala, true);
        db->insertMessage(id, 100, ala, QStringLiteral("m"), false);
        QVERIFY(db->deleteThread(id));
        QCOMPARE(count(QStringLiteral("thread")), 0);
        QCOMPARE(count(QStringLiteral("messages")), 1);
        QVERIFY(db->deleteMessages(id));
        QCOMPARE(count(QStringLiteral("messages")), 0);
    }

    // The rows show the rule: the part after the last slash is cut only when the login holds "//",
    // the last slash comes after it, and something follows that slash. "a/b/c" has no "//" and
    // "a//b/" ends in the slash, so both stay as they are.
    void stripNetworkLogin_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("stripped");

        QTest::newRow("resource") << "a//b/c" << "a//b";
        QTest::newRow("last slash only") << "a//b/c/d" << "a//b/c";
        QTest::newRow("no resource") << "a//b" << "a//b";
        QTest::newRow("no double slash") << "a/b/c" << "a/b/c";
        QTest::newRow("trailing slash") << "a//b/" << "a//b/";
        QTest::newRow("jabber") << "jabber://ala@x.pl/Home" << "jabber://ala@x.pl";
    }

    void stripNetworkLogin()
    {
        QFETCH(QString, login);
        QFETCH(QString, stripped);
        // The login is changed in place through the pointer.
        db->stripNetworkLogin(&login);
        QCOMPARE(login, stripped);
    }

    void usersAndLogins()
    {
        // An unknown user name gives -2; an unknown user id gives a null name.
        QCOMPARE(db->getUserId(QStringLiteral("Ala")), -2);
        const int user = db->insertUser(QStringLiteral("Ala"));
        QVERIFY(user > 0);
        QCOMPARE(db->getUserId(QStringLiteral("Ala")), user);
        QCOMPARE(db->getUserName(user), QStringLiteral("Ala"));
        QVERIFY(db->getUserName(user + 10).isNull());

        // The login is stored without its resource: it is found under the bare login or under
        // another resource, but not under another network (-2).
        QVERIFY(db->insertMessanger(user, QStringLiteral("jabber://ala@x.pl/Home"),
                                    QStringLiteral("jabber")));
        QCOMPARE(db->getMessangerId(QStringLiteral("jabber://ala@x.pl"), QStringLiteral("jabber")),
                 user);
        QCOMPARE(db->getMessangerId(QStringLiteral("jabber://ala@x.pl/Work"),
                                    QStringLiteral("jabber")),
                 user);
        QCOMPARE(db->getMessangerId(QStringLiteral("jabber://ala@x.pl"), QStringLiteral("gg")), -2);
        QCOMPARE(db->getUserName(QStringLiteral("jabber://ala@x.pl")), QStringLiteral("Ala"));
        QCOMPARE(db->getUserName(QStringLiteral("jabber://nobody")), QStringLiteral(""));
        // Each entry is the network followed by the stored login, without its resource.
        QCOMPARE(db->getMessangers(user),
                 (QList<QStringList>{{"jabber", "jabber://ala@x.pl"}}));
        QCOMPARE(db->getMessangerName(user, QStringLiteral("jabber")),
                 QStringLiteral("jabber://ala@x.pl"));

        // Renaming returns the user's id, or 0 when no user has the old name; afterwards the old
        // name is unknown.
        QCOMPARE(db->changeUserName(QStringLiteral("Ala"), QStringLiteral("Alicja")), user);
        QCOMPARE(db->getUserId(QStringLiteral("Ala")), -2);
        QCOMPARE(db->changeUserName(QStringLiteral("Nobody"), QStringLiteral("Ghost")), 0);
        // Deleting the user leaves the login row in place.
        QVERIFY(db->deleteUser(user));
        QCOMPARE(count(QStringLiteral("messanger")), 1);
    }

    // Three users: Lasting has a lasting message, Temporary only a temporary one, Silent no
    // thread. Asking for users with threads drops Silent; not counting temporaries then drops
    // Temporary too. The names come back in the order they were stored.
    void usersWithThreads_data()
    {
        QTest::addColumn<bool>("withThreadsOnly");
        QTest::addColumn<bool>("countTemporaries");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("everybody") << false << false
                                   << QStringList{"Lasting", "Temporary", "Silent"};
        QTest::newRow("with threads") << true << true << QStringList{"Lasting", "Temporary"};
        QTest::newRow("with lasting threads") << true << false << QStringList{"Lasting"};
    }

    void usersWithThreads()
    {
        QFETCH(bool, withThreadsOnly);
        QFETCH(bool, countTemporaries);
        QFETCH(QStringList, names);

        const QStringList all = {"Lasting", "Temporary", "Silent"};
        for (int i = 0; i < all.size(); ++i) {
            const int user = db->insertUser(all.at(i));
            const QString login = QStringLiteral("gg://%1").arg(i);
            db->insertMessanger(user, login, QStringLiteral("gg"));
            if (i < 2) {
                const int thread = db->insertThread(100, login, true);
                // Only the second user's message (i == 1) is temporary.
                db->insertMessage(thread, 100, login, QStringLiteral("m"), i == 1);
            }
        }
        QStringList listed;
        for (const QStringList &user : db->getUsers(withThreadsOnly, countTemporaries))
            listed << user.value(1);
        QCOMPARE(listed, names);
    }

    void deleteMessangerTakesThreadsAndCalls()
    {
        const int user = db->insertUser(QStringLiteral("Ala"));
        db->insertMessanger(user, ala, QStringLiteral("gg"));
        const int thread = db->insertThread(100, ala, true);
        db->insertMessage(thread, 100, ala, QStringLiteral("m"), false);
        db->insertVoiceConnection(ala, 100, 60);
        // With no network given, the login row, its messages and its calls all go.
        QVERIFY(db->deleteMessanger(ala, QString()));
        QCOMPARE(count(QStringLiteral("messanger")), 0);
        QCOMPARE(count(QStringLiteral("messages")), 0);
        QCOMPARE(count(QStringLiteral("voice_connection")), 0);
        // A login without threads reports false and keeps its calls.
        db->insertMessanger(user, ola, QStringLiteral("gg"));
        db->insertVoiceConnection(ola, 100, 60);
        // Here the result is false, yet the login row is gone, and the call is kept.
        QVERIFY(!db->deleteMessanger(ola, QStringLiteral("gg")));
        QCOMPARE(count(QStringLiteral("messanger")), 0);
        QCOMPARE(count(QStringLiteral("voice_connection")), 1);
    }

    void failedUserInsertLeavesNoTransactionOpen()
    {
        QVERIFY(db->executeQuery(
            failingTrigger(QStringLiteral("no_users"), QStringLiteral("BEFORE INSERT ON users"))));
        // A failed insert reports -1.
        QCOMPARE(db->insertUser(QStringLiteral("Ala")), -1);
        QVERIFY(db->executeQuery(QStringLiteral("DROP TRIGGER no_users")));
        // Once the trigger is dropped, an unrelated insert must succeed and be counted, so the
        // failed insert left nothing pending on the connection.
        QVERIFY(db->insertSms(QStringLiteral("1"), QStringLiteral("x"), 1));
        QCOMPARE(count(QStringLiteral("sms")), 1);
    }

    void sms()
    {
        QVERIFY(db->insertSms(QStringLiteral("600100200"), QStringLiteral("one"), 10));
        QVERIFY(db->insertSms(QStringLiteral("600100200"), QStringLiteral("two"), 20));
        // Text that reads like SQL is stored and read back unchanged.
        QVERIFY(db->insertSms(QStringLiteral("+48 600"), QStringLiteral("'; DROP TABLE sms;--"),
                              30));
        const QList<QStringList> byNumber = db->getSms(QStringLiteral("600100200"));
        QCOMPARE(byNumber.size(), 2);
        // An SMS row holds the id, the number, the text and the date; an empty number lists every
        // SMS.
        QCOMPARE(byNumber.first().mid(1), (QStringList{"600100200", "one", "10"}));
        QCOMPARE(db->getSms(QString()).size(), 3);
        QCOMPARE(db->getSms(QStringLiteral("+48 600")).first().value(2),
                 QStringLiteral("'; DROP TABLE sms;--"));
        // Two distinct numbers, although there are three messages.
        QCOMPARE(db->getSmsNumbers().size(), 2);
        QVERIFY(db->deleteSms(byNumber.first().first().toInt()));
        // Deleting an unknown id still reports success.
        QVERIFY(db->deleteSms(9999));
        QCOMPARE(db->getSms(QString()).size(), 2);
    }

    void conferences()
    {
        const int room = db->insertConference(QStringLiteral("room"), QStringLiteral("gg"), 100,
                                              false);
        // The same name, network and date give a second conference with its own id.
        const int twin = db->insertConference(QStringLiteral("room"), QStringLiteral("gg"), 100,
                                              false);
        QVERIFY(room > 0);
        QVERIFY(twin != room);
        // A conference row holds the id, the name, the date and the network.
        QCOMPARE(db->getConferences().first(), (QStringList{QString::number(room), "room", "100",
                                                            "gg"}));
        QVERIFY(db->insertConferenceUser(room, 7));
        QCOMPARE(db->getConferenceUsers(room), QStringList{"7"});
        QVERIFY(db->insertConferenceMessage(room, -1, QStringLiteral("mine"), 101, false));
        QVERIFY(db->insertConferenceMessage(room, 7, QStringLiteral("temp"), 102, true));
        QVERIFY(db->insertConferenceMessage(twin, 7, QStringLiteral("temp"), 102, true));
        // A message row holds the sender id (-1 for the own message), the text, the time and the
        // temporary flag as text.
        QCOMPARE(db->getConferenceMessages(room).first(),
                 (QStringList{"-1", "mine", "101", "false"}));
        // Only room has a lasting message; twin holds only a temporary one, so one conference is
        // listed.
        QCOMPARE(db->getConferencesWithoutTemporaries().size(), 1);

        QVERIFY(db->setConferencesState({room, twin}, true));
        QCOMPARE(scratch->value(QStringLiteral("SELECT count(*) FROM conferences WHERE "
                                               "is_read='true'")).toInt(),
                 2);
        // An empty list of conferences still succeeds.
        QVERIFY(db->setConferencesState({}, false));

        const int user = db->insertUser(QStringLiteral("Ola"));
        db->insertMessanger(user, ola, QStringLiteral("gg"));
        // Membership goes from the login to its user and then to the participants: false before
        // the user joins, true after, false for a login that no user has.
        QVERIFY(!db->userHasConferences(ola));
        db->insertConferenceUser(room, user);
        QVERIFY(db->userHasConferences(ola));
        QVERIFY(!db->userHasConferences(QStringLiteral("gg://none")));
    }

    void deletedConferenceTakesItsMessages()
    {
        const int room = db->insertConference(QStringLiteral("room"), QStringLiteral("gg"), 100,
                                              false);
        db->insertConferenceUser(room, 7);
        db->insertConferenceMessage(room, 7, QStringLiteral("old"), 101, false);
        // Deleting a conference also removes its messages and participants; an unknown id still
        // reports success.
        QVERIFY(db->deleteConference(room));
        QVERIFY(db->deleteConference(9999));
        // SQLite hands the id out again; the new conference starts empty.
        const int reused = db->insertConference(QStringLiteral("new"), QStringLiteral("gg"), 200,
                                                false);
        QCOMPARE(reused, room);
        // The reused id inherits neither the old lines nor the old participants.
        QVERIFY(db->getConferenceMessages(reused).isEmpty());
        QVERIFY(db->getConferenceUsers(reused).isEmpty());
    }

    // A limit of 0 or below means no limit. Without dates, repeated texts collapse, so five rows
    // give four; with dates every row comes back, with a date column added.
    void descriptions_data()
    {
        QTest::addColumn<bool>("withDates");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");

        // Five stored rows, one description twice.
        QTest::newRow("distinct, no limit") << false << 0 << 4 << 1;
        QTest::newRow("negative limit") << false << -5 << 4 << 1;
        QTest::newRow("with dates") << true << 0 << 5 << 2;
        QTest::newRow("with dates, limit 3") << true << 3 << 3 << 2;
        QTest::newRow("distinct, limit 2") << false << 2 << 2 << 1;
    }

    void descriptions()
    {
        QFETCH(bool, withDates);
        QFETCH(int, limit);
        QFETCH(int, rows);
        QFETCH(int, columns);

        for (const char *text : {"busy", "away", "busy", "lunch", "home"})
            QVERIFY(db->insertDescription(QString::fromLatin1(text)));
        const QList<QStringList> listed = db->getDescriptions(withDates, limit);
        QCOMPARE(listed.size(), rows);
        for (const QStringList &row : listed)
            QCOMPARE(row.size(), columns);
    }

    void voiceConnections()
    {
        QVERIFY(db->insertVoiceConnection(ala, 100, 65));
        QVERIFY(db->insertVoiceConnection(ala, 200, 5));
        // Each call row holds the date and the duration, in storing order.
        QCOMPARE(db->getVoiceConnection(ala),
                 (QList<QStringList>{{"100", "65"}, {"200", "5"}}));
        QVERIFY(db->getVoiceConnection(ola).isEmpty());
        QVERIFY(db->deleteVoiceConnection(ala));
        // Deleting a login's calls succeeds again when none are left.
        QVERIFY(db->deleteVoiceConnection(ala));
        QVERIFY(db->getVoiceConnection(ala).isEmpty());
    }

    void fileTransfers()
    {
        const int ala = db->insertUser(QStringLiteral("Ala"));
        // User 777 has no users row; its file shows up as a user with a null name.
        const int ghost = 777;
        // The rows are written straight into the table, with the two user ids pasted into the SQL.
        QVERIFY(db->executeQuery(QStringLiteral("INSERT INTO files (date, fileName, userId) "
                                                "VALUES (0, 'a.txt', %1), (5, 'b.txt', %1), "
                                                "(6, 'c.txt', %2)")
                                     .arg(ala)
                                     .arg(ghost)));
        const QList<QStringList> files = db->getFileTransfersForUser(QStringLiteral("Ala"));
        QCOMPARE(files.size(), 2);
        // A file row starts with the file name and the date; the third field is the id that
        // deleteFileTransfer takes.
        QCOMPARE(files.first().mid(0, 2), (QStringList{"a.txt", "0"}));
        QVERIFY(db->getFileTransfersForUser(QStringLiteral("Nobody")).isEmpty());
        QCOMPARE(db->getFileTransfersUser(), (QStringList{"Ala", QString()}));
        QVERIFY(db->deleteFileTransfer(files.first().value(2).toInt()));
        // Deleting an unknown id still reports success.
        QVERIFY(db->deleteFileTransfer(9999));
        QCOMPARE(db->getFileTransfersForUser(QStringLiteral("Ala")).size(), 1);
    }

    void purgeTemporaryMessages()
    {
        // The purge removes temporary messages and then every thread left without messages: the
        // all-temporary thread at 200 and the empty one at 300. The thread at 100 keeps its
        // lasting message.
        const int mixed = db->insertThread(100, ala, true);
        db->insertMessage(mixed, 100, ala, QStringLiteral("lasting"), false);
        db->insertMessage(mixed, 101, ala, QStringLiteral("temporary"), true);
        const int temporary = db->insertThread(200, ala, true);
        db->insertMessage(temporary, 200, ala, QStringLiteral("temporary"), true);
        const int empty = db->insertThread(300, ola, true);
        const int room = db->insertConference(QStringLiteral("room"), QStringLiteral("gg"), 1,
                                              false);
        db->insertConferenceUser(room, 7);
        db->insertConferenceMessage(room, 7, QStringLiteral("temporary"), 2, true);

        QVERIFY(db->deleteTemporaryMessages());
        QCOMPARE(db->getMessagesFromThread(mixed).size(), 1);
        QCOMPARE(db->getThreadId(ala, 100), mixed);
        QCOMPARE(db->getThreadId(ala, 200), -2);
        QCOMPARE(db->getThreadId(ola, 300), -2);
        Q_UNUSED(temporary)
        Q_UNUSED(empty)
        QVERIFY(db->getConferenceMessages(room).isEmpty());
        QCOMPARE(db->getConferences().size(), 1);
        QCOMPARE(db->getConferenceUsers(room).size(), 1);
        // A second purge with nothing to remove still succeeds and removes no threads.
        QVERIFY(db->deleteTemporaryMessages());
        QCOMPARE(count(QStringLiteral("thread")), 1);
    }

    void purgeReadsNoLastingMessages()
    {
        // The purge runs at every start and exit: it finds the temporary rows through
        // indexes, and a thousand more lasting messages make it do no more work.
        const int lasting = db->insertThread(100, ala, true);
        db->insertMessage(lasting, 100, ala, QStringLiteral("lasting"), false);
        const int room = db->insertConference(QStringLiteral("room"), QStringLiteral("gg"), 1,
                                              false);
        db->insertConferenceMessage(room, 7, QStringLiteral("lasting"), 1, false);
        // Adds fresh temporary rows, traces only the purge, and returns one of three things: the
        // first statement whose plan reads messages or confMessages whole, with its scan lines;
        // "failed"; or the total number of steps. Because the result is a string, a scan or a
        // failure shows in the comparison message.
        const auto purgeSteps = [this, room] {
            const int thread = db->insertThread(200, ola, true);
            db->insertMessage(thread, 200, ola, QStringLiteral("temporary"), true);
            db->insertMessage(thread, 201, ola, QStringLiteral("temporary"), true);
            db->insertConferenceMessage(room, 7, QStringLiteral("temporary"), 2, true);
            StatementTrace trace(db);
            const bool purged = db->deleteTemporaryMessages();
            for (const QString &statement : trace.statements()) {
                const QStringList scans = StatementTrace::fullScans(
                    scratch->databasePath(), statement,
                    {QStringLiteral("messages"), QStringLiteral("confMessages")});
                if (!scans.isEmpty())
                    return QStringLiteral("%1: %2").arg(statement, scans.join(';'));
            }
            return purged ? QString::number(trace.totalSteps()) : QStringLiteral("failed");
        };
        const QString few = purgeSteps();
        QVERIFY2(few.toLongLong() > 0, qPrintable(few));
        // A thousand more lasting rows in each table are written through the scratch database's
        // run, outside db.
        QVERIFY(ScratchDatabase::run(
            scratch->databasePath(),
            {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < 1000) INSERT INTO messages(date, message, network_login, "
                            "thread_id, is_temporary) SELECT 100 + i, 'older', '%1', %2, "
                            "'false' FROM n")
                 .arg(ala)
                 .arg(lasting),
             QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < 1000) INSERT INTO confMessages(confId, userId, message, "
                            "time, is_temporary) SELECT %1, 7, 'older', i, 'false' FROM n")
                 .arg(room)}));
        const QString many = purgeSteps();
        // The same step count, with no full scan, with a thousand times more lasting data.
        QCOMPARE(many, few);
        // The original lasting message plus the thousand added; every temporary row was purged.
        QCOMPARE(count(QStringLiteral("messages")), 1001);
        QCOMPARE(count(QStringLiteral("confMessages")), 1001);
        QCOMPARE(count(QStringLiteral("thread")), 1);
    }

    void archivingReadsAConversationsPagesOnce()
    {
        // Two thousand conversations of a hundred messages each: the index leaves they end in
        // outgrow a small page cache. Archiving one more message in each conversation, twice
        // over, reads the file in the first round only.
        const int conversations = 2000;
        QVERIFY(ScratchDatabase::run(
            scratch->databasePath(),
            {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < %1) INSERT INTO thread(date, network_login, is_read) "
                            "SELECT 1000, 'gg://' || i, 'true' FROM n")
                 .arg(conversations),
             QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < %1) INSERT INTO messages(date, message, network_login, "
                            "thread_id, is_temporary) SELECT 1000 + i, 'older', 'gg://' || "
                            "(1 + i % %2), 1 + i % %2, 'false' FROM n")
                 .arg(100 * conversations - 1)
                 .arg(conversations)}));
        // One transaction per round. For each conversation it looks up the latest date (above 1000
        // for every seeded thread) and the last thread, and stores one message there.
        const auto archiveRound = [this, conversations](int time) {
            QVERIFY(db->executeQuery(QStringLiteral("BEGIN")));
            for (int conversation = 1; conversation <= conversations; ++conversation) {
                const QString login = QStringLiteral("gg://%1").arg(conversation);
                QVERIFY(db->getMessageLatestDate(login) > 1000);
                QVERIFY(db->insertMessage(db->getThreadLast(login), time, login,
                                          QStringLiteral("later"), false));
            }
            QVERIFY(db->executeQuery(QStringLiteral("COMMIT")));
        };
        archiveRound(200000);
        // takeCacheMisses resets the count, so the next reading covers the second round only.
        QVERIFY(StatementTrace::takeCacheMisses(db) > 0);
        archiveRound(200001);
        const qint64 misses = StatementTrace::takeCacheMisses(db);
        // Fewer than conversations / 20 pages, which is 100 here, for 2000 look-ups and inserts:
        // the pages of the first round are still cached.
        QVERIFY2(misses >= 0 && misses < conversations / 20,
                 qPrintable(QStringLiteral("%1 pages read").arg(misses)));
        // 100 seeded messages plus one per round gives 102 per conversation.
        QCOMPARE(count(QStringLiteral("messages")), 102 * conversations);
    }

    // Each row names one archive operation and the plan lines it may contain besides index
    // look-ups.
    void statementsReachRowsThroughIndexes_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("accepted");

        // The lines a plan may hold besides index look-ups: a listing reads its table whole;
        // a thread is read in storing order, sorted from the thread's own rows (an index for
        // that order would cost every archived message a second index leaf); threads of
        // several logins are merged by date.
        const QString sort = QStringLiteral("USE TEMP B-TREE FOR ORDER BY");
        const QString allUsers = QStringLiteral("SCAN users");
        const QString allConferences = QStringLiteral("SCAN conferences");
        const QStringList none;
        QTest::newRow("archive: known login") << "getMessangerId" << none;
        QTest::newRow("archive: user by name") << "getUserId" << none;
        QTest::newRow("archive: new user") << "insertUser" << none;
        QTest::newRow("archive: new login") << "insertMessanger" << none;
        QTest::newRow("archive: latest date") << "getMessageLatestDate" << none;
        QTest::newRow("archive: last thread") << "getThreadLast" << none;
        QTest::newRow("archive: new thread") << "insertThread" << none;
        QTest::newRow("archive: message") << "insertMessage" << none;
        QTest::newRow("archive: conference") << "insertConference" << none;
        QTest::newRow("archive: participant") << "insertConferenceUser" << none;
        QTest::newRow("archive: conference line") << "insertConferenceMessage" << none;
        QTest::newRow("archive: sms") << "insertSms" << none;
        QTest::newRow("archive: description") << "insertDescription" << none;
        QTest::newRow("read: thread") << "getMessagesFromThread" << QStringList{sort};
        QTest::newRow("read: actual thread") << "getMessagesFromActualThread" << QStringList{sort};
        QTest::newRow("read: unread threads") << "getMessagesFromUnreadThreads"
                                              << QStringList{sort};
        QTest::newRow("read: unread ids") << "getUnreadThreads" << none;
        QTest::newRow("read: threads of a login") << "getThreadsOfLogin" << none;
        QTest::newRow("read: threads of a user") << "getThreadsOfUser" << QStringList{sort};
        QTest::newRow("read: lasting threads") << "getThreadsWithoutTemporaries"
                                               << QStringList{sort};
        QTest::newRow("read: thread by date") << "getThreadId" << none;
        QTest::newRow("read: users with threads") << "getUsers" << QStringList{allUsers, sort};
        QTest::newRow("read: user of a login") << "getUserNameOfLogin" << none;
        QTest::newRow("read: user by id") << "getUserNameOfId" << none;
        QTest::newRow("read: logins of a user") << "getMessangers" << none;
        QTest::newRow("read: login of a user") << "getMessangerName" << none;
        QTest::newRow("read: mark threads") << "setThreadsState" << none;
        QTest::newRow("read: participants") << "getConferenceUsers" << none;
        QTest::newRow("read: conference lines") << "getConferenceMessages" << none;
        QTest::newRow("read: lasting conferences") << "getConferencesWithoutTemporaries"
                                                   << QStringList{allConferences};
        QTest::newRow("read: user in conferences") << "userHasConferences" << none;
        QTest::newRow("read: mark conferences") << "setConferencesState" << none;
        QTest::newRow("delete: thread by date") << "deleteThread" << none;
        QTest::newRow("delete: conference") << "deleteConference" << none;
    }

    void statementsReachRowsThroughIndexes()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, accepted);

        // One row of each kind, so every operation below has something to find, mark or delete.
        const int user = db->insertUser(QStringLiteral("Ala"));
        QVERIFY(db->insertMessanger(user, ala, QStringLiteral("gg")));
        const int thread = db->insertThread(now() - 60, ala, false);
        QVERIFY(db->insertMessage(thread, now() - 60, ala, QStringLiteral("m"), false));
        const int room = db->insertConference(QStringLiteral("r"), QStringLiteral("gg"), 1, false);
        QVERIFY(db->insertConferenceUser(room, user));
        QVERIFY(db->insertConferenceMessage(room, user, QStringLiteral("m"), 1, false));

        // Maps the name from the data row to the call it runs; the calls read the ids set up
        // above.
        const QHash<QString, std::function<void()>> operations = {
            {"getMessangerId", [&] { db->getMessangerId(ala, QStringLiteral("gg")); }},
            {"getUserId", [&] { db->getUserId(QStringLiteral("Ala")); }},
            {"insertUser", [&] { db->insertUser(QStringLiteral("Ola")); }},
            {"insertMessanger", [&] { db->insertMessanger(user, ola, QStringLiteral("gg")); }},
            {"getMessageLatestDate", [&] { db->getMessageLatestDate(ala); }},
            {"getThreadLast", [&] { db->getThreadLast(ala); }},
            {"insertThread", [&] { db->insertThread(now(), ala, true); }},
            {"insertMessage",
             [&] { db->insertMessage(thread, now(), ala, QStringLiteral("n"), false); }},
            {"insertConference",
             [&] { db->insertConference(QStringLiteral("s"), QStringLiteral("gg"), 2, false); }},
            {"insertConferenceUser", [&] { db->insertConferenceUser(room, user + 1); }},
            {"insertConferenceMessage",
             [&] { db->insertConferenceMessage(room, user, QStringLiteral("n"), 2, false); }},
            {"insertSms", [&] { db->insertSms(QStringLiteral("1"), QStringLiteral("s"), 1); }},
            {"insertDescription", [&] { db->insertDescription(QStringLiteral("d")); }},
            {"getMessagesFromThread", [&] { db->getMessagesFromThread(thread); }},
            {"getMessagesFromActualThread", [&] { db->getMessagesFromActualThread(ala); }},
            {"getMessagesFromUnreadThreads", [&] { db->getMessagesFromUnreadThreads(ala); }},
            {"getUnreadThreads", [&] { db->getUnreadThreads(ala); }},
            {"getThreadsOfLogin", [&] { db->getThreads(ala); }},
            {"getThreadsOfUser", [&] { db->getThreads(user); }},
            {"getThreadsWithoutTemporaries", [&] { db->getThreadsWithoutTemporaries(user); }},
            {"getThreadId", [&] { db->getThreadId(ala, now() - 60); }},
            {"getUsers",
             [&] {
                 db->getUsers(true, true);
                 db->getUsers(true, false);
             }},
            {"getUserNameOfLogin", [&] { db->getUserName(ala); }},
            {"getUserNameOfId", [&] { db->getUserName(user); }},
            {"getMessangers", [&] { db->getMessangers(user); }},
            {"getMessangerName", [&] { db->getMessangerName(user, QStringLiteral("gg")); }},
            {"setThreadsState", [&] { db->setThreadsState({thread}, true); }},
            {"getConferenceUsers", [&] { db->getConferenceUsers(room); }},
            {"getConferenceMessages", [&] { db->getConferenceMessages(room); }},
            {"getConferencesWithoutTemporaries", [&] { db->getConferencesWithoutTemporaries(); }},
            {"userHasConferences", [&] { db->userHasConferences(ala); }},
            {"setConferencesState", [&] { db->setConferencesState({room}, true); }},
            {"deleteThread", [&] { db->deleteThread(ala, now() - 60); }},
            {"deleteConference", [&] { db->deleteConference(room); }},
        };
        QVERIFY(operations.contains(operation));

        // The trace starts after the setup, so only the operation's own statements are checked.
        StatementTrace trace(db);
        operations.value(operation)();
        const QStringList statements = trace.statements();
        QVERIFY(!statements.isEmpty());
        // Flags whole-table scans, temporary sorts, automatic indexes and statements without a
        // plan. Any flagged line that is not in the row's accepted list fails, and the message
        // names the statement and the lines.
        const QRegularExpression wholeOrSorted(
            QStringLiteral("^SCAN |TEMP B-TREE|AUTOMATIC|^no plan: "));
        for (const QString &statement : statements) {
            QStringList unexpected;
            for (const QString &line : StatementTrace::plan(scratch->databasePath(), statement)) {
                if (wholeOrSorted.match(line).hasMatch() && !accepted.contains(line))
                    unexpected << line;
            }
            QVERIFY2(unexpected.isEmpty(),
                     qPrintable(statement + QStringLiteral(": ") + unexpected.join(';')));
        }
    }

    // Each row names a clearing call and the tables it must empty; clearing conferences also
    // empties their messages.
    void clearing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("emptied");

        QTest::newRow("messages") << "deleteAllFromMessages" << QStringList{"messages"};
        QTest::newRow("users") << "deleteAllFromUsers" << QStringList{"users"};
        QTest::newRow("conferences") << "deleteAllFromConference"
                                     << QStringList{"conferences", "confMessages"};
        QTest::newRow("logins") << "deleteAllFromMessangers" << QStringList{"messanger"};
        QTest::newRow("threads") << "deleteAllFromThread" << QStringList{"thread"};
        QTest::newRow("participants") << "deleteAllFromConferenceUsers"
                                      << QStringList{"confUsers"};
        QTest::newRow("sms") << "deleteAllFromSms" << QStringList{"sms"};
        QTest::newRow("descriptions") << "deleteAllFromDescription" << QStringList{"status"};
        QTest::newRow("files") << "deleteAllFromFiles" << QStringList{"files"};
    }

    void clearing()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, emptied);

        // One row in every table, so each table not named by the row must still hold exactly one
        // row.
        const int user = db->insertUser(QStringLiteral("Ala"));
        db->insertMessanger(user, ala, QStringLiteral("gg"));
        const int thread = db->insertThread(1, ala, true);
        db->insertMessage(thread, 1, ala, QStringLiteral("m"), false);
        const int room = db->insertConference(QStringLiteral("r"), QStringLiteral("gg"), 1, false);
        db->insertConferenceUser(room, user);
        db->insertConferenceMessage(room, user, QStringLiteral("m"), 1, false);
        db->insertSms(QStringLiteral("1"), QStringLiteral("s"), 1);
        db->insertDescription(QStringLiteral("d"));
        db->executeQuery(QStringLiteral("INSERT INTO files (date, fileName, userId) VALUES (1, "
                                        "'f', 1)"));
        const QStringList tables = {"users",     "messanger", "thread", "messages", "conferences",
                                    "confUsers", "confMessages", "sms", "status",  "files"};

        bool result = false;
        // The chosen call runs through QMetaObject::invokeMethod on db, and result is read right
        // after it returns.
        QVERIFY(QMetaObject::invokeMethod(db, [&] {
            const QHash<QString, std::function<bool()>> operations = {
                {"deleteAllFromMessages", [&] { return db->deleteAllFromMessages(); }},
                {"deleteAllFromUsers", [&] { return db->deleteAllFromUsers(); }},
                {"deleteAllFromConference", [&] { return db->deleteAllFromConference(); }},
                {"deleteAllFromMessangers", [&] { return db->deleteAllFromMessangers(); }},
                {"deleteAllFromThread", [&] { return db->deleteAllFromThread(); }},
                {"deleteAllFromConferenceUsers",
                 [&] { return db->deleteAllFromConferenceUsers(); }},
                {"deleteAllFromSms", [&] { return db->deleteAllFromSms(); }},
                {"deleteAllFromDescription", [&] { return db->deleteAllFromDescription(); }},
                {"deleteAllFromFiles", [&] { return db->deleteAllFromFiles(); }},
            };
            result = operations.value(operation)();
        }));
        QVERIFY(result);
        // Tables named by the row must be empty; every other table keeps its single row.
        for (const QString &table : tables)
            QCOMPARE(count(table), emptied.contains(table) ? 0 : 1);
    }

    void closedDatabaseChangesNothing()
    {
        // The test expects every call on this object after Database::deleteInstance() to change
        // nothing: -1 where an id is due and false for writes.
        Database unregistered(true);
        Database::deleteInstance();
        QCOMPARE(unregistered.insertThread(1, ala, true), -1);
        QVERIFY(!unregistered.insertMessage(1, 1, ala, QStringLiteral("m"), false));
        QCOMPARE(unregistered.getThreadId(ala, 1), -1);
        QVERIFY(!unregistered.deleteTemporaryMessages());
        QVERIFY(!unregistered.deleteAllFromSms());
        QVERIFY(unregistered.userHasConferences(1));
        QCOMPARE(unregistered.insertConference(QStringLiteral("r"), QString(), 1, false), -1);
    }
};

// The test entry point from testmain.h.
HOLLET_TEST_MAIN_WITHOUT_DEBUG_LINES(TestDatabaseArchive)
#include "tst_databasearchive.moc"
