/*
 * Opens one SQLite connection per Database object under a name unique in Qt's registry: the
 * QSQLITEAES driver with the profile and its key when that driver is installed, the plain QSQLITE
 * driver otherwise, or a private in-memory database. Every operation takes the recursive mutex, so
 * these methods may call one another while holding it, and takes its prepared statements from
 * statementCache, which is emptied whenever raw statement text runs or the connection closes. A
 * timer copies the file to a .bak beside it once the write-ahead log has been folded in. Static
 * helpers convert dates to and from 32-bit second counts and values to and from a fixed
 * QDataStream format.
 */
#include "database.h"

#include <QAtomicInt>
#include <QDataStream>
#include <QMutexLocker>
#include <QSaveFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <basesettingshelper.h>
#include <exception.h>
#include <logline.h>

#include "settings.h"

namespace {

// startTimer takes milliseconds, so 1800000 is 30 minutes.
constexpr int backupInterval = 1800000;
// The largest 32-bit unsigned value; dateTimeToInt returns it for any moment it cannot store.
constexpr unsigned int outOfRangeSeconds = 4294967295u;

// The static atomic counter gives each call on any thread a fresh number. fetchAndAddOrdered
// returns the old value, so the first plain-driver name is "QSQLITE#1". Distinct names let an old
// and a new Database hold connections at once during createInstance.
QString nextConnectionName(const QString &driver)
{
    static QAtomicInt counter;
    return driver + QLatin1Char('#') + QString::number(counter.fetchAndAddOrdered(1) + 1);
}

} // namespace

Database *Database::instance = nullptr;

Database::Database(bool inMemory)
    : driverName(QStringLiteral("QSQLITEAES"))
{
    // Backups of an in-memory database copy nothing, because databaseFile keeps an empty name.
    backupTimerId = startTimer(backupInterval);

    bool opened = false;
    if (inMemory) {
        driverName = QStringLiteral("QSQLITE");
        m_connectionName = nextConnectionName(driverName);
        connection = QSqlDatabase::addDatabase(driverName, m_connectionName);
        connection.setDatabaseName(QStringLiteral(":memory:"));
        opened = connection.open();
    } else {
        databaseFile.setFileName(fileName());
        if (!QSqlDatabase::isDriverAvailable(driverName)) {
            LOG_DEBUG() << "Using standard SQLite driver";
            driverName = QStringLiteral("QSQLITE");
        }
        m_connectionName = nextConnectionName(driverName);
        connection = QSqlDatabase::addDatabase(driverName, m_connectionName);
        connection.setDatabaseName(databaseFile.fileName());
        Settings *settings = Settings::getInstance();
        const QString key = (*settings)[QStringLiteral("database.key")]->toString();
        // open(user, password): the profile goes in as the user name and the database.key setting
        // as the password.
        opened = connection.open(settings->getProfile(), key);
    }

    // The connection is closed and unregistered before throwing, since no destructor runs for an
    // object whose constructor throws. The exception is allocated with new, so the catcher
    // receives an Exception pointer.
    if (!opened) {
        closeConnection();
        throw new Exception(Log::sourceName(__FILE__), __LINE__,
                            QStringLiteral("Cannot open database"), QVariant(5));
    }
    if (!createTables()) {
        closeConnection();
        throw new Exception(Log::sourceName(__FILE__), __LINE__,
                            QStringLiteral("Cannot create tables"), QVariant(2));
    }
    doDbBackup();
}

Database::~Database()
{
    LOG_DEBUG() << "destruktor database";
    closeConnection();
}

void Database::closeConnection()
{
    statementCache.clear();
    // At rest the file keeps its rollback journal, the form every reader of the archive knows;
    // leaving the write-ahead log folds its pages into the file first.
    if (connection.isOpen() && !databaseFile.fileName().isEmpty()) {
        const QSqlQuery query = connection.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        if (query.lastError().type() != QSqlError::NoError)
            LOG_WARNING() << "!!! journal mode not restored:" << query.lastError().databaseText();
    }
    connection.close();
    // Replacing the handle with an empty one drops this object's reference, so removeDatabase does
    // not find the connection still in use.
    connection = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

Database *Database::createInstance(bool inMemory)
{
    // The new object is fully built before the old one is deleted; if its constructor throws,
    // instance still points to the previous database.
    Database *created = new Database(inMemory);
    if (instance != created) {
        delete instance;
        instance = created;
    }
    return created;
}

Database *Database::getInstance()
{
    return instance;
}

bool Database::hasInstance()
{
    return instance != nullptr;
}

void Database::deleteInstance()
{
    if (!instance)
        return;
    delete instance;
    instance = nullptr;
}

QString Database::fileName()
{
    Settings *settings = Settings::getInstance();
    const QString key = QStringLiteral("database.name");
    const QString defaultName = QStringLiteral("velmora.db");
    if (!settings->contains(key))
        return BaseSettings::file(defaultName);
    // The name becomes a path below the profile: one that would leave it (or name no file)
    // is not used, and the archive stays in the profile's own file. Whatever the name points
    // at is left untouched.
    const QString name = (*settings)[key]->toString();
    if (!BaseSettingsHelper::isValidName(name)) {
        LOG_WARNING() << "!!! the setting" << key << "is not a file name in the profile:"
                      << name << "- using" << defaultName;
        return BaseSettings::file(defaultName);
    }
    return BaseSettings::file(name);
}

QString Database::connectionName() const
{
    return m_connectionName;
}

QString Database::getDriverName() const
{
    return driverName;
}

QDateTime Database::intToDateTime(unsigned int seconds)
{
    // Zero is the stored form of no date, so it becomes a null QDateTime; any other count is read
    // as local time.
    if (seconds == 0)
        return QDateTime();
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::LocalTime);
}

QDate Database::intToDate(unsigned int seconds)
{
    return intToDateTime(seconds).date();
}

// Example: a null value gives 0, and a moment 10 seconds after the epoch gives 10. A moment before
// the epoch, at or past 4294967295 seconds, or invalid gives outOfRangeSeconds. A moment exactly
// at the epoch also gives 0, so it reads back as null.
unsigned int Database::dateTimeToInt(const QDateTime &dateTime)
{
    if (dateTime.isNull())
        return 0;
    if (!dateTime.isValid())
        return outOfRangeSeconds;
    const qint64 seconds = dateTime.toSecsSinceEpoch();
    if (seconds < 0 || seconds >= qint64(outOfRangeSeconds))
        return outOfRangeSeconds;
    return unsigned(seconds);
}

unsigned int Database::dateTimeToInt(const QDate &date)
{
    if (date.isNull())
        return 0;
    // A date is stored as the seconds of its local midnight.
    return dateTimeToInt(QDateTime(date, QTime(0, 0), Qt::LocalTime));
}

QString Database::flagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QByteArray Database::encodeValue(const QVariant &value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Fixing the stream version keeps the byte layout independent of the Qt version in use;
    // decodeValue must set the same version.
    stream.setVersion(QDataStream::Qt_4_6);
    stream << value;
    return bytes;
}

QVariant Database::decodeValue(const QByteArray &bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_4_6);
    QVariant value;
    stream >> value;
    return value;
}

QList<QStringList> Database::readRows(QSqlQuery &query)
{
    QList<QStringList> rows;
    while (query.next()) {
        QStringList row;
        // The column count is read for each row, and every value becomes text, so a NULL column
        // gives an empty string.
        const int columns = query.record().count();
        for (int column = 0; column < columns; ++column)
            row << query.value(column).toString();
        rows << row;
    }
    return rows;
}

CachedQuery Database::prepared(const QString &statement)
{
    // Takes no lock of its own; it must be called with the mutex held, as statementCache requires.
    return statementCache.take(connection, statement);
}

bool Database::isOpen()
{
    const QMutexLocker locker(&mutex);
    // Checks the static instance rather than this object, so it is false whenever no database is
    // registered, whatever this connection's state.
    if (!instance) {
        LOG_DEBUG() << "Nie mam instancji";
        return false;
    }
    if (!connection.isOpen()) {
        LOG_DEBUG() << "Zamknieta";
        return false;
    }
    return true;
}

bool Database::executeQuery(const QString &statement)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return false;
    const QSqlQuery query = connection.exec(statement);
    // The text may have changed the schema (a table, an index, a trigger) under the statements
    // prepared before it.
    statementCache.clear();
    if (query.lastError().type() == QSqlError::NoError)
        return true;
    // The statement text carries its values itself, so it is not logged.
    LOG_DEBUG() << "Database::executedQuery() Last error:" << query.lastError().databaseText();
    return false;
}

bool Database::execute(QSqlQuery query)
{
    const QMutexLocker locker(&mutex);
    if (query.exec())
        return true;
    LOG_DEBUG() << "error";
    LOG_DEBUG() << "Database Error:" << query.lastError().text();
    return false;
}

QVariant Database::selectValue(const QString &statement, const QVariantList &values)
{
    const QMutexLocker locker(&mutex);
    CachedQuery query = prepared(statement);
    // Values bind in order to positional placeholders, so the list must match their count and
    // order.
    for (const QVariant &value : values)
        query.addBindValue(value);
    // A failed run and an empty result both give an invalid QVariant.
    if (!execute(query) || !query.next())
        return QVariant();
    return query.value(0);
}

bool Database::setReadFlags(const QString &statement, const QList<int> &ids, bool read,
                            const char *errorLabel)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return false;
    // Each id takes the statement again, binding the flag text first and the id second, so the
    // statement must list its placeholders in that order. No transaction wraps the loop: for ids
    // {3, 7, 9} with 7 failing, row 3 keeps its new flag and the result is false.
    for (const int id : ids) {
        CachedQuery query = prepared(statement);
        query.addBindValue(flagText(read));
        query.addBindValue(id);
        if (!query.exec()) {
            LOG_WARNING() << errorLabel << query.lastError().text();
            return false;
        }
    }
    return true;
}

bool Database::executeStatement(const QString &statement)
{
    CachedQuery query = prepared(statement);
    return execute(query);
}

bool Database::clearTables(const QStringList &statements)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return false;
    // transaction() is false when a transaction is already open or cannot start. The statements
    // then run without one of their own, and no commit or rollback is issued here.
    const bool ownTransaction = connection.transaction();
    for (const QString &statement : statements) {
        if (!executeStatement(statement)) {
            if (ownTransaction)
                connection.rollback();
            return false;
        }
    }
    return !ownTransaction || connection.commit();
}

void Database::setDatabaseVersion(const QString &component, int version)
{
    const QMutexLocker locker(&mutex);
    const bool ownTransaction = connection.transaction();
    CachedQuery remove =
        prepared(QStringLiteral("DELETE FROM db_versions WHERE component = :component"));
    remove.bindValue(QStringLiteral(":component"), component);
    bool ok = remove.exec();
    LOG_DEBUG() << remove.lastError().text();
    CachedQuery insert = prepared(QStringLiteral(
        "INSERT INTO db_versions (component, version) VALUES (:component,:version)"));
    insert.bindValue(QStringLiteral(":component"), component);
    insert.bindValue(QStringLiteral(":version"), version);
    // The insert runs before && so it executes even after a failed delete; ok stays true only if
    // both succeeded.
    ok = insert.exec() && ok;
    LOG_DEBUG() << insert.lastError().text();
    if (!ownTransaction)
        return;
    // A failed record keeps the previous row rather than leaving the component without one.
    if (ok)
        connection.commit();
    else
        connection.rollback();
}

int Database::getDatabaseVersion(const QString &component, bool *ok)
{
    const QMutexLocker locker(&mutex);
    CachedQuery query =
        prepared(QStringLiteral("SELECT version FROM db_versions WHERE component = ?"));
    query.addBindValue(component);
    const bool executed = query.exec();
    LOG_DEBUG() << query.lastError().text();
    int version = 0;
    // After a failed query next() is false as well, so version stays 0 and only ok tells a failure
    // from a missing row.
    if (query.next())
        version = query.value(0).toInt();
    LOG_DEBUG() << "Wersja bazy dla " << component << version;
    if (ok)
        *ok = executed;
    return version;
}

void Database::timerEvent(QTimerEvent *event)
{
    // The timer id is not checked, so every timer event of this object runs a backup.
    Q_UNUSED(event)
    doDbBackup();
}

bool Database::checkpoint()
{
    QSqlQuery query = connection.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    // The row holds whether the checkpoint was blocked, then the log's and the copied pages.
    if (query.lastError().type() != QSqlError::NoError || !query.next()
        || query.value(0).toInt() != 0) {
        LOG_WARNING() << "!!! backup skipped, the log could not be folded into the file:"
                      << query.lastError().databaseText();
        return false;
    }
    return true;
}

void Database::doDbBackup()
{
    const QMutexLocker locker(&mutex);
    LOG_DEBUG() << "backup bazy danych";
    const QString source = databaseFile.fileName();
    // A blocked checkpoint skips the copy and leaves the previous backup in place.
    if (!source.isEmpty() && checkpoint()) {
        // Under the lock no statement runs and the log has been folded into the file, so the
        // file on disk is the whole committed archive; the copy replaces the old backup only
        // once it is complete.
        QFile input(source);
        QSaveFile output(source + QStringLiteral(".bak"));
        bool copied = input.open(QIODevice::ReadOnly) && output.open(QIODevice::WriteOnly);
        while (copied && !input.atEnd()) {
            // Reads in 1 MiB chunks (1 << 20 bytes); an empty read before the end or a short write
            // ends the loop as a failure.
            const QByteArray chunk = input.read(1 << 20);
            copied = !chunk.isEmpty() && output.write(chunk) == chunk.size();
        }
        // cancelWriting discards QSaveFile's temporary file, so a failed copy leaves the old .bak
        // untouched.
        if (!copied || !output.commit()) {
            output.cancelWriting();
            LOG_WARNING() << "!!! backup failed:" << output.errorString();
        }
    }
    LOG_DEBUG() << "koniec backupu";
}
