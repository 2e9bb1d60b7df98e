#include "cachedquery.h"

#include "statementcache.h"

CachedQuery::CachedQuery(const QSqlQuery &query, StatementCache *cache, const QString &statement)
    : QSqlQuery(query)
    , cache(cache)
    , statement(statement)
{
}

CachedQuery::~CachedQuery()
{
    // Only a run that succeeded took every value bound before it; a query that was not run
    // since, or whose run failed, may hold a half-bound set and is not used again.
    const bool ran = isActive();
    // An open result set would keep the connection reading: no checkpoint, schema change or
    // change of journal mode could happen until the next use.
    finish();
    if (cache)
        cache->giveBack(statement, *this, ran);
}
