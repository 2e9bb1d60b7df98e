#ifndef HOLLET_CACHEDQUERY_H
#define HOLLET_CACHEDQUERY_H

// A prepared query that a statement cache lends to one operation: the operation binds every
// value and runs it; when the query goes, its rows are let go and the cache takes it back.

#include <QSqlQuery>
#include <QString>

class StatementCache;

class CachedQuery : public QSqlQuery
{
public:
    ~CachedQuery();
    CachedQuery(const CachedQuery &) = delete;
    CachedQuery &operator=(const CachedQuery &) = delete;

private:
    friend class StatementCache;
    // Without a cache the query is this use's own and goes with it.
    CachedQuery(const QSqlQuery &query, StatementCache *cache, const QString &statement);

    StatementCache *const cache;
    const QString statement;
};

#endif
