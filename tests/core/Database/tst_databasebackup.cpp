// The backup copy beside the database file.

#include <QThread>
#include <QtTest>

#include <testmain.h>

#include "database.h"
#include "scratchdatabase.h"

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Archives messages from a thread of its own until told to stop.
class Writer : public QThread
{
public:
    explicit Writer(Database *db) : db(db) {}
    QAtomicInt stop;
    QAtomicInt written;

protected:
    void run() override
    {
        while (!stop.loadAcquire()) {
            if (db->insertMessage(1, written.loadRelaxed(), QStringLiteral("gg://1"),
                                  QStringLiteral("from the writer"), false))
                written.fetchAndAddOrdered(1);
        }
    }

private:
    Database *db;
};

// The rows a statement gives on a copy of the file, which the statement cannot change.
QList<QVariantList> rowsOfACopy(const QString &path, const QString &statement)
{
    const QString copy = path + QStringLiteral(".check");
    QFile::remove(copy);
    if (!QFile::copy(path, copy))
        return {{QStringLiteral("no copy of %1").arg(path)}};
    return ScratchDatabase::rows(copy, statement);
}

} // namespace

class TestDatabaseBackup : public QObject
{
    Q_OBJECT

private slots:
    void constructionLeavesAnEqualCopy()
    {
        ScratchDatabase db;
        const QString backup = db.databasePath() + QStringLiteral(".bak");
        QVERIFY(QFile(backup).open(QIODevice::WriteOnly));
        QVERIFY(db.open());
        QCOMPARE(contentOf(backup), contentOf(db.databasePath()));
    }

    void everyTimerEventBacksUp()
    {
        ScratchDatabase db;
        Database *database = db.open();
        QVERIFY(database->insertSms(QStringLiteral("1"), QStringLiteral("after the first copy"), 1));
        const QString backup = db.databasePath() + QStringLiteral(".bak");
        const QString sms = QStringLiteral("SELECT content FROM sms");
        QCOMPARE(rowsOfACopy(backup, sms), QList<QVariantList>());
        QTimerEvent anyTimer(12345);
        QCoreApplication::sendEvent(database, &anyTimer);
        // The message, which the open archive still holds in its log, is in the copy.
        QCOMPARE(rowsOfACopy(backup, sms),
                 QList<QVariantList>({{QStringLiteral("after the first copy")}}));
        QCOMPARE(contentOf(backup), contentOf(db.databasePath()));
    }

    // The log beside an open archive is folded back when it closes: the file at rest has its
    // rollback journal, as a reader that knows no log expects, and nothing is left beside it.
    void fileAtRestKeepsItsRollbackJournal()
    {
        ScratchDatabase db;
        Database *database = db.open();
        QVERIFY(database->insertSms(QStringLiteral("1"), QStringLiteral("kept"), 1));
        QVERIFY(QFile::exists(db.databasePath() + QStringLiteral("-wal")));
        Database::deleteInstance();

        QCOMPARE(QDir(QFileInfo(db.databasePath()).absolutePath())
                     .entryList({QStringLiteral("*.db*")}, QDir::Files),
                 QStringList({QStringLiteral("velmora.db"), QStringLiteral("velmora.db.bak")}));
        // Bytes 18 and 19 of the header give the file's write and read versions: 1 is the
        // rollback journal, 2 the write-ahead log.
        const QByteArray header = contentOf(db.databasePath()).left(20);
        QCOMPARE(header.mid(18, 2), QByteArray("\x01\x01"));
        QCOMPARE(ScratchDatabase::rows(db.databasePath(), QStringLiteral("SELECT content FROM sms")),
                 QList<QVariantList>({{QStringLiteral("kept")}}));
    }

    // An operation lets its statement go when it ends, even one that read only the first of
    // its rows: the connection keeps no read open, so the log is folded into the file for the
    // copy and when the archive closes.
    void readThatStopsAtItsFirstRowHoldsNothing()
    {
        ScratchDatabase db;
        Database *database = db.open();
        const QString login = QStringLiteral("gg://1");
        QCOMPARE(database->insertThread(5, login, false), 1);
        QCOMPARE(database->insertThread(5, login, false), 2);
        QCOMPARE(database->getThreadId(login, 5), 1);
        QVERIFY(database->insertSms(QStringLiteral("1"), QStringLiteral("after the read"), 1));

        database->doDbBackup();
        const QString backup = db.databasePath() + QStringLiteral(".bak");
        QCOMPARE(rowsOfACopy(backup, QStringLiteral("SELECT content FROM sms")),
                 QList<QVariantList>({{QStringLiteral("after the read")}}));
        QCOMPARE(database->getThreadId(login, 5), 1);
        Database::deleteInstance();
        QCOMPARE(contentOf(db.databasePath()).mid(18, 2), QByteArray("\x01\x01"));
    }

    void backupThatCannotBeReplacedStays()
    {
        ScratchDatabase db;
        const QString backup = db.databasePath() + QStringLiteral(".bak");
        QVERIFY(QDir().mkpath(backup));
        QVERIFY(db.open());
        QVERIFY(QFileInfo(backup).isDir());
        QVERIFY(QDir(QFileInfo(backup).absolutePath())
                    .entryList({QStringLiteral("*.bak.*")}, QDir::Files)
                    .isEmpty());
    }

    void inMemoryDatabaseWritesNoFile()
    {
        ScratchDatabase db;
        Database *database = Database::createInstance(true);
        database->doDbBackup();
        QVERIFY(QDir(db.scratch.profilesDir() + QStringLiteral("/dbtest"))
                    .entryList({QStringLiteral("*.db*")})
                    .isEmpty());
    }

    void copyDuringWritesFromAnotherThreadIsConsistent()
    {
        ScratchDatabase db;
        Database *database = db.open();
        const int thread = database->insertThread(0, QStringLiteral("gg://1"), true);
        QCOMPARE(thread, 1);
        const QString backup = db.databasePath() + QStringLiteral(".bak");

        Writer writer(database);
        writer.start();
        QTRY_VERIFY_WITH_TIMEOUT(writer.written.loadAcquire() > 20, 60000);
        for (int round = 0; round < 5; ++round) {
            const int before = writer.written.loadAcquire();
            database->doDbBackup();
            QCOMPARE(rowsOfACopy(backup, QStringLiteral("PRAGMA integrity_check")),
                     (QList<QVariantList>{{"ok"}}));
            // The copy holds every message written before it began, in order.
            const QVariantList counted =
                rowsOfACopy(backup, QStringLiteral("SELECT count(*), max(date) FROM messages")).value(0);
            const int copied = counted.value(0).toInt();
            QVERIFY2(copied >= before, qPrintable(QStringLiteral("%1 < %2").arg(copied).arg(before)));
            QCOMPARE(counted.value(1).toInt(), copied - 1);
        }
        writer.stop.storeRelease(1);
        QVERIFY(writer.wait(60000));

        database->doDbBackup();
        QCOMPARE(contentOf(backup), contentOf(db.databasePath()));
    }
};

HOLLET_TEST_MAIN(TestDatabaseBackup)
#include "tst_databasebackup.moc"
