#ifndef TESTS_STATEMENTTRACE_H
#define TESTS_STATEMENTTRACE_H

// Records every statement a database object runs on its own connection, or every connection
// opened while the trace lives, with the number of SQLite virtual-machine steps it took, and
// reads the plan SQLite makes for a statement.

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

class Database;
struct sqlite3;
struct sqlite3_api_routines;

class StatementTrace
{
public:
    struct Run
    {
        QString statement;
        qint64 steps = 0;
        // SQLite had to prepare the statement again for this run: the schema changed after it
        // was prepared.
        bool stale = false;
    };

    explicit StatementTrace(Database *database);
    // Traces every connection opened from now on, the database's own included; one such trace
    // at a time.
    StatementTrace();
    ~StatementTrace();
    StatementTrace(const StatementTrace &) = delete;
    StatementTrace &operator=(const StatementTrace &) = delete;

    QList<Run> runs() const;
    QStringList statements() const;
    qint64 totalSteps() const;
    QStringList staleStatements() const;
    void clear();

    // The pages the database's connection has read from its file since the count was last
    // reset (SQLite's cache misses); resets the count.
    static qint64 takeCacheMisses(Database *database);
    // The lines of the plan SQLite makes for the statement on a connection of its own to the
    // file; a single line starting "no plan: " when there is none.
    static QStringList plan(const QString &file, const QString &statement);
    // The lines of the statement's plan, on a connection of its own to the file, that read
    // one of the tables whole (a scan of the table or of one of its indexes).
    static QStringList fullScans(const QString &file, const QString &statement,
                                 const QStringList &tables);

private:
    static int onTrace(unsigned type, void *context, void *statement, void *detail);
    static int onOpen(sqlite3 *connection, char **error, const sqlite3_api_routines *api);

    sqlite3 *handle = nullptr;
    mutable QMutex mutex;
    QList<Run> recorded;
};

#endif
