// File transfer records.

#include "database.h"

#include <QMutexLocker>
#include <QSqlError>

#include <logline.h>

QList<QStringList> Database::getFileTransfersForUser(QString userName)
{
    const QMutexLocker locker(&mutex);
    const int userId = getUserId(userName);
    QSqlQuery query = newQuery();
    query.prepare(QStringLiteral("SELECT fileName, date, id FROM files where userId = ?"));
    query.addBindValue(userId);
    if (!query.exec()) {
        LOG_DEBUG() << "Database::insertFileTransefer() Last error:"
                    << query.lastError().databaseText();
        LOG_DEBUG() << "Database::insertFileTransefer() Last error:"
                    << query.lastError().driverText();
        return {};
    }
    return readRows(query);
}

QStringList Database::getFileTransfersUser()
{
    const QMutexLocker locker(&mutex);
    QSqlQuery query = newQuery();
    query.prepare(QStringLiteral("SELECT DISTINCT userId FROM files"));
    query.exec();
    QList<int> ids;
    while (query.next())
        ids << query.value(0).toInt();
    QStringList names;
    for (const int id : qAsConst(ids))
        names << getUserName(id);
    return names;
}

bool Database::deleteFileTransfer(int transferId)
{
    const QMutexLocker locker(&mutex);
    QSqlQuery query = newQuery();
    query.prepare(QStringLiteral("DELETE FROM files WHERE id=?"));
    query.addBindValue(transferId);
    return execute(query);
}
