// The statement cache on a real SQLite connection: a statement is lent to one use at a time,
// a use never sees the values of the one before, a statement that does not prepare is not
// kept, and a query given back holds no read open.

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <QtTest>

#include <testmain.h>

#include "statementcache.h"

namespace {

const QString connectionName = QStringLiteral("statementcache");

// The SQLite statement behind a query, which tells a reused statement from a new one.
const void *statementOf(const QSqlQuery &query)
{
    const QVariant handle = query.result()->handle();
    return handle.isValid() ? *static_cast<void *const *>(handle.constData()) : nullptr;
}

QVariantList rowOf(QSqlQuery &query)
{
    QVariantList row;
    if (query.exec() && query.next()) {
        for (int column = 0; column < query.record().count(); ++column)
            row << query.value(column);
    }
    return row;
}

} // namespace

class TestStatementCache : public QObject
{
    Q_OBJECT

    QSqlDatabase connection;

private slots:
    void init()
    {
        connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        connection.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(connection.open());
        QVERIFY(
            !connection.exec(QStringLiteral("CREATE TABLE t(v INTEGER)")).lastError().isValid());
        QVERIFY(!connection.exec(QStringLiteral("INSERT INTO t VALUES (1), (2), (3)"))
                     .lastError()
                     .isValid());
    }

    void cleanup()
    {
        connection.close();
        connection = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
    }

    // An operation that runs another with the same text while it still reads its own rows.
    void nestedUseGetsAStatementOfItsOwn()
    {
        StatementCache cache;
        const QString statement = QStringLiteral("SELECT v FROM t WHERE v >= ? ORDER BY v");
        const void *cached = nullptr;
        QList<int> outerRows;
        QList<int> innerCounts;
        {
            CachedQuery outer = cache.take(connection, statement);
            cached = statementOf(outer);
            outer.addBindValue(1);
            QVERIFY(outer.exec());
            while (outer.next()) {
                outerRows << outer.value(0).toInt();
                CachedQuery inner = cache.take(connection, statement);
                QVERIFY(statementOf(inner) != cached);
                inner.addBindValue(outer.value(0).toInt() + 1);
                QVERIFY(inner.exec());
                int count = 0;
                while (inner.next())
                    ++count;
                innerCounts << count;
            }
        }
        QCOMPARE(outerRows, QList<int>({1, 2, 3}));
        QCOMPARE(innerCounts, QList<int>({2, 1, 0}));
        // The nested ones were this use's own: the cached statement is the one lent next.
        const CachedQuery again = cache.take(connection, statement);
        QCOMPARE(statementOf(again), cached);
    }

    void statementThatDoesNotPrepareIsPreparedAgain()
    {
        StatementCache cache;
        const QString statement = QStringLiteral("SELECT count(*) FROM later");
        {
            CachedQuery missing = cache.take(connection, statement);
            QVERIFY(!missing.exec());
        }
        QVERIFY(!connection.exec(QStringLiteral("CREATE TABLE later(v INTEGER)"))
                     .lastError()
                     .isValid());
        CachedQuery present = cache.take(connection, statement);
        QCOMPARE(rowOf(present), QVariantList({0}));
    }

    void useNeverSeesTheValuesOfTheLastOne()
    {
        StatementCache cache;
        const QString statement = QStringLiteral("SELECT ?, ?");
        const auto runWith = [&](const QVariantList &values) {
            CachedQuery query = cache.take(connection, statement);
            for (const QVariant &value : values)
                query.addBindValue(value);
            return rowOf(query);
        };
        QCOMPARE(runWith({4, 5}), QVariantList({4, 5}));
        {
            // Bound in part and never run: the next use binds from the first value again.
            CachedQuery unfinished = cache.take(connection, statement);
            unfinished.addBindValue(6);
        }
        QCOMPARE(runWith({7, 8}), QVariantList({7, 8}));
        // A value a use leaves out is null, never the last use's.
        const QVariantList row = runWith({9});
        QCOMPARE(row.size(), 2);
        QCOMPARE(row.at(0), QVariant(9));
        QVERIFY(row.at(1).isNull());
    }

    // A statement that names a placeholder twice runs from the cache on every use, with the
    // values of that use only.
    void repeatedNameOverSeveralUses()
    {
        StatementCache cache;
        const QString select = QStringLiteral("SELECT :a, :a + :b");
        const void *cached = nullptr;
        for (int use = 1; use <= 5; ++use) {
            CachedQuery query = cache.take(connection, select);
            if (use == 1)
                cached = statementOf(query);
            QCOMPARE(statementOf(query), cached);
            query.bindValue(QStringLiteral(":a"), use);
            // The fourth use leaves ":b" out: it is null, not the third use's value.
            if (use != 4)
                query.bindValue(QStringLiteral(":b"), 100 * use);
            QVERIFY2(query.exec(), qPrintable(QStringLiteral("use %1: %2")
                                                  .arg(use)
                                                  .arg(query.lastError().text())));
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toInt(), use);
            if (use == 4)
                QVERIFY(query.value(1).isNull());
            else
                QCOMPARE(query.value(1).toInt(), use + 100 * use);
        }

        QVERIFY(!connection.exec(QStringLiteral("CREATE TABLE pairs(v INTEGER, twice INTEGER)"))
                     .lastError()
                     .isValid());
        const QString insert = QStringLiteral("INSERT INTO pairs VALUES (:v, :v * 2)");
        for (int use = 1; use <= 5; ++use) {
            CachedQuery query = cache.take(connection, insert);
            query.bindValue(QStringLiteral(":v"), use);
            QVERIFY2(query.exec(), qPrintable(QStringLiteral("insert %1: %2")
                                                  .arg(use)
                                                  .arg(query.lastError().text())));
        }
        QSqlQuery rows = connection.exec(QStringLiteral("SELECT v, twice FROM pairs ORDER BY v"));
        QList<int> read;
        while (rows.next())
            read << rows.value(0).toInt() << rows.value(1).toInt();
        QCOMPARE(read, QList<int>({1, 2, 2, 4, 3, 6, 4, 8, 5, 10}));
    }

    // A query given back after reading only its first row keeps no read open: the table can
    // go at once.
    void queryGivenBackHoldsNoRead()
    {
        StatementCache cache;
        {
            CachedQuery query = cache.take(connection, QStringLiteral("SELECT v FROM t"));
            QVERIFY(query.exec());
            QVERIFY(query.next());
        }
        const QSqlQuery drop = connection.exec(QStringLiteral("DROP TABLE t"));
        QVERIFY2(!drop.lastError().isValid(), qPrintable(drop.lastError().text()));
    }

    void clearedCachePreparesAnew()
    {
        StatementCache cache;
        const QString statement = QStringLiteral("SELECT count(*) FROM t");
        QSqlQuery before;
        {
            CachedQuery first = cache.take(connection, statement);
            QCOMPARE(rowOf(first), QVariantList({3}));
            // Keeps the statement alive, so that a new one cannot take its place in memory.
            before = first;
        }
        cache.clear();
        CachedQuery next = cache.take(connection, statement);
        QVERIFY(statementOf(next) != statementOf(before));
        QCOMPARE(rowOf(next), QVariantList({3}));
    }
};

HOLLET_TEST_MAIN(TestStatementCache)
#include "tst_statementcache.moc"
