// File transfer records.

#include "database.h"

#include <QMutexLocker>
#include <QSqlError>

#include <logline.h>

#include "ContactList/imcontactitem.h"

namespace {

void logFileError(const QSqlQuery &query)
{
    // Logs both the database text and the driver text of the last error.
    LOG_DEBUG() << "Database::insertFileTransefer() Last error:" << query.lastError().databaseText();
    LOG_DEBUG() << "Database::insertFileTransefer() Last error:" << query.lastError().driverText();
}

} // namespace

bool Database::insertFileTransfer(ProtocolEvent::StateTransferEvent event)
{
    const QMutexLocker locker(&mutex);
    const QSharedPointer<ImContactItem> sender = event.getSender();
    const QSharedPointer<Contact> contact = sender ? sender->getContact() : QSharedPointer<Contact>();
    const QString id = sender ? sender->getId() : QString();
    if (!contact || !id.contains(QLatin1String("://"))) {
        // Without the other party's name and address the record would belong to nobody.
        LOG_WARNING() << "!!! file transfer without a known sender skipped:" << event.getFilename();
        return false;
    }

    int userId = getUserId(contact->getName());
    if (userId == -2) {
        const QStringList pieces = id.split(QStringLiteral("://"), Qt::KeepEmptyParts,
                                            Qt::CaseSensitive);
        const QString prefix = pieces.value(0);
        const QString login = pieces.value(1);
        userId = insertUser(contact->getName());
        LOG_DEBUG() << sender->getLogin() << login << prefix << userId;
        insertMessanger(userId, login, prefix);
    }

    CachedQuery query =
        prepared(QStringLiteral("INSERT INTO files (date, fileName, userId) VALUES(?,?,?)"));
    query.addBindValue(dateTimeToInt(event.getTime()));
    query.addBindValue(event.getFilename());
    query.addBindValue(userId);
    if (query.exec())
        return true;
    logFileError(query);
    return false;
}

QList<QStringList> Database::getFileTransfersForUser(QString userName)
{
    const QMutexLocker locker(&mutex);
    // The id from getUserId is used as it is, with no check.
    const int userId = getUserId(userName);
    CachedQuery query =
        prepared(QStringLiteral("SELECT fileName, date, id FROM files where userId = ?"));
    query.addBindValue(userId);
    if (!query.exec()) {
        logFileError(query);
        return {};
    }
    return readRows(query);
}

QStringList Database::getFileTransfersUser()
{
    const QMutexLocker locker(&mutex);
    CachedQuery query = prepared(QStringLiteral("SELECT DISTINCT userId FROM files"));
    // The result of exec is not checked. If the query fails, next() finds no rows and the returned
    // list is empty.
    query.exec();
    QList<int> ids;
    // All ids are read before any name lookup starts, so the outer result set is finished before
    // getUserName runs its own queries.
    while (query.next())
        ids << query.value(0).toInt();
    QStringList names;
    for (const int id : qAsConst(ids))
        names << getUserName(id);
    return names;
}

// Deletes one transfer record by its row id.
bool Database::deleteFileTransfer(int transferId)
{
    const QMutexLocker locker(&mutex);
    CachedQuery query = prepared(QStringLiteral("DELETE FROM files WHERE id=?"));
    query.addBindValue(transferId);
    return execute(query);
}
