// The schema of a new database, upgrades from every older component version, and the
// set-up's refusal to go on when the versions cannot be read.

#include <QSqlDatabase>
#include <QtTest>

#include <exception.h>
#include <testmain.h>

#include "database.h"
#include "legacyschema.h"
#include "scratchdatabase.h"
#include "statementtrace.h"

namespace {

// The tables as the documented statements leave them, "IF NOT EXISTS" dropped by SQLite and
// added columns appended.
const QMap<QString, QString> documentedTables = {
    {"Blogs", "CREATE TABLE Blogs (id INTEGER PRIMARY KEY AUTOINCREMENT, url TEXT, subject TEXT, "
              "date INTEGER, link TEXT, body TEXT)"},
    {"CommunityBirthday",
     "CREATE TABLE CommunityBirthday (id INTEGER PRIMARY KEY AUTOINCREMENT, downloadTime "
     "INTEGER, time INTEGER, portalId INTEGER, sender TEXT, linkForBrowser TEXT, description "
     "TEXT, jubileeDate INTEGER, type INTEGER)"},
    {"CommunityMedia",
     "CREATE TABLE CommunityMedia    (id INTEGER PRIMARY KEY AUTOINCREMENT, downloadTime "
     "INTEGER, time INTEGER, portalId INTEGER, sender TEXT, linkForBrowser TEXT, description "
     "TEXT, name TEXT, urls TEXT, type INTEGER, isPhoto INTEGER)"},
    {"CommunityMessages",
     "CREATE TABLE CommunityMessages (id INTEGER PRIMARY KEY AUTOINCREMENT, downloadTime "
     "INTEGER, time INTEGER, portalId INTEGER, sender TEXT, linkForBrowser TEXT, description "
     "TEXT, receiver TEXT, topic TEXT, attachment TEXT, photo TEXT, type INTEGER)"},
    {"CommunityPortals",
     "CREATE TABLE CommunityPortals (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT)"},
    {"Feeds", "CREATE TABLE Feeds (id INTEGER PRIMARY KEY AUTOINCREMENT, url TEXT, subject TEXT, "
              "date INTEGER, link TEXT, body TEXT)"},
    {"Mails", "CREATE TABLE Mails (id INTEGER PRIMARY KEY AUTOINCREMENT, 'from' TEXT, "
              "downloadTime INTEGER, time INTEGER,header TEXT, login TEXT, provider TEXT, host "
              "TEXT, protocol TEXT, is_hidden BOOLEAN DEFAULT 'FALSE' NOT NULL)"},
    {"MailsCounter", "CREATE TABLE MailsCounter (id INTEGER PRIMARY KEY AUTOINCREMENT, login "
                     "TEXT, provider TEXT, host TEXT, protocol TEXT, counter INTEGER)"},
    {"conditions", "CREATE TABLE conditions(id INTEGER PRIMARY KEY, value BLOB)"},
    {"confMessages", "CREATE TABLE confMessages(confId INTEGER, userId INTEGER, message TEXT, "
                     "time INTEGER, is_temporary BOOLEAN DEFAULT FALSE NOT NULL)"},
    {"confUsers", "CREATE TABLE confUsers(id INTEGER, userId INTEGER)"},
    {"conferences", "CREATE TABLE conferences(id INTEGER PRIMARY KEY, confName TEXT, date "
                    "INTEGER, proto TEXT, is_read BOOLEAN DEFAULT FALSE NOT NULL)"},
    {"db_versions", "CREATE TABLE db_versions (component VARCHAR(255) UNIQUE  NOT NULL, version "
                    "INT NOT NULL)"},
    {"files", "CREATE TABLE files(date INTEGER, fileName TEXT, userId INTEGER, id INTEGER "
              "PRIMARY KEY)"},
    {"messages", "CREATE TABLE messages(date INTEGER, id INTEGER PRIMARY KEY, message TEXT, "
                 "network_login TEXT, thread_id INTEGER, is_temporary BOOLEAN DEFAULT FALSE NOT "
                 "NULL)"},
    {"messanger", "CREATE TABLE messanger(login_network TEXT, type_network TEXT, user_id "
                  "INTEGER)"},
    {"properties", "CREATE TABLE properties(name TEXT PRIMARY KEY, value BLOB)"},
    {"sms", "CREATE TABLE sms(date INTEGER, id INTEGER PRIMARY KEY, number TEXT, content TEXT)"},
    {"sqlite_sequence", "CREATE TABLE sqlite_sequence(name,seq)"},
    {"status", "CREATE TABLE status(date INTEGER, description TEXT, id INTEGER PRIMARY KEY)"},
    {"thread", "CREATE TABLE thread(date INTEGER, id INTEGER PRIMARY KEY, network_login TEXT, "
               "is_read BOOLEAN DEFAULT FALSE NOT NULL)"},
    {"users", "CREATE TABLE users(id INTEGER PRIMARY KEY, name TEXT)"},
    {"voice_connection", "CREATE TABLE voice_connection(date INTEGER, id INTEGER PRIMARY KEY, "
                         "time_length int, user_login TEXT)"},
};

// Newest version of each component. A new database and every upgrade below end with exactly these
// five rows; a version above newest stays as it is.
const QMap<QString, int> newestVersions = {
    {"blog", 1}, {"community", 3}, {"core", 5}, {"feeds", 1}, {"mail", 2}};

// Maps each table name to its CREATE text from sqlite_master, so indexes and views are left out.
// Comparing the whole map fails on any extra table, missing table or difference in the text,
// spacing included.
QMap<QString, QString> tablesOf(const ScratchDatabase &db)
{
    QMap<QString, QString> tables;
    for (const QVariantList &row :
         db.rows(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='table'")))
        tables.insert(row.value(0).toString(), row.value(1).toString());
    return tables;
}

// Keyed by component, so comparing it with newestVersions needs exactly those five rows with those
// numbers.
QMap<QString, int> versionsOf(const ScratchDatabase &db)
{
    QMap<QString, int> versions;
    for (const QVariantList &row :
         db.rows(QStringLiteral("SELECT component, version FROM db_versions")))
        versions.insert(row.value(0).toString(), row.value(1).toInt());
    return versions;
}

} // namespace

// Each test makes its own scratch database and opens it itself; there is no per-test set-up.
class TestDatabaseSchema : public QObject
{
    Q_OBJECT

private slots:
    void newDatabaseHasDocumentedTables()
    {
        ScratchDatabase db;
        QVERIFY(db.open());
        QCOMPARE(tablesOf(db), documentedTables);
        QCOMPARE(versionsOf(db), newestVersions);
    }

    void newDatabaseHasLookupIndexes()
    {
        ScratchDatabase db;
        QVERIFY(db.open());
        const QVariant plan = db.rows(QStringLiteral(
            "EXPLAIN QUERY PLAN SELECT id FROM thread WHERE network_login='a'")).value(0).value(3);
        QVERIFY2(plan.toString().contains(QLatin1String("INDEX")), qPrintable(plan.toString()));
    }

    void reopeningChangesNothing()
    {
        ScratchDatabase db;
        // Dropping the instance makes the second open run the set-up again on the same file. The
        // thread row and the tables must come through it unchanged.
        db.open()->insertThread(100, QStringLiteral("gg://1"), true);
        Database::deleteInstance();
        QVERIFY(db.open());
        QCOMPARE(tablesOf(db), documentedTables);
        QCOMPARE(versionsOf(db), newestVersions);
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM thread")).toInt(), 1);
    }

    void upgradeKeepsRows_data()
    {
        QTest::addColumn<int>("core");
        QTest::addColumn<int>("community");
        QTest::addColumn<int>("mail");
        QTest::addColumn<int>("feeds");
        QTest::addColumn<bool>("eventsKept");

        // Each row lowers one component below newest and keeps the rest at newest. Only community
        // 1 is expected to lose its event rows.
        QTest::newRow("core 1") << 1 << 3 << 2 << 1 << true;
        QTest::newRow("core 2") << 2 << 3 << 2 << 1 << true;
        QTest::newRow("core 3") << 3 << 3 << 2 << 1 << true;
        QTest::newRow("core 4") << 4 << 3 << 2 << 1 << true;
        QTest::newRow("community 1 drops the first layout's events") << 5 << 1 << 2 << 1 << false;
        QTest::newRow("community 2") << 5 << 2 << 2 << 1 << true;
        QTest::newRow("mail 1") << 5 << 3 << 1 << 1 << true;
        QTest::newRow("mail 2 with the released default") << 5 << 3 << 2 << 1 << true;
        QTest::newRow("no feeds or blog yet") << 5 << 3 << 2 << 0 << true;
    }

    void upgradeKeepsRows()
    {
        QFETCH(int, core);
        QFETCH(int, community);
        QFETCH(int, mail);
        QFETCH(int, feeds);
        QFETCH(bool, eventsKept);

        ScratchDatabase db;
        LegacyVersions versions;
        versions.core = core;
        versions.community = community;
        versions.mail = mail;
        versions.feeds = feeds;
        // Blog takes the same version as feeds, so 0 gives neither component a row.
        versions.blog = feeds;
        QVERIFY(LegacySchema::build(db.databasePath(), versions));

        // One row for each table whose contents the checks below read after the upgrade. The
        // messanger values are positional: login, network, user id.
        QStringList rows = {
            "INSERT INTO users(name) VALUES ('Ala')",
            "INSERT INTO messanger VALUES ('gg://1', 'gg', 1)",
            "INSERT INTO thread(date, network_login) VALUES (1000, 'gg://1')",
            "INSERT INTO messages(date, message, network_login, thread_id) "
            "VALUES (1001, 'hej', 'gg://1', 1)",
            "INSERT INTO conferences(confName, date) VALUES ('room', 1000)",
            "INSERT INTO CommunityPortals(name) VALUES ('portal::ala')",
            "INSERT INTO CommunityPortals(name) VALUES ('portal::ola')",
            "INSERT INTO CommunityMessages(downloadTime, portalId, sender) VALUES (5, 2, 'Ola')",
            "INSERT INTO Mails('from', time, header, login, provider) "
            "VALUES ('a@b', 77, 'subject', 'me@x', 'prov')",
        };
        // confMessages gets a row only when core is at least 2, and the conference message checks
        // further down follow the same condition.
        if (core >= 2)
            rows << "INSERT INTO confMessages(confId, userId, message, time) "
                    "VALUES (1, 1, 'w pokoju', 1002)";
        if (feeds > 0)
            rows << "INSERT INTO Feeds(url, link, date) VALUES ('http://f', 'http://f/1', 9)";
        QVERIFY(ScratchDatabase::run(db.databasePath(), rows));

        // Made before the open with no database, so it also watches the statements that the set-up
        // itself runs.
        const StatementTrace trace;
        Database *database = db.open();
        QVERIFY(database);
        QCOMPARE(versionsOf(db), newestVersions);
        QMap<QString, QString> expected = documentedTables;
        // When mail was already at 2 the Mails table keeps its default FALSE without quotes. Only
        // the other cases end with the quoted default of a new database.
        if (mail == 2)
            expected[QStringLiteral("Mails")].replace(QStringLiteral("'FALSE'"),
                                                      QStringLiteral("FALSE"));
        QCOMPARE(tablesOf(db), expected);

        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM messages")).toInt(), 1);
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM conferences")).toInt(), 1);
        // Portal ids stay 1 and 2, so the community message that points at portal 2 still finds
        // it.
        QCOMPARE(db.rows(QStringLiteral("SELECT id, name FROM CommunityPortals")),
                 (QList<QVariantList>{{1, "portal::ala"}, {2, "portal::ola"}}));
        // Community 1 is the only case expected to leave no community message after the upgrade.
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM CommunityMessages")).toInt(),
                 eventsKept ? 1 : 0);
        if (feeds > 0)
            QCOMPARE(database->getLastRssLink(QStringLiteral("http://f")),
                     QStringLiteral("http://f/1"));

        // Rows from before a flag existed count as false.
        QCOMPARE(db.value(QStringLiteral("SELECT is_read FROM thread")).toString(),
                 QStringLiteral("false"));
        // Before the flag columns existed, rows read false once the columns are added.
        QCOMPARE(db.value(QStringLiteral("SELECT is_temporary FROM messages")).toString(),
                 QStringLiteral("false"));
        QCOMPARE(db.value(QStringLiteral("SELECT is_read FROM conferences")).toString(),
                 QStringLiteral("false"));
        QCOMPARE(db.value(QStringLiteral("SELECT is_hidden FROM Mails")).toString(),
                 QStringLiteral("FALSE"));
        // The one thread is unread because its flag was filled in as false.
        QCOMPARE(database->getUnreadThreads(QStringLiteral("gg://1")), QList<int>{1});
        QCOMPARE(database->getThreadsWithoutTemporaries(1).size(), 1);
        QCOMPARE(database->getUsers(true, false).size(), 1);
        // For a provider mailbox the empty host and protocol find the stored time 77.
        QCOMPARE(database->getLastMailDate(QStringLiteral("me@x"), QStringLiteral("prov"),
                                           QString(), QString()),
                 77u);
        if (core >= 2) {
            QCOMPARE(database->getConferencesWithoutTemporaries().size(), 1);
            // Returns true and leaves the single message and conference message in place, since
            // neither is temporary.
            QVERIFY(database->deleteTemporaryMessages());
            QCOMPARE(database->getMessagesFromThread(1).size(), 1);
            QCOMPARE(database->getConferenceMessages(1).size(), 1);
        }
        // The steps changed the schema between the reads and writes of the versions, and the
        // operations after them ran on it: no statement ran as prepared before a change.
        QCOMPARE(trace.staleStatements(), QStringList());
    }

    void schemaChangeLeavesNoStaleStatement_data()
    {
        QTest::addColumn<QStringList>("change");
        QTest::addColumn<QStringList>("contents");

        // Each row gives schema changes to run between two inserts, and the contents getSms should
        // then read. Dropping and recreating the table loses "before".
        QTest::newRow("column added")
            << QStringList{"ALTER TABLE sms ADD note TEXT"} << QStringList{"before", "after"};
        QTest::newRow("table dropped and made again")
            << QStringList{"DROP TABLE sms", documentedTables.value("sms")} << QStringList{"after"};
        QTest::newRow("index") << QStringList{"CREATE INDEX sms_number ON sms(number)"}
                               << QStringList{"before", "after"};
        // The trigger upper-cases content inserted after it exists, so the second row reads
        // "AFTER" while the first stays "before".
        QTest::newRow("trigger") << QStringList{"CREATE TRIGGER sms_upper AFTER INSERT ON sms "
                                                "BEGIN UPDATE sms SET content = upper(content) "
                                                "WHERE id = new.id; END"}
                                 << QStringList{"before", "AFTER"};
    }

    void schemaChangeLeavesNoStaleStatement()
    {
        QFETCH(QStringList, change);
        QFETCH(QStringList, contents);
        ScratchDatabase db;
        Database *database = db.open();
        // Watches this database's own prepared statements from here on; the prepared insert and
        // read must not run stale after the change.
        const StatementTrace trace(database);
        const QString number = QStringLiteral("123");
        QVERIFY(database->insertSms(number, QStringLiteral("before"), 1));
        QCOMPARE(database->getSms(number).size(), 1);

        for (const QString &statement : qAsConst(change))
            QVERIFY(database->executeQuery(statement));
        QVERIFY(database->insertSms(number, QStringLiteral("after"), 2));
        QStringList read;
        // getSms gives each row as a string list whose third field is the content.
        for (const QStringList &row : database->getSms(number))
            read << row.value(2);
        QCOMPARE(read, contents);
        QCOMPARE(trace.staleStatements(), QStringList());
    }

    // A statement whose table is gone does not prepare; once the table is back, it does. The
    // table comes back through a connection of the test's own, which lets nothing go from the
    // database's statements.
    void statementThatDidNotPrepareIsPreparedAgain()
    {
        ScratchDatabase db;
        Database *database = db.open();
        const QString url = QStringLiteral("http://f");
        QVERIFY(database->executeQuery(QStringLiteral("DROP TABLE Feeds")));
        // With Feeds gone the statement cannot prepare, and the call returns an empty string
        // rather than failing.
        QCOMPARE(database->getLastRssLink(url), QString());

        QVERIFY(ScratchDatabase::run(
            db.databasePath(),
            {documentedTables.value("Feeds"),
             QStringLiteral(
                 "INSERT INTO Feeds(url, link, date) VALUES ('http://f', 'http://f/1', 9)")}));
        // The second call prepares the statement again and finds the row written through the other
        // connection.
        QCOMPARE(database->getLastRssLink(url), QStringLiteral("http://f/1"));
    }

    void versionAboveNewestIsLeftAlone()
    {
        ScratchDatabase db;
        LegacyVersions versions;
        versions.core = 7;
        QVERIFY(LegacySchema::build(db.databasePath(), versions));
        QVERIFY(db.open());
        // Core 7 is above the newest 5 and is left as it is, while community is still brought to
        // 3.
        QCOMPARE(versionsOf(db).value(QStringLiteral("core")), 7);
        QCOMPARE(versionsOf(db).value(QStringLiteral("community")), 3);
    }

    void missingComponentRowRunsOnlyItsSteps()
    {
        ScratchDatabase db;
        LegacyVersions versions;
        // Blog 0 leaves blog without a version row. The community event stored next must survive
        // the open, so the missing row does not trigger the event-dropping step of another
        // component.
        versions.blog = 0;
        QVERIFY(LegacySchema::build(db.databasePath(), versions));
        QVERIFY(ScratchDatabase::run(db.databasePath(),
                                     {"INSERT INTO CommunityPortals(name) VALUES ('p::a')",
                                      "INSERT INTO CommunityMessages(portalId) VALUES (1)"}));
        QVERIFY(db.open());
        QCOMPARE(versionsOf(db), newestVersions);
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM CommunityMessages")).toInt(), 1);
    }

    void unreadableVersionsAbortBeforeDroppingEvents()
    {
        ScratchDatabase db;
        LegacyVersions versions;
        QVERIFY(LegacySchema::build(db.databasePath(), versions));
        QVERIFY(ScratchDatabase::run(
            db.databasePath(),
            {"DROP TABLE db_versions", "CREATE VIEW db_versions AS SELECT 'core' AS component",
             "INSERT INTO CommunityPortals(name) VALUES ('p::a')",
             "INSERT INTO CommunityMessages(portalId) VALUES (1)"}));
        const QStringList connectionsBefore = QSqlDatabase::connectionNames();

        // Left at 0 and empty if nothing is thrown, so the checks after the try then fail.
        int code = 0;
        QString message;
        try {
            db.open();
        } catch (Exception *e) {
            // The set-up throws a heap Exception, which the test owns and deletes after reading
            // its tag and message.
            code = e->getTag().toInt();
            message = e->getMessage();
            delete e;
        }
        QCOMPARE(message, QStringLiteral("Cannot create tables"));
        QCOMPARE(code, 2);
        // A failed set-up leaves no Database instance and no extra named connection behind.
        QVERIFY(!Database::hasInstance());
        QCOMPARE(QSqlDatabase::connectionNames(), connectionsBefore);
        // The community event is still there and no .bak copy exists beside the file, so the abort
        // came before any change.
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM CommunityMessages")).toInt(), 1);
        QVERIFY(!QFile::exists(db.databasePath() + QStringLiteral(".bak")));
    }

    void inMemoryDatabaseHasTheSameTables()
    {
        ScratchDatabase db;
        // createInstance(true) runs the same set-up but is expected to leave no file at the
        // scratch path.
        Database *database = Database::createInstance(true);
        QCOMPARE(database->getDriverName(), QStringLiteral("QSQLITE"));
        QVERIFY(database->isOpen());
        QVERIFY(database->insertSms(QStringLiteral("123"), QStringLiteral("x"), 5));
        QCOMPARE(database->getSmsNumbers(), QStringList{QStringLiteral("123")});
        QVERIFY(!QFile::exists(db.databasePath()));
    }
};

HOLLET_TEST_MAIN(TestDatabaseSchema)
#include "tst_databaseschema.moc"
