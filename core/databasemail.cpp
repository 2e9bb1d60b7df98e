// Mail counters per mailbox and the stored mails.

#include "database.h"

#include <QMutexLocker>
#include <QSqlDriver>
#include <QSqlError>

#include <logline.h>

#include "Plugin/mailboxplugin.h"

namespace {

// The conditions that select one mailbox: host and protocol match NULL when not given.
QString mailboxKey(const QString &host, const QString &protocol)
{
    // Builds the WHERE conditions that pick one mailbox row. An empty host or protocol becomes an
    // IS NULL test, so the number of placeholders varies. For example, host "h" with an empty
    // protocol gives "login=? AND provider=? AND host=? AND protocol IS NULL", which has three
    // placeholders. bindMailboxKey must be called with the same host and protocol so that its
    // values fill exactly these placeholders.
    return QStringLiteral("login=? AND provider=?")
        + (host.isEmpty() ? QStringLiteral(" AND host IS NULL") : QStringLiteral(" AND host=?"))
        + (protocol.isEmpty() ? QStringLiteral(" AND protocol IS NULL")
                              : QStringLiteral(" AND protocol=?"));
}

// Binds login and provider, then host and protocol only when they are non-empty. This matches the
// placeholder order and count of mailboxKey, and of any statement built under the same emptiness
// rules.
void bindMailboxKey(QSqlQuery &query, const QString &login, const QString &provider,
                    const QString &host, const QString &protocol)
{
    query.addBindValue(login);
    query.addBindValue(provider);
    if (!host.isEmpty())
        query.addBindValue(host);
    if (!protocol.isEmpty())
        query.addBindValue(protocol);
}

// Maps both empty and null text to a null QString. insertMailsCount and insertMail write this for
// an absent host or protocol, and mailboxKey's IS NULL conditions look for it.
QString nullWhenEmpty(const QString &text)
{
    return text.isEmpty() ? QString() : text;
}

} // namespace

// Returns the newest stored mail time of the mailbox, or 0 when the database is closed, the query
// fails or no mail matches. A result of 0 therefore cannot be told apart from an empty mailbox.
unsigned int Database::getLastMailDate(QString login, QString provider, QString host,
                                       QString protocol)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return 0;
    QString statement = QStringLiteral("SELECT time FROM Mails WHERE login=? AND provider=?  ");
    // An empty host or protocol adds no condition at all, rather than IS NULL, so it matches mails
    // of every host or protocol.
    if (!host.isEmpty())
        statement += QStringLiteral("AND host = ? ");
    if (!protocol.isEmpty())
        statement += QStringLiteral("AND protocol = ?");
    statement += QStringLiteral(" ORDER BY time DESC LIMIT 1 ");
    CachedQuery query = prepared(statement);
    // The host and protocol conditions are appended under the same emptiness tests that
    // bindMailboxKey uses, so its values line up with the placeholders.
    bindMailboxKey(query, login, provider, host, protocol);
    if (!query.exec()) {
        LOG_DEBUG() << "Database::getLastMail() Last error:" << query.lastError().databaseText();
        LOG_DEBUG() << query.lastError().driverText();
        return 0;
    }
    if (!query.next())
        return 0;
    const unsigned int time = query.value(0).toUInt();
    LOG_DEBUG() << "MAIL DATE" << time;
    return time;
}

// Only login and provider are compared. If several counter rows share them, for example with
// different hosts, the first row returned is read.
int Database::getMailCountFromLoginProvider(QString login, QString provider)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return 0;
    CachedQuery query =
        prepared(QStringLiteral("SELECT counter FROM MailsCounter WHERE login=? AND provider=?"));
    query.addBindValue(login);
    query.addBindValue(provider);
    if (!query.exec()) {
        LOG_WARNING() << "Database::getMailCountFromLoginProvider() Last error:"
                      << query.lastError().databaseText();
        return 0;
    }
    // A missing row and a failed query both give 0.
    return query.next() ? query.value(0).toInt() : 0;
}

// Host and protocol are compared with =, so a row stored with a null host or protocol does not
// match here.
int Database::getMailCountFromCustomProvider(QString login, QString host, QString protocol)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return 0;
    CachedQuery query = prepared(
        QStringLiteral("SELECT counter FROM MailsCounter WHERE login=? AND host=? AND protocol=?"));
    query.addBindValue(login);
    query.addBindValue(host);
    query.addBindValue(protocol);
    if (!query.exec()) {
        LOG_WARNING() << "Database::getMailCountFromCustomProvider() Last error:"
                      << query.lastError().databaseText();
        return 0;
    }
    return query.next() ? query.value(0).toInt() : 0;
}

// Upserts in two statements. It looks the counter up with mailboxKey, then either updates every
// matching row or inserts a new one. It returns false when the database is closed or either
// statement fails.
bool Database::insertMailsCount(QString login, QString provider, QString host, QString protocol,
                                int count)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return false;
    const QString key = mailboxKey(host, protocol);
    CachedQuery lookup = prepared(QStringLiteral("SELECT id FROM MailsCounter WHERE ") + key);
    bindMailboxKey(lookup, login, provider, host, protocol);
    if (!lookup.exec()) {
        LOG_WARNING() << "Database::insertMailsCounter Last error:"
                      << lookup.lastError().databaseText();
        return false;
    }
    // True when at least one counter row already exists for this mailbox.
    const bool counted = lookup.next();
    CachedQuery query = prepared(
        counted ? QStringLiteral("UPDATE MailsCounter SET counter=? WHERE ") + key
                : QStringLiteral("INSERT INTO MailsCounter (login, provider, host, protocol, "
                                 "counter) VALUES (?, ?, ?, ?, ?)"));
    if (counted) {
        // The count is bound first because SET counter=? comes before the key's placeholders in
        // the UPDATE.
        query.addBindValue(count);
        bindMailboxKey(query, login, provider, host, protocol);
    } else {
        query.addBindValue(login);
        query.addBindValue(provider);
        // These are stored as null when empty, so a later call with the same empty host or
        // protocol finds the row through mailboxKey's IS NULL conditions.
        query.addBindValue(nullWhenEmpty(host));
        query.addBindValue(nullWhenEmpty(protocol));
        query.addBindValue(count);
    }
    if (!query.exec()) {
        LOG_DEBUG() << query.lastError().driverText();
        LOG_DEBUG() << query.lastError().databaseText();
        LOG_WARNING() << "Database::insertMailsCounter Last error:"
                      << query.lastError().databaseText();
        return false;
    }
    return true;
}

// Removes only the counter row or rows. The stored mails of the mailbox stay.
bool Database::deleteMailboxFromMailCounter(QString login, QString provider, QString host,
                                            QString protocol)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return false;
    CachedQuery query =
        prepared(QStringLiteral("DELETE FROM MailsCounter WHERE ") + mailboxKey(host, protocol));
    bindMailboxKey(query, login, provider, host, protocol);
    if (!query.exec()) {
        LOG_WARNING() << "Database::deleteMailboxFromMailCounter() Last error:"
                      << query.lastError().databaseText();
        return false;
    }
    return true;
}

// Marks as hidden every mail of the login with this exact sender, subject and time, across all
// providers. The time goes through dateTimeToInt, as insertMail stores it, so the comparison is
// made on the stored integer. It returns true even when no row matched.
bool Database::hideMails(const QString &login, const QString &from, const QString &subject,
                         const QDateTime &time)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return false;
    CachedQuery query =
        prepared(QStringLiteral("UPDATE Mails SET is_hidden = 'TRUE' WHERE login=? AND `from`=? "
                                "AND header=? AND time=?"));
    query.addBindValue(login);
    query.addBindValue(from);
    query.addBindValue(subject);
    query.addBindValue(dateTimeToInt(time));
    if (!query.exec()) {
        LOG_WARNING() << "Database::hideMails() Last error:" << query.lastError().databaseText();
        return false;
    }
    return true;
}

// Returns the number of mails deleted, or -1 when the database is closed or the query fails.
int Database::deleteAllMailsFrom(QString login, QString provider, QString host, QString protocol)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return -1;
    // The IS NULL form is used only when both host and protocol are empty. If either one is given,
    // both are compared with =.
    const bool withoutServer = host.isEmpty() && protocol.isEmpty();
    CachedQuery query = prepared(
        withoutServer
            ? QStringLiteral("DELETE FROM Mails WHERE login=? AND provider=? AND host IS "
                             "NULL AND protocol IS NULL")
            : QStringLiteral(
                "DELETE FROM Mails WHERE login=? AND provider=?  AND host=? AND protocol=?"));
    query.addBindValue(login);
    query.addBindValue(provider);
    if (!withoutServer) {
        query.addBindValue(host);
        query.addBindValue(protocol);
    }
    if (!query.exec()) {
        LOG_WARNING() << "Database::deleteAllMailFrom() Last error:"
                      << query.lastError().databaseText();
        return -1;
    }
    return query.numRowsAffected();
}

// Stores one mail for the mailbox plugin that sent the event. It returns false when the database
// is closed, the plugin no longer exists, or the insert fails.
bool Database::insertMail(MailboxEvent::MessageEvent &event)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return false;
    // The event holds only a weak reference. The strong reference keeps the plugin alive while its
    // login and server are read.
    const QSharedPointer<MailboxPlugin> mailbox = event.getSource().toStrongRef();
    if (!mailbox)
        return false;
    // is_hidden is written, not left to the column's default: files made by earlier releases
    // default to a value the mail lists never match.
    CachedQuery query = prepared(
        QStringLiteral("INSERT INTO Mails (")
        + connection.driver()->escapeIdentifier(QStringLiteral("from"), QSqlDriver::FieldName)
        + QStringLiteral(", downloadTime, time, header, login, provider, host, "
                         "protocol, is_hidden)VALUES (?,?,?,?,?,?,?,?,'FALSE')"));
    // The bind order must follow the column list: from, downloadTime, time, header, login,
    // provider, host, protocol.
    query.addBindValue(event.getFrom());
    query.addBindValue(dateTimeToInt(event.getDownloadTime()));
    query.addBindValue(dateTimeToInt(event.getTime()));
    query.addBindValue(event.getSubject());
    query.addBindValue(mailbox->getLogin());
    query.addBindValue(mailbox->getProvider());
    query.addBindValue(nullWhenEmpty(mailbox->getHost()));
    query.addBindValue(nullWhenEmpty(mailbox->getProtocol()));
    return query.exec();
}

// Shared body of the two mail list readers. It takes no lock of its own, so callers must already
// hold the mutex. It returns an empty list on any failure.
QList<MailboxEvent::MessageEvent> Database::lastMails(MailboxPlugin *mailbox,
                                                      const QString &statement,
                                                      const QStringList &values, int count,
                                                      const char *errorLabel)
{
    QList<MailboxEvent::MessageEvent> mails;
    if (!isOpen() || !mailbox)
        return mails;
    // The %1 in the statement is replaced with the from column name escaped by the driver, because
    // from is an SQL keyword.
    CachedQuery query = prepared(statement.arg(
        connection.driver()->escapeIdentifier(QStringLiteral("from"), QSqlDriver::FieldName)));
    for (const QString &value : values)
        query.addBindValue(value);
    // The count is bound last, to the LIMIT placeholder that ends both statements.
    query.addBindValue(count);
    if (!query.exec()) {
        LOG_WARNING() << errorLabel << query.lastError().databaseText();
        return mails;
    }
    // Each event gets a weak reference to the plugin, the same form insertMail reads back with
    // toStrongRef.
    const QWeakPointer<MailboxPlugin> source = mailbox->toSharedPointer();
    while (query.next()) {
        // Columns are read in the order time, from, header. The last argument is the current time,
        // because the stored downloadTime is not selected.
        mails << MailboxEvent::MessageEvent(source, intToDateTime(query.value(0).toUInt()),
                                            query.value(1).toString(), query.value(2).toString(),
                                            QDateTime::currentDateTime());
    }
    return mails;
}

QList<MailboxEvent::MessageEvent> Database::getLastFromLoginProvider(MailboxPlugin *mailbox,
                                                                     int count)
{
    const QMutexLocker locker(&mutex);
    // The null check has to come before the mailbox is dereferenced to build the bound values.
    if (!mailbox)
        return {};
    return lastMails(mailbox,
                     QStringLiteral("SELECT time, %1, header FROM Mails WHERE login=? AND "
                                    "provider=? AND is_hidden='FALSE' ORDER BY time DESC LIMIT ?"),
                     {mailbox->getLogin(), mailbox->getProvider()}, count,
                     "Database::getLastFromLoginProvider() Last error:");
}

QList<MailboxEvent::MessageEvent> Database::getLastFromCustomProvider(MailboxPlugin *mailbox,
                                                                      int count)
{
    const QMutexLocker locker(&mutex);
    // As above, the plugin must exist before its login, host and protocol are read.
    if (!mailbox)
        return {};
    return lastMails(mailbox,
                     QStringLiteral("SELECT time, %1, header FROM Mails WHERE login=? AND host=? "
                                    "AND protocol=? AND is_hidden='FALSE' ORDER BY time DESC "
                                    "LIMIT ?"),
                     {mailbox->getLogin(), mailbox->getHost(), mailbox->getProtocol()}, count,
                     "Database::getLastFromCustomProvider() Last error:");
}
