// Named properties and numbered conditions holding values of any type.

#include "database.h"

#include <QMutexLocker>
#include <QSqlError>

#include <logline.h>

// The stored blob goes through decodeValue. A missing name, a closed database and a failed query
// all give an invalid QVariant.
QVariant Database::getProperty(QString name)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return QVariant();
    CachedQuery query = prepared(QStringLiteral("SELECT value FROM properties WHERE name=?"));
    query.addBindValue(name);
    if (!query.exec()) {
        LOG_WARNING() << "Database::getProperty() Last error:" << query.lastError().databaseText();
        return QVariant();
    }
    return query.next() ? decodeValue(query.value(0).toByteArray()) : QVariant();
}

bool Database::setProperty(QString name, QVariant value)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return false;
    // The value is encoded before any statement runs, so the transaction holds only the two
    // writes.
    const QByteArray bytes = encodeValue(value);
    // The old value is replaced in one transaction, so a failed write keeps it.
    const bool ownTransaction = connection.transaction();
    // Deleting first makes this a replace. A name that was absent is simply inserted.
    CachedQuery remove = prepared(QStringLiteral("DELETE FROM properties WHERE name= :name"));
    remove.bindValue(QStringLiteral(":name"), name);
    if (!remove.exec()) {
        LOG_WARNING() << "Database::setProperty()-1 Last error:" << remove.lastError().text();
        if (ownTransaction)
            connection.rollback();
        return false;
    }
    CachedQuery insert =
        prepared(QStringLiteral("INSERT INTO properties (name, value) VALUES (:name, :value)"));
    insert.bindValue(QStringLiteral(":name"), name);
    insert.bindValue(QStringLiteral(":value"), bytes);
    if (!insert.exec()) {
        LOG_WARNING() << name;
        LOG_WARNING() << "Database::setProperty()-2 Last error:" << insert.lastError().text();
        if (ownTransaction)
            connection.rollback();
        return false;
    }
    // A commit that fails is rolled back, so the earlier value stays.
    if (ownTransaction && !connection.commit()) {
        connection.rollback();
        return false;
    }
    return true;
}

// Returns true even when no property had this name.
bool Database::removeProperty(QString name)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return false;
    CachedQuery query = prepared(QStringLiteral("DELETE FROM properties WHERE name=?"));
    query.addBindValue(name);
    if (!query.exec()) {
        LOG_WARNING() << "Database::removeProperty() Last error:"
                      << query.lastError().databaseText();
        return false;
    }
    return true;
}

// As with getProperty, a missing id and a failure both give an invalid QVariant.
QVariant Database::getCondition(int conditionId)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return QVariant();
    CachedQuery query = prepared(QStringLiteral("SELECT value FROM conditions WHERE id=?"));
    query.addBindValue(conditionId);
    if (!query.exec()) {
        LOG_WARNING() << "Database::getProperty() Last error:" << query.lastError().text();
        return QVariant();
    }
    return query.next() ? decodeValue(query.value(0).toByteArray()) : QVariant();
}

// Replaces the condition with a delete and an insert inside one transaction, like setProperty.
// Unlike setProperty, it does not check isOpen first.
bool Database::setCondition(int conditionId, QVariant value)
{
    const QMutexLocker locker(&mutex);
    const QByteArray bytes = encodeValue(value);
    const bool ownTransaction = connection.transaction();
    CachedQuery query = prepared(QStringLiteral("DELETE FROM conditions WHERE id=?"));
    query.addBindValue(conditionId);
    if (!query.exec()) {
        LOG_WARNING() << "Database::setProperty() Last error:" << query.lastError().databaseText();
        if (ownTransaction)
            connection.rollback();
        return false;
    }
    // The unnamed column list depends on the table's order, id then value.
    CachedQuery insert = prepared(QStringLiteral("INSERT INTO conditions VALUES (?, ?)"));
    insert.addBindValue(conditionId);
    insert.addBindValue(bytes);
    if (!insert.exec()) {
        LOG_WARNING() << "Last error:" << insert.lastError().text() << conditionId;
        if (ownTransaction)
            connection.rollback();
        return false;
    }
    if (ownTransaction && !connection.commit()) {
        connection.rollback();
        return false;
    }
    return true;
}
