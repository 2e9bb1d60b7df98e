// Conferences, their participants and their messages.

#include "database.h"

#include <QMutexLocker>
#include <QSqlError>

#include <logline.h>

// Returns the new row's id, or -1 when the database is closed, the insert fails or the driver
// reports no insert id. The read flag is stored as the text that flagText gives, not as a number.
int Database::insertConference(QString name, QString protocol, int date, bool read)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return -1;
    CachedQuery query = prepared(QStringLiteral(
        "INSERT INTO conferences (confName, proto, date, is_read) values (?, ?, ?, ?)"));
    query.addBindValue(name);
    query.addBindValue(protocol);
    query.addBindValue(date);
    query.addBindValue(flagText(read));
    if (!execute(query))
        return -1;
    // The row just inserted, even when another conference has the same name and date.
    const QVariant id = query.lastInsertId();
    return id.isValid() ? id.toInt() : -1;
}

// Each row holds id, name, date and protocol in that order, as strings from readRows. An empty
// list comes back both when the database is closed or the query fails and when there are no
// conferences, so callers cannot tell these apart.
QList<QStringList> Database::getConferences()
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return {};
    CachedQuery query =
        prepared(QStringLiteral("SELECT id, confName, date, proto FROM conferences"));
    if (!execute(query))
        return {};
    return readRows(query);
}

// confUsers stores the conference under its id column. The pair is not checked for before the
// insert, so the result depends only on whether execute succeeds.
bool Database::insertConferenceUser(int conferenceId, int userId)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return false;
    CachedQuery query =
        prepared(QStringLiteral("INSERT INTO confUsers (id, userId) values (?, ?)"));
    query.addBindValue(conferenceId);
    query.addBindValue(userId);
    return execute(query);
}

// User ids come back as strings in the order the database returns them. The list is empty when the
// database is closed, the query fails or the conference has no users.
QStringList Database::getConferenceUsers(int conferenceId)
{
    const QMutexLocker locker(&mutex);
    QStringList users;
    if (!isOpen())
        return users;
    CachedQuery query = prepared(QStringLiteral("SELECT userId FROM confUsers where id = ?"));
    query.addBindValue(conferenceId);
    if (!execute(query))
        return users;
    while (query.next())
        users << query.value(0).toString();
    return users;
}

// The timestamp is bound as uint, so a long value keeps only what fits in an unsigned 32-bit
// number.
bool Database::insertConferenceMessage(int conferenceId, int userId, QString message, long time,
                                       bool temporary)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return false;
    CachedQuery query =
        prepared(QStringLiteral("INSERT INTO confMessages (confId, userId, message, time, "
                                "is_temporary) VALUES (?,?,?,?,?)"));
    query.addBindValue(conferenceId);
    query.addBindValue(userId);
    query.addBindValue(message);
    query.addBindValue(uint(time));
    query.addBindValue(flagText(temporary));
    return execute(query);
}

// Rows hold userId, message, time and is_temporary in that order. There is no ORDER BY, so message
// order is whatever the database returns.
QList<QStringList> Database::getConferenceMessages(int conferenceId)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return {};
    CachedQuery query = prepared(QStringLiteral(
        "SELECT userId, message, time, is_temporary FROM confMessages WHERE confId = ?"));
    query.addBindValue(conferenceId);
    if (!execute(query))
        return {};
    return readRows(query);
}

// Lists only conferences that have at least one message whose is_temporary matches
// flagText(false). A conference with no messages, or whose messages are all temporary, is left
// out.
QList<QStringList> Database::getConferencesWithoutTemporaries()
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return {};
    // Each conference is looked up among its own messages, never the whole table.
    CachedQuery query = prepared(QStringLiteral(
        "SELECT id, confName, date, proto FROM conferences WHERE EXISTS (SELECT 1 FROM "
        "confMessages WHERE confMessages.confId = conferences.id AND "
        "confMessages.is_temporary=?)"));
    query.addBindValue(flagText(false));
    if (!execute(query))
        return {};
    return readRows(query);
}

bool Database::deleteConference(int conferenceId)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return false;
    // The messages go with the conference, so a later conference that gets its id back
    // starts empty.
    const bool ownTransaction = connection.transaction();
    bool ok = true;
    // Stops at the first statement that fails. Inside its own transaction that failure leads to
    // the rollback below, so none of the three deletes is kept.
    for (const QString &statement : {QStringLiteral("DELETE FROM conferences WHERE id = ?"),
                                     QStringLiteral("DELETE FROM confUsers WHERE id = ?"),
                                     QStringLiteral("DELETE FROM confMessages WHERE confId = ?")}) {
        CachedQuery query = prepared(statement);
        query.addBindValue(conferenceId);
        if (!execute(query)) {
            ok = false;
            break;
        }
    }
    if (!ownTransaction)
        return ok;
    if (ok && connection.commit())
        return true;
    // Reached when a delete failed or the commit itself failed.
    connection.rollback();
    return false;
}

bool Database::setConferencesState(QList<int> conferenceIds, bool read)
{
    // The statement binds the flag first and the conference id second. No lock is taken here.
    return setReadFlags(QStringLiteral("UPDATE conferences SET is_read=? WHERE id=?"),
                        conferenceIds, read, "Database::setConferencesState() Last error:");
}

// Returns true when the database is closed or the lookup fails. It returns false only when no
// messanger row has this login. The user_id of the first matching row decides the answer.
bool Database::userHasConferences(QString networkLogin)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return true;
    CachedQuery query =
        prepared(QStringLiteral("SELECT user_id FROM messanger WHERE login_network = ?"));
    query.addBindValue(networkLogin);
    if (!execute(query))
        return true;
    if (!query.next())
        return false;
    return userHasConferences(query.value(0).toInt());
}

bool Database::userHasConferences(int userId)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return true;
    CachedQuery query = prepared(QStringLiteral("SELECT count(*) FROM confUsers WHERE userId = ?"));
    query.addBindValue(userId);
    if (!execute(query))
        return true;
    // True only when the count is above zero. A missing row also reads as false.
    return query.next() && query.value(0).toInt() != 0;
}
