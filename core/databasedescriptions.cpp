// Status descriptions and voice connections.

#include "database.h"

#include <QMutexLocker>

// Stamps the description with the current time in seconds since the epoch, narrowed to int.
bool Database::insertDescription(QString description)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return false;
    CachedQuery query =
        prepared(QStringLiteral("INSERT INTO status(description, date) values(?,?)"));
    query.addBindValue(description);
    query.addBindValue(int(QDateTime::currentSecsSinceEpoch()));
    return execute(query);
}

// With dates, each row is date then description, newest first. Without dates, only distinct
// descriptions are returned. When limit is above zero it is appended, so limit 5 gives "... ORDER
// BY date DESC LIMIT 5;". Zero or a negative limit returns every row.
QList<QStringList> Database::getDescriptions(bool withDates, int limit)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return {};
    QString statement =
        withDates ? QStringLiteral("SELECT date, description FROM status ORDER BY date DESC")
                  : QStringLiteral("SELECT DISTINCT description FROM status ORDER BY date DESC");
    if (limit > 0)
        statement += QStringLiteral(" LIMIT ") + QString::number(limit);
    statement += QLatin1Char(';');
    CachedQuery query = prepared(statement);
    if (!execute(query))
        return {};
    return readRows(query);
}

bool Database::deleteDescription(int descriptionId)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return false;
    CachedQuery query = prepared(QStringLiteral("DELETE FROM status WHERE id=?"));
    query.addBindValue(descriptionId);
    return execute(query);
}

// Date and length are stored as given. Bind order follows the column list: date, time_length,
// user_login.
bool Database::insertVoiceConnection(QString login, int date, int length)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return false;
    CachedQuery query = prepared(QStringLiteral(
        "INSERT INTO voice_connection(date, time_length, user_login) values(?,?,?)"));
    query.addBindValue(date);
    query.addBindValue(length);
    query.addBindValue(login);
    return execute(query);
}

// Returns every call record for the login as date and length rows, in no set order.
QList<QStringList> Database::getVoiceConnection(QString login)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return {};
    CachedQuery query = prepared(
        QStringLiteral("SELECT date, time_length FROM voice_connection WHERE user_login=?"));
    query.addBindValue(login);
    if (!execute(query))
        return {};
    return readRows(query);
}

// Removes every call record of that login at once.
bool Database::deleteVoiceConnection(QString login)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return false;
    CachedQuery query = prepared(QStringLiteral("DELETE FROM voice_connection WHERE user_login=?"));
    query.addBindValue(login);
    return execute(query);
}
