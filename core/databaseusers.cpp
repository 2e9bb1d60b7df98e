// Archive users and their network logins.

#include "database.h"

#include <QMutexLocker>

#include <logline.h>

// Inserts the name and reads its id back by name inside one transaction, returning -1 on a closed
// database or a failed step. transaction() returns false when it cannot start one, so
// ownTransaction tells this call whether it may commit or roll back itself. Without it, any
// enclosing transaction is left to its owner.
int Database::insertUser(QString name)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return -1;
    const bool ownTransaction = connection.transaction();
    CachedQuery query = prepared(QStringLiteral("INSERT INTO users(name) values(?)"));
    query.addBindValue(name);
    if (!execute(query)) {
        if (ownTransaction)
            connection.rollback();
        return -1;
    }
    CachedQuery lookup = prepared(QStringLiteral("SELECT id FROM users where name = ?"));
    lookup.addBindValue(name);
    lookup.exec();
    const QString id = lookup.next() ? lookup.value(0).toString() : QString();
    // A failed commit is rolled back and reported as -1, even though the insert statement itself
    // succeeded.
    if (ownTransaction && !connection.commit()) {
        connection.rollback();
        return -1;
    }
    LOG_DEBUG() << "inserted User ID:" << id;
    return id.toInt();
}

// Renames every row named currentName and returns the id then found under newName. It returns 0
// when no row is found and -1 when the database is closed or a step fails. Transactions are
// handled the same way as in insertUser.
int Database::changeUserName(QString currentName, QString newName)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return -1;
    const bool ownTransaction = connection.transaction();
    CachedQuery query = prepared(QStringLiteral("UPDATE users SET name= ? WHERE name= ?"));
    query.addBindValue(newName);
    query.addBindValue(currentName);
    if (!execute(query)) {
        if (ownTransaction)
            connection.rollback();
        return -1;
    }
    CachedQuery lookup = prepared(QStringLiteral("SELECT id FROM users where name = ?"));
    lookup.addBindValue(newName);
    lookup.exec();
    const int id = lookup.next() ? lookup.value(0).toInt() : 0;
    if (ownTransaction && !connection.commit()) {
        connection.rollback();
        return -1;
    }
    return id;
}

bool Database::deleteUser(int userId)
{
    const QMutexLocker locker(&mutex);
    CachedQuery query = prepared(QStringLiteral("DELETE FROM users WHERE id = ?"));
    query.addBindValue(userId);
    return execute(query);
}

// Each row is [id, name]. With withThreadsOnly, a user is kept only if it has threads: counted
// including temporaries when countTemporaries is set, and excluding them otherwise. This costs one
// thread query per user.
QList<QStringList> Database::getUsers(bool withThreadsOnly, bool countTemporaries)
{
    const QMutexLocker locker(&mutex);
    QList<QStringList> users;
    if (!isOpen())
        return users;
    CachedQuery query = prepared(QStringLiteral("SELECT id, name FROM users"));
    if (!execute(query))
        return users;
    const QList<QStringList> rows = readRows(query);
    for (const QStringList &row : rows) {
        if (withThreadsOnly) {
            const int id = row.value(0).toInt();
            const bool hasThreads = countTemporaries ? !getThreads(id).isEmpty()
                                                     : !getThreadsWithoutTemporaries(id).isEmpty();
            if (!hasThreads)
                continue;
        }
        users << row;
    }
    return users;
}

// Returns -1 when the database is closed or the query fails, and -2 when no user has the name, so
// callers can tell the two cases apart.
int Database::getUserId(QString name)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return -1;
    CachedQuery query = prepared(QStringLiteral("SELECT id FROM users WHERE name=?"));
    query.addBindValue(name);
    if (!execute(query))
        return -1;
    return query.next() ? query.value(0).toInt() : -2;
}

// Finds the user owning the login through messanger.user_id. An unknown login or a closed database
// gives an empty string.
QString Database::getUserName(QString networkLogin)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return QLatin1String("");
    const QVariant name = selectValue(QStringLiteral("SELECT name FROM users JOIN messanger ON "
                                                     "users.id = messanger.user_id WHERE "
                                                     "messanger.login_network = ?"),
                                      {networkLogin});
    return name.isValid() ? name.toString() : QLatin1String("");
}

QString Database::getUserName(int userId)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return QString();
    return selectValue(QStringLiteral("SELECT name FROM users WHERE id = ?"), {userId})
        .toString();
}

// The login is stripped before it is stored, and getMessangerId strips before looking up, so both
// work on the same form.
bool Database::insertMessanger(int userId, QString networkLogin, QString networkType)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return false;
    stripNetworkLogin(&networkLogin);
    CachedQuery query = prepared(QStringLiteral(
        "INSERT INTO messanger(login_network, type_network, user_id) values(?,?,?)"));
    query.addBindValue(networkLogin);
    query.addBindValue(networkType);
    query.addBindValue(userId);
    return execute(query);
}

// Returns the row's user_id column. As in getUserId, -1 means closed or failed and -2 means no
// match.
int Database::getMessangerId(QString networkLogin, QString networkType)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return -1;
    stripNetworkLogin(&networkLogin);
    CachedQuery query = prepared(
        QStringLiteral("SELECT user_id FROM messanger WHERE login_network=? AND type_network=?"));
    query.addBindValue(networkLogin);
    query.addBindValue(networkType);
    if (!execute(query))
        return -1;
    return query.next() ? query.value(0).toInt() : -2;
}

// An empty networkType removes the login under every network type. The login's thread and voice
// connection are then deleted in that order. The first failure returns false and leaves the
// earlier deletions in place.
bool Database::deleteMessanger(QString networkLogin, QString networkType)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return false;
    CachedQuery query = prepared(
        networkType.isEmpty()
            ? QStringLiteral("DELETE FROM messanger WHERE login_network=?")
            : QStringLiteral("DELETE FROM messanger WHERE login_network=? AND type_network=?"));
    query.addBindValue(networkLogin);
    if (!networkType.isEmpty())
        query.addBindValue(networkType);
    if (!execute(query))
        return false;
    if (!deleteThread(networkLogin, -1))
        return false;
    return deleteVoiceConnection(networkLogin);
}

QString Database::getMessangerName(int userId, QString networkType)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return QString();
    // Qt's placeholder parsing needs the blank before AND.
    return selectValue(QStringLiteral(
                           "SELECT login_network FROM messanger WHERE user_id=? AND type_network=?"),
                       {userId, networkType})
        .toString();
}

// Each row is [type_network, login_network] for one of the user's logins.
QList<QStringList> Database::getMessangers(int userId)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return {};
    CachedQuery query = prepared(
        QStringLiteral("SELECT type_network, login_network FROM messanger WHERE user_id=?"));
    query.addBindValue(userId);
    if (!execute(query))
        return {};
    return readRows(query);
}
