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

    // Temporary rows are found through partial indexes that hold nothing else, so the purge
    // does not read the lasting archive; the flag is written out as it is in those indexes.
    // A thread goes when it holds no lasting message, found from its first message.
    const char *const steps[][2] = {
        {"DELETE FROM messages WHERE is_temporary='true'",
         "usunieto tymczasowych wiadomosci: "},
        {"DELETE FROM confMessages WHERE is_temporary='true'",
         "usunieto tymczasowych z konferencji: "},
        {"DELETE FROM thread WHERE NOT EXISTS (SELECT 1 FROM messages WHERE "
         "messages.thread_id = thread.id AND messages.is_temporary='false')",
         "usunieto tymczasowych watkow: "},
    };
    for (const auto &step : steps) {
        CachedQuery query = prepared(QString::fromLatin1(step[0]));
        if (!execute(query)) {
            LOG_DEBUG() << "return false";
            return false;
        }
        LOG_DEBUG() << step[1] << query.numRowsAffected();
    }
    return true;
}
