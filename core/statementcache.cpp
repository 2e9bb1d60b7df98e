#include "statementcache.h"

#include <QVariant>

StatementCache::StatementCache(int capacity)
{
    queries.setMaxCost(capacity);
}

CachedQuery StatementCache::take(const QSqlDatabase &connection, const QString &statement)
{
    Slot *slot = queries.object(statement);
    if (slot && !slot->lent) {
        slot->lent = true;
        // The values of the last use stay bound until replaced: a value this use leaves out
        // is null, never the last one.
        if (slot->names.isEmpty()) {
            for (int value = 0; value < slot->values; ++value)
                slot->query.bindValue(value, QVariant());
        } else {
            for (const QString &name : qAsConst(slot->names))
                slot->query.bindValue(name, QVariant());
        }
        return CachedQuery(slot->query, this, statement);
    }
    QSqlQuery query(connection);
    if (!query.prepare(statement) || slot)
        return CachedQuery(query, nullptr, statement);
    // Right after preparing, the query lists the names a statement gives its placeholders.
    queries.insert(statement, new Slot{query, query.boundValues().keys()});
    return CachedQuery(query, this, statement);
}

void StatementCache::clear()
{
    queries.clear();
}

void StatementCache::giveBack(const QString &statement, const QSqlQuery &query, bool ran)
{
    Slot *slot = queries.object(statement);
    // Let go while it was lent: the cache was cleared or newer statements pushed it out.
    if (!slot || slot->query.result() != query.result())
        return;
    if (!ran) {
        queries.remove(statement);
        return;
    }
    if (slot->values < 0)
        slot->values = query.boundValues().size();
    slot->lent = false;
}
