#ifndef HOLLET_STATEMENTCACHE_H
#define HOLLET_STATEMENTCACHE_H

// The statements of one connection, each prepared once and lent to one operation at a time.
// Not thread-safe: its owner serialises the operations.

#include <QCache>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include "cachedquery.h"

class StatementCache
{
public:
    explicit StatementCache(int capacity = 256);

    // The statement prepared on the connection, holding no value of an earlier use. While an
    // operation still holds the cached query (it runs another that uses the same text), the
    // statement is prepared anew for this use only; one that does not prepare is never kept.
    CachedQuery take(const QSqlDatabase &connection, const QString &statement);
    // Lets every query go: the connection closes, or its schema changed under them.
    void clear();

private:
    friend class CachedQuery;

    struct Slot
    {
        QSqlQuery query;
        // The placeholders the statement names, each once; empty when it takes values by
        // position. A named statement is reset by name: a value bound by position to one that
        // names a placeholder twice breaks the driver's count of its values.
        QStringList names;
        // The values a positional statement takes, once a run has shown it.
        int values = -1;
        bool lent = true;
    };

    void giveBack(const QString &statement, const QSqlQuery &query, bool ran);

    QCache<QString, Slot> queries;
};

#endif
