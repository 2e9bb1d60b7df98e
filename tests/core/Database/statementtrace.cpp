/*
 * Records every statement SQLite runs on traced connections, with how many VM steps it took and
 * whether it had to be prepared again for the schema. A trace built for one Database hooks that
 * connection's handle and passes itself as the callback context. A trace built without one
 * registers an auto-extension, so each connection opened later reports into the shared
 * everyConnection pointer. Runs are appended to a list behind a mutex, and the query methods read
 * copies of that list. Static helpers read cache misses and ask a read-only connection for a query
 * plan.
 */
#include "statementtrace.h"

#include <QAtomicPointer>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include "database.h"

namespace {

// The trace of every new connection, which the connections reach through it only while it
// lives.
QBasicAtomicPointer<StatementTrace> everyConnection = Q_BASIC_ATOMIC_INITIALIZER(nullptr);

// The Qt SQLite driver hands out its sqlite3* inside a QVariant. The type name check yields null
// for any other driver.
sqlite3 *handleOf(Database *database)
{
    const QVariant value =
        QSqlDatabase::database(database->connectionName(), false).driver()->handle();
    if (value.isValid() && qstrcmp(value.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(value.constData());
    return nullptr;
}

} // namespace

StatementTrace::StatementTrace(Database *database)
    : handle(handleOf(database))
{
    // Without a SQLite handle nothing is hooked and nothing is recorded for this trace.
    if (!handle)
        return;
    // Statements the connection keeps prepared have counted the steps of their earlier runs.
    for (sqlite3_stmt *kept = sqlite3_next_stmt(handle, nullptr); kept;
         kept = sqlite3_next_stmt(handle, kept))
        sqlite3_stmt_status(kept, SQLITE_STMTSTATUS_VM_STEP, 1);
    sqlite3_trace_v2(handle, SQLITE_TRACE_PROFILE, &StatementTrace::onTrace, this);
}

StatementTrace::StatementTrace()
{
    // The pointer is published before the auto-extension is registered, so the first connection it
    // hooks already finds the trace.
    everyConnection.storeRelease(this);
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&StatementTrace::onOpen));
}

StatementTrace::~StatementTrace()
{
    if (handle) {
        sqlite3_trace_v2(handle, 0, nullptr, nullptr);
        return;
    }
    // Only connections opened from now on lose the hook. Ones already open keep their callback,
    // which then finds a null pointer and records nothing.
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&StatementTrace::onOpen));
    everyConnection.storeRelease(nullptr);
}

int StatementTrace::onOpen(sqlite3 *connection, char **, const sqlite3_api_routines *)
{
    // A null context makes onTrace look up everyConnection at each run, so runs stop being
    // recorded once that pointer is cleared.
    sqlite3_trace_v2(connection, SQLITE_TRACE_PROFILE, &StatementTrace::onTrace, nullptr);
    return SQLITE_OK;
}

int StatementTrace::onTrace(unsigned type, void *context, void *statement, void *)
{
    auto *trace = context ? static_cast<StatementTrace *>(context) : everyConnection.loadAcquire();
    if (type != SQLITE_TRACE_PROFILE || !trace)
        return 0;
    auto *prepared = static_cast<sqlite3_stmt *>(statement);
    Run run;
    run.statement = QString::fromUtf8(sqlite3_sql(prepared));
    // Read and reset, so a statement that runs again counts only its own steps.
    run.steps = sqlite3_stmt_status(prepared, SQLITE_STMTSTATUS_VM_STEP, 1);
    // SQLite also prepares a statement again before each run when a bound value may change
    // its plan (a partial index on the column); a statement prepared again less often than it
    // ran was prepared again for the schema.
    const int reprepared = sqlite3_stmt_status(prepared, SQLITE_STMTSTATUS_REPREPARE, 0);
    const int runs = sqlite3_stmt_status(prepared, SQLITE_STMTSTATUS_RUN, 0);
    // For example, reprepared 1 and runs 3 marks the run stale. Three of three means it was
    // prepared again before every run, and 0 means it never was.
    run.stale = reprepared > 0 && reprepared < runs;
    // Callbacks append under the same mutex that runs() and clear() take.
    QMutexLocker locker(&trace->mutex);
    trace->recorded << run;
    return 0;
}

QList<StatementTrace::Run> StatementTrace::runs() const
{
    QMutexLocker locker(&mutex);
    return recorded;
}

// Gives the distinct texts in order of their first run.
QStringList StatementTrace::statements() const
{
    QStringList texts;
    for (const Run &run : runs())
        texts << run.statement;
    texts.removeDuplicates();
    return texts;
}

qint64 StatementTrace::totalSteps() const
{
    qint64 total = 0;
    for (const Run &run : runs())
        total += run.steps;
    return total;
}

QStringList StatementTrace::staleStatements() const
{
    QStringList texts;
    for (const Run &run : runs()) {
        if (run.stale)
            texts << run.statement;
    }
    texts.removeDuplicates();
    return texts;
}

void StatementTrace::clear()
{
    QMutexLocker locker(&mutex);
    recorded.clear();
}

qint64 StatementTrace::takeCacheMisses(Database *database)
{
    sqlite3 *connection = handleOf(database);
    // Returns -1 when the database has no SQLite handle. Otherwise it returns the count since the
    // previous call, since the final 1 resets it.
    int misses = -1;
    int highest = 0;
    if (connection)
        sqlite3_db_status(connection, SQLITE_DBSTATUS_CACHE_MISS, &misses, &highest, 1);
    return misses;
}

QStringList StatementTrace::plan(const QString &file, const QString &statement)
{
    // SQLite's own interface: the statement keeps the placeholders it was prepared with,
    // which plan as unbound values.
    QStringList lines;
    sqlite3 *connection = nullptr;
    // The file is opened read-only so asking for a plan cannot change it.
    if (sqlite3_open_v2(file.toUtf8().constData(), &connection, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        lines << QStringLiteral("no plan: the file does not open");
        // SQLite may allocate a handle even when opening fails, so it is closed here too.
        sqlite3_close(connection);
        return lines;
    }
    sqlite3_stmt *explained = nullptr;
    const QByteArray text = QByteArray("EXPLAIN QUERY PLAN ") + statement.toUtf8();
    if (sqlite3_prepare_v2(connection, text.constData(), -1, &explained, nullptr) != SQLITE_OK) {
        lines << QStringLiteral("no plan: ") + QString::fromUtf8(sqlite3_errmsg(connection));
    } else {
        while (sqlite3_step(explained) == SQLITE_ROW)
            lines << QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(explained, 3)));
    }
    // After a failed prepare, explained is null, and finalizing a null statement does nothing.
    sqlite3_finalize(explained);
    sqlite3_close(connection);
    return lines;
}

QStringList StatementTrace::fullScans(const QString &file, const QString &statement,
                                      const QStringList &tables)
{
    QStringList found;
    for (const QString &detail : plan(file, statement)) {
        if (detail.startsWith(QLatin1String("no plan: ")))
            found << detail;
        for (const QString &table : tables) {
            // The \b keeps a table name from matching a longer one: for Mails, "SCAN MailsCounter"
            // does not match while "SCAN Mails" does.
            const QRegularExpression scan(
                QStringLiteral("^SCAN %1\\b").arg(QRegularExpression::escape(table)));
            if (scan.match(detail).hasMatch())
                found << detail;
        }
    }
    return found;
}
