// Conversation messages and threads.

#include "database.h"

#include <QMutexLocker>
#include <QRegularExpression>
#include <QSqlError>

#include <logline.h>

#include "settings.h"

// Returns false when the database is closed or the insert fails.
bool Database::insertMessage(int threadId, int date, QString networkLogin, QString message,
                             bool temporary)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return false;
    CachedQuery query =
        prepared(QStringLiteral("INSERT INTO messages(date, message, network_login, thread_id, "
                                "is_temporary) values(?,?,?,?,?)"));
    query.addBindValue(date);
    query.addBindValue(message);
    query.addBindValue(networkLogin);
    query.addBindValue(threadId);
    // The flag is bound as text through flagText. This is the form the temporary purge and the
    // partial indexes compare against.
    query.addBindValue(flagText(temporary));
    if (!query.exec()) {
        LOG_DEBUG() << "insertMessage: Last error:" << query.lastError().databaseText();
        return false;
    }
    return true;
}

QList<int> Database::getUnreadThreads(QString networkLogin)
{
    const QMutexLocker locker(&mutex);
    QList<int> ids;
    if (!isOpen())
        return ids;
    CachedQuery query = prepared(QStringLiteral(
        "SELECT id, date FROM thread WHERE is_read=? AND network_login=? order by date"));
    query.addBindValue(flagText(false));
    query.addBindValue(networkLogin);
    // A failed exec is only logged. The loop below then finds no rows, so the result is an empty
    // list.
    if (!query.exec())
        LOG_WARNING() << "Database::getUnreadThreads() Last error:" << query.lastError().text();
    while (query.next())
        ids << query.value(0).toInt();
    return ids;
}

bool Database::setThreadsState(QList<int> threadIds, bool read)
{
    return setReadFlags(QStringLiteral("UPDATE thread SET is_read=? WHERE id=?"), threadIds, read,
                        "Database::setThreadState() Last error:");
}

// Rows come in insertion order, each holding date, message, network_login and is_temporary. The
// exec result is not checked. A thread id of -1 from threadIdFor matches no id assigned by SQLite,
// because those ids are positive.
QList<QStringList> Database::getMessagesFromThread(int threadId)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return {};
    CachedQuery query =
        prepared(QStringLiteral("SELECT date, message, network_login, is_temporary FROM messages "
                                "WHERE thread_id=? order by id"));
    query.addBindValue(threadId);
    query.exec();
    return readRows(query);
}

// Treats the newest thread of the login as still running while its latest message is no older than
// the timeout setting. For example, with latest 1000, timeout 600 and now 1700, 1700 > 1600 gives
// -1, meaning no current thread; with now 1500 the newest thread id is returned.
int Database::threadIdFor(const QString &networkLogin)
{
    const int latest = getMessageLatestDate(networkLogin);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const int timeout =
        (*Settings::getInstance())[QStringLiteral("userconfig.threadTimeOut.value")]->toInt();
    // The sum is computed in 64 bits so that a large timeout cannot overflow int.
    if (now > qint64(latest) + timeout)
        return -1;
    return getThreadLast(networkLogin);
}

// The called methods take the same mutex again, so this depends on the mutex allowing a thread to
// lock it repeatedly.
QList<QStringList> Database::getMessagesFromActualThread(QString networkLogin)
{
    const QMutexLocker locker(&mutex);
    return getMessagesFromThread(threadIdFor(networkLogin));
}

// Keys are thread ids. The current thread is added even when it has been read, and is never
// fetched twice.
QHash<int, QList<QStringList>> Database::getMessagesFromUnreadThreads(QString networkLogin)
{
    const QMutexLocker locker(&mutex);
    QHash<int, QList<QStringList>> threads;
    const QList<int> unread = getUnreadThreads(networkLogin);
    for (const int id : unread)
        threads.insert(id, getMessagesFromThread(id));
    const int actual = threadIdFor(networkLogin);
    if (actual != -1 && !threads.contains(actual))
        threads.insert(actual, getMessagesFromThread(actual));
    return threads;
}

bool Database::deleteMessages(int threadId)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return false;
    CachedQuery query = prepared(QStringLiteral("DELETE FROM messages WHERE thread_id=?"));
    query.addBindValue(threadId);
    return execute(query);
}

// Returns -1 when the database is closed or the query fails. It returns 0 when the login has no
// threads or no messages, because max over nothing is NULL and reads as 0.
int Database::getMessageLatestDate(QString networkLogin)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return -1;
    // The newest date of each of the login's threads is one look-up in the index on
    // (thread_id, date), so the cost does not grow with the length of the conversation.
    CachedQuery query =
        prepared(QStringLiteral("SELECT max((SELECT max(messages.date) FROM messages WHERE "
                                "messages.thread_id = thread.id)) FROM thread WHERE "
                                "thread.network_login=?"));
    query.addBindValue(networkLogin);
    if (!execute(query))
        return -1;
    return query.next() ? query.value(0).toInt() : 0;
}

int Database::insertThread(int date, QString networkLogin, bool read)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return -1;
    CachedQuery query =
        prepared(QStringLiteral("INSERT INTO thread(date, network_login, is_read) values(?,?,?)"));
    query.addBindValue(date);
    query.addBindValue(networkLogin);
    // The read state is stored as text through flagText, the same form getUnreadThreads binds.
    query.addBindValue(flagText(read));
    if (!execute(query))
        return -1;
    // The row just inserted, even when another thread of the login has the same date.
    const int id = query.lastInsertId().toInt();
    LOG_DEBUG() << "inserted Thread ID:" << QString::number(id);
    return id;
}

// A date of -1 removes every thread of the login. Any other date removes the threads of the login
// with exactly that date. The messages of the removed threads are deleted as well.
bool Database::deleteThread(QString networkLogin, int date)
{
    const QMutexLocker locker(&mutex);
    // An empty login would list every thread of the archive; it names none.
    if (networkLogin.isEmpty())
        return false;

    QList<int> ids;
    // The ids are collected before the delete because the thread rows are gone afterwards.
    if (date == -1) {
        const QList<QStringList> threads = getThreads(networkLogin);
        for (const QStringList &thread : threads)
            ids << thread.value(0).toInt();
    } else {
        // Returns false both on failure (-1) and when no thread has this date (-2).
        if (getThreadId(networkLogin, date) < 0)
            return false;
        CachedQuery lookup =
            prepared(QStringLiteral("SELECT id FROM thread WHERE network_login=? AND date=?"));
        lookup.addBindValue(networkLogin);
        lookup.addBindValue(date);
        if (!execute(lookup))
            return false;
        while (lookup.next())
            ids << lookup.value(0).toInt();
    }
    if (ids.isEmpty())
        return false;

    CachedQuery query = prepared(
        date == -1 ? QStringLiteral("DELETE FROM thread WHERE network_login=?")
                   : QStringLiteral("DELETE FROM thread WHERE network_login=? AND date=?"));
    query.addBindValue(networkLogin);
    if (date != -1)
        query.addBindValue(date);
    // If no transaction can be begun here, for instance because one is already open, the
    // statements run without one and their result is returned without a commit or rollback.
    const bool ownTransaction = connection.transaction();
    bool ok = execute(query);
    // Stops at the first failure. With its own transaction, the rollback below also restores the
    // thread rows.
    for (int i = 0; ok && i < ids.size(); ++i)
        ok = deleteMessages(ids.at(i));
    if (!ownTransaction)
        return ok;
    if (ok && connection.commit())
        return true;
    connection.rollback();
    return false;
}

// Deletes only the thread row and leaves its messages in place. There is no isOpen check.
bool Database::deleteThread(int threadId)
{
    const QMutexLocker locker(&mutex);
    CachedQuery query = prepared(QStringLiteral("DELETE FROM thread WHERE id = ?;"));
    query.addBindValue(threadId);
    return execute(query);
}

// An empty login lists the threads of every login.
QList<QStringList> Database::getThreads(QString networkLogin)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return {};
    CachedQuery query =
        prepared(networkLogin.isEmpty()
                     ? QStringLiteral("SELECT id, date FROM thread")
                     : QStringLiteral("SELECT id, date FROM thread WHERE network_login=?"));
    if (!networkLogin.isEmpty())
        query.addBindValue(networkLogin);
    if (!execute(query))
        return {};
    return readRows(query);
}

// Lists the threads of every network login that the messanger table links to the user, oldest
// first.
QList<QStringList> Database::getThreads(int userId)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return {};
    CachedQuery query = prepared(QStringLiteral(
        "SELECT id, date, network_login FROM thread, messanger WHERE thread.network_login = "
        "messanger.login_network AND messanger.user_id = ? ORDER BY date"));
    query.addBindValue(userId);
    if (!execute(query))
        return {};
    return readRows(query);
}

// Keeps only the threads that hold at least one message not marked temporary.
QList<QStringList> Database::getThreadsWithoutTemporaries(int userId)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return {};
    CachedQuery query = prepared(QStringLiteral(
        "SELECT id, date, network_login FROM thread, messanger WHERE thread.network_login = "
        "messanger.login_network AND messanger.user_id = ? AND EXISTS (SELECT 1 FROM messages "
        "WHERE messages.thread_id = thread.id AND messages.is_temporary=?) ORDER BY date"));
    query.addBindValue(userId);
    query.addBindValue(flagText(false));
    if (!execute(query))
        return {};
    return readRows(query);
}

int Database::getThreadLast(QString networkLogin)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return -1;
    // The highest id is taken as the newest thread. When the login has no threads, max gives SQL
    // NULL.
    const QVariant id =
        selectValue(QStringLiteral("SELECT max(id) FROM thread WHERE network_login=?"),
                    {networkLogin});
    return id.isValid() ? id.toInt() : -1;
}

// Returns -1 when the database is closed or the query fails, and -2 when no thread has this date.
// If several threads share the date, the first row found is used.
int Database::getThreadId(QString networkLogin, int date)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return -1;
    CachedQuery query =
        prepared(QStringLiteral("SELECT id FROM thread WHERE network_login=? AND date=?"));
    query.addBindValue(networkLogin);
    query.addBindValue(date);
    if (!execute(query))
        return -1;
    return query.next() ? query.value(0).toInt() : -2;
}

void Database::stripNetworkLogin(QString *networkLogin)
{
    // Drops the last "/" part after a "//". For example, "a//b/c/d" becomes "a//b/c", because the
    // greedy group keeps everything up to the last slash. Text without "//" followed by another
    // slash is left unchanged.
    static const QRegularExpression pattern(QStringLiteral("^(.+//.+)/.+$"));
    const QRegularExpressionMatch match = pattern.match(*networkLogin);
    if (match.hasMatch())
        *networkLogin = match.captured(1);
}
