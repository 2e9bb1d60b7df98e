// The process-wide database: replacing it, failing to open it, its connection registry,
// dates, the open check and the ad-hoc statement runner.

#include <QSqlDatabase>
#include <QtTest>

#include <exception.h>
#include <testmain.h>

#include "database.h"
#include "scratchdatabase.h"
#include "settings.h"

namespace {

// Filled by captureMessage only while it is the installed handler.
QStringList capturedLines;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLines << message;
}

// An empty message with code 0 means that no exception was thrown.
struct OpenFailure
{
    QString message;
    int code = 0;
};

// createInstance reports failure by throwing an Exception pointer. The catch keeps its message and
// tag, turning the tag to an int, and then deletes it.
OpenFailure failureOf(bool inMemory)
{
    OpenFailure failure;
    try {
        Database::createInstance(inMemory);
    } catch (Exception *e) {
        failure.message = e->getMessage();
        failure.code = e->getTag().toInt();
        delete e;
    }
    return failure;
}

} // namespace

class TestDatabaseInstance : public QObject
{
    Q_OBJECT

private slots:
    void noInstanceAtStart()
    {
        QVERIFY(!Database::hasInstance());
        QCOMPARE(Database::getInstance(), nullptr);
        // Deleting when there is no instance must leave the state unchanged.
        Database::deleteInstance();
        QVERIFY(!Database::hasInstance());
    }

    // A second open replaces the first instance. The old connection leaves the registry, and both
    // threads are then seen through the new one.
    void replacingKeepsTheNewConnectionWorking()
    {
        ScratchDatabase db;
        Database *first = db.open();
        const QString firstConnection = first->connectionName();
        QVERIFY(first->insertThread(10, QStringLiteral("gg://1"), false) > 0);

        Database *second = db.open();
        QVERIFY(second != first);
        QCOMPARE(Database::getInstance(), second);
        QVERIFY(second->connectionName() != firstConnection);
        QVERIFY(!QSqlDatabase::contains(firstConnection));
        QVERIFY(QSqlDatabase::contains(second->connectionName()));
        QVERIFY(second->isOpen());
        QVERIFY(second->insertThread(20, QStringLiteral("gg://1"), false) > 0);
        QCOMPARE(second->getThreads(QStringLiteral("gg://1")).size(), 2);
    }

    // Each connection runs statements of its own: the archive opened in place of another, or
    // again after it closed, reads and writes through its own connection only.
    void reopenedArchiveRunsItsOwnStatements()
    {
        ScratchDatabase db;
        const QString login = QStringLiteral("gg://1");
        Database *first = db.open();
        QCOMPARE(first->insertThread(10, login, false), 1);
        QCOMPARE(first->getThreadLast(login), 1);

        Database *second = db.open();
        QCOMPARE(second->getThreadLast(login), 1);
        QCOMPARE(second->insertThread(20, login, false), 2);
        QCOMPARE(second->getThreadLast(login), 2);
        Database::deleteInstance();
        // After the close, a separate connection sees both threads with ids 1 and 2 and dates 10
        // and 20.
        QCOMPARE(db.rows(QStringLiteral("SELECT id, date FROM thread")),
                 (QList<QVariantList>{{1, 10}, {2, 20}}));

        // A third open after the close continues the numbering, so its next thread gets id 3.
        Database *third = db.open();
        QCOMPARE(third->getThreadLast(login), 2);
        QCOMPARE(third->insertThread(30, login, false), 3);
        QCOMPARE(third->getThreads(login),
                 (QList<QStringList>{{"1", "10"}, {"2", "20"}, {"3", "30"}}));
    }

    // A folder named like the database file makes the open fail. Neither the instance nor the
    // connection list may change, and the old archive must still take writes.
    void failedOpenKeepsThePreviousInstance()
    {
        ScratchDatabase db;
        Database *first = db.open();
        // Taken before the failing attempt, so that any connection it leaves behind would show up
        // in the comparison.
        const QStringList connections = QSqlDatabase::connectionNames();
        // A folder where the file should be cannot be opened as a database.
        QVERIFY(QDir().mkpath(BaseSettings::dir() + QStringLiteral("/blocked.db")));
        (*Settings::getInstance())[QStringLiteral("database.name")] = QStringLiteral("blocked.db");

        const OpenFailure failure = failureOf(false);
        QCOMPARE(failure.message, QStringLiteral("Cannot open database"));
        QCOMPARE(failure.code, 5);
        QCOMPARE(Database::getInstance(), first);
        QCOMPARE(QSqlDatabase::connectionNames(), connections);
        QVERIFY(first->isOpen());
        QVERIFY(first->insertSms(QStringLiteral("1"), QStringLiteral("x"), 1));
    }

    // The file comes from the "database.name" setting and sits in the profile directory. The
    // default is velmora.db.
    void databaseNameSettingChoosesTheFile()
    {
        ScratchDatabase db;
        QCOMPARE(QFileInfo(Database::fileName()).fileName(), QStringLiteral("velmora.db"));
        (*Settings::getInstance())[QStringLiteral("database.name")] = QStringLiteral("other.db");
        QCOMPARE(Database::fileName(), BaseSettings::file(QStringLiteral("other.db")));
        QVERIFY(db.open());
        QVERIFY(QFile::exists(BaseSettings::file(QStringLiteral("other.db"))));
        QVERIFY(QFile::exists(BaseSettings::file(QStringLiteral("other.db.bak"))));
    }

    // {root} stands for the scratch root, which is only known inside the test, and is swapped in
    // there. Every name must fall back to velmora.db in the profile directory.
    void badDatabaseNameKeepsTheArchiveInTheProfile_data()
    {
        QTest::addColumn<QString>("name");
        // Each would be a file outside the profile directory, or no file at all.
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot dot") << QStringLiteral("..");
        QTest::newRow("parent") << QStringLiteral("../escape.db");
        QTest::newRow("two up") << QStringLiteral("../../outside.db");
        QTest::newRow("absolute") << QStringLiteral("{root}/absolute.db");
        QTest::newRow("nested") << QStringLiteral("nested/inner.db");
        QTest::newRow("backslash") << QStringLiteral("..\\escape.db");
        // The NUL is in the middle of the name, between "cut" and ".db".
        QTest::newRow("nul") << QStringLiteral("cut") + QChar(0) + QStringLiteral(".db");
    }

    void badDatabaseNameKeepsTheArchiveInTheProfile()
    {
        QFETCH(QString, name);
        ScratchDatabase db;
        const QString profileDir = BaseSettings::dir();
        // The nested folder exists, so "nested/inner.db" could really be created, and the test
        // shows that it still is not.
        QVERIFY(QDir().mkpath(profileDir + QStringLiteral("/nested")));
        name.replace(QLatin1String("{root}"), db.scratch.root());
        (*Settings::getInstance())[QStringLiteral("database.name")] = name;
        // Listing before the open; only entries that are new afterwards count as made. Each new
        // entry is cut at its first space before it is compared.
        const QStringList before = db.scratch.snapshot();

        QCOMPARE(Database::fileName(), profileDir + QStringLiteral("/velmora.db"));
        Database *database = db.open();
        QVERIFY(database);
        QVERIFY(database->insertSms(QStringLiteral("1"), QStringLiteral("kept"), 1));
        Database::deleteInstance();

        // Only the profile's own database and its backup were made.
        QStringList made;
        for (const QString &entry : db.scratch.snapshot()) {
            if (!before.contains(entry))
                made << entry.section(QLatin1Char(' '), 0, 0);
        }
        const QString profile = QDir(db.scratch.root()).relativeFilePath(profileDir);
        QCOMPARE(made, QStringList({profile + QStringLiteral("/velmora.db"),
                                    profile + QStringLiteral("/velmora.db.bak")}));
        QCOMPARE(ScratchDatabase::rows(profileDir + QStringLiteral("/velmora.db"),
                                       QStringLiteral("SELECT content FROM sms")),
                 QList<QVariantList>({{QStringLiteral("kept")}}));
    }

    void openCheckNeedsARegisteredInstance()
    {
        ScratchDatabase db;
        // Built directly, so it is not the registered instance. It reports closed and
        // getThreadLast gives -1 until some instance is opened, after which it reports open too.
        Database unregistered(true);
        QVERIFY(!unregistered.isOpen());
        QCOMPARE(unregistered.getThreadLast(QStringLiteral("gg://1")), -1);
        QVERIFY(db.open());
        QVERIFY(unregistered.isOpen());
    }

    void adHocQueryLogsNoValues()
    {
        ScratchDatabase db;
        Database *database = db.open();
        // A valid statement first, to show that the runner works before the failing one.
        QVERIFY(database->executeQuery(QStringLiteral("SELECT 1")));

        capturedLines.clear();
        // The handler is swapped in only around the failing statement and restored at once. It
        // must catch at least one line, and no line may contain the inserted value.
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        const bool ran = database->executeQuery(
            QStringLiteral("INSERT INTO missing_table VALUES ('secret-value-42')"));
        qInstallMessageHandler(previous);
        QVERIFY(!ran);
        QVERIFY(!capturedLines.isEmpty());
        for (const QString &line : qAsConst(capturedLines))
            QVERIFY2(!line.contains(QLatin1String("secret-value-42")), qPrintable(line));
    }

    // Stored as uint seconds. Times before 1970 and times past 4294967294 both give 4294967295,
    // and the epoch gives 0, which reads back as no date.
    void dates_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<uint>("seconds");

        QTest::newRow("null") << QDateTime() << 0u;
        QTest::newRow("epoch reads back as no date")
            << QDateTime::fromSecsSinceEpoch(0, Qt::UTC) << 0u;
        QTest::newRow("one second") << QDateTime::fromSecsSinceEpoch(1, Qt::UTC) << 1u;
        QTest::newRow("before 1970") << QDateTime::fromSecsSinceEpoch(-5, Qt::UTC) << 4294967295u;
        QTest::newRow("last representable")
            << QDateTime::fromSecsSinceEpoch(4294967294LL, Qt::UTC) << 4294967294u;
        QTest::newRow("beyond 2106")
            << QDateTime::fromSecsSinceEpoch(5000000000LL, Qt::UTC) << 4294967295u;
    }

    void dates()
    {
        QFETCH(QDateTime, moment);
        QFETCH(uint, seconds);
        QCOMPARE(Database::dateTimeToInt(moment), seconds);
        const QDateTime back = Database::intToDateTime(seconds);
        // A date reads back as null exactly when it was stored as 0.
        QCOMPARE(back.isNull(), seconds == 0);
        if (seconds != 0)
            QCOMPARE(back.toSecsSinceEpoch(), qint64(seconds));
    }

    // A calendar day is stored as its local midnight. The null date gives 0, and 0 reads back as
    // the null date.
    void calendarDates()
    {
        QCOMPARE(Database::dateTimeToInt(QDate()), 0u);
        QVERIFY(Database::intToDate(0).isNull());
        const QDate day(2011, 3, 14);
        QCOMPARE(Database::intToDate(Database::dateTimeToInt(day)), day);
        QCOMPARE(Database::dateTimeToInt(day),
                 uint(QDateTime(day, QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch()));
    }
};

HOLLET_TEST_MAIN(TestDatabaseInstance)
#include "tst_databaseinstance.moc"
