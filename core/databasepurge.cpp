// Purging temporary records and clearing the archive.

#include "database.h"

#include <QMutexLocker>

#include <logline.h>

bool Database::deleteAllFromMessages()
{
    return clearTables({QStringLiteral("DELETE FROM messages")});
}

bool Database::deleteAllFromUsers()
{
    return clearTables({QStringLiteral("DELETE FROM users")});
}

bool Database::deleteAllFromConference()
{
    // Conference messages go too: conference ids are handed out again once the table is empty.
    return clearTables({QStringLiteral("DELETE FROM conferences"),
                        QStringLiteral("DELETE FROM confMessages")});
}

bool Database::deleteAllFromMessangers()
{
    return clearTables({QStringLiteral("DELETE FROM messanger")});
}

bool Database::deleteAllFromThread()
{
    return clearTables({QStringLiteral("DELETE FROM thread")});
}

bool Database::deleteAllFromConferenceUsers()
{
    return clearTables({QStringLiteral("DELETE FROM confUsers")});
}

bool Database::deleteAllFromSms()
{
    return clearTables({QStringLiteral("DELETE FROM sms")});
}

bool Database::deleteAllFromDescription()
{
    return clearTables({QStringLiteral("DELETE FROM status")});
}

bool Database::deleteAllFromFiles()
{
    return clearTables({QStringLiteral("DELETE FROM files")});
}

bool Database::deleteTemporaryMessages()
{
    const QMutexLocker locker(&mutex);
    LOG_DEBUG() << "deleteTemporaryMessages()";
    if (!isOpen()) {
        LOG_DEBUG() << "return false";
        return false;
    }

    struct Step
    {
        QString statement;
        bool flag;
        const char *report;
    };
    const Step steps[] = {
        {QStringLiteral("DELETE FROM messages WHERE is_temporary=?"), true,
         "usunieto tymczasowych wiadomosci: "},
        {QStringLiteral("DELETE FROM confMessages WHERE is_temporary=?"), true,
         "usunieto tymczasowych z konferencji: "},
        {QStringLiteral("DELETE FROM thread WHERE id NOT IN (SELECT thread_id FROM messages JOIN "
                        "thread ON thread.id = messages.thread_id WHERE messages.is_temporary=?)"),
         false, "usunieto tymczasowych watkow: "},
    };
    QSqlQuery query = newQuery();
    for (const Step &step : steps) {
        query.prepare(step.statement);
        query.addBindValue(flagText(step.flag));
        if (!execute(query)) {
            LOG_DEBUG() << "return false";
            return false;
        }
        LOG_DEBUG() << step.report << query.numRowsAffected();
    }
    return true;
}
