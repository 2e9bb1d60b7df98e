// The schema of every component, its upgrade steps and the indexes made at open.

#include "database.h"

#include <QMutexLocker>
#include <QSqlError>

#include <logline.h>

namespace {

const char createVersionTable[] =
    "CREATE TABLE IF NOT EXISTS db_versions (component VARCHAR(255) UNIQUE  NOT NULL, "
    "version INT NOT NULL)";

const char *const coreStep1[] = {
    "CREATE TABLE IF NOT EXISTS messages(date INTEGER, id INTEGER PRIMARY KEY, message TEXT, "
    "network_login TEXT, thread_id INTEGER)",
    "CREATE TABLE IF NOT EXISTS messanger(login_network TEXT, type_network TEXT, "
    "user_id INTEGER)",
    "CREATE TABLE IF NOT EXISTS sms(date INTEGER, id INTEGER PRIMARY KEY, number TEXT, "
    "content TEXT)",
    "CREATE TABLE IF NOT EXISTS status(date INTEGER, description TEXT, "
    "id INTEGER PRIMARY KEY)",
    "CREATE TABLE IF NOT EXISTS thread(date INTEGER, id INTEGER PRIMARY KEY, "
    "network_login TEXT)",
    "CREATE TABLE IF NOT EXISTS users(id INTEGER PRIMARY KEY, name TEXT)",
    "CREATE TABLE IF NOT EXISTS conferences(id INTEGER PRIMARY KEY, confName TEXT, "
    "date INTEGER)",
    "CREATE TABLE IF NOT EXISTS confUsers(id INTEGER, userId INTEGER)",
    "CREATE TABLE IF NOT EXISTS voice_connection(date INTEGER, id INTEGER PRIMARY KEY, "
    "time_length int, user_login TEXT)",
    "CREATE TABLE IF NOT EXISTS properties(name TEXT PRIMARY KEY, value BLOB)",
    "CREATE TABLE IF NOT EXISTS files(date INTEGER, fileName TEXT, userId INTEGER, "
    "id INTEGER PRIMARY KEY)",
    nullptr,
};

const char *const coreStep2[] = {
    "CREATE TABLE IF NOT EXISTS confMessages(confId INTEGER, userId INTEGER, message TEXT, "
    "time INTEGER)",
    "ALTER TABLE conferences ADD proto TEXT",
    nullptr,
};

const char *const coreStep3[] = {
    "ALTER TABLE thread ADD is_read BOOLEAN DEFAULT FALSE NOT NULL",
    nullptr,
};

const char *const coreStep4[] = {
    "CREATE TABLE IF NOT EXISTS conditions(id INTEGER PRIMARY KEY, value BLOB)",
    nullptr,
};

const char *const coreStep5[] = {
    "ALTER TABLE messages ADD is_temporary BOOLEAN DEFAULT FALSE NOT NULL",
    "ALTER TABLE confMessages ADD is_temporary BOOLEAN DEFAULT FALSE NOT NULL",
    "ALTER TABLE conferences ADD is_read BOOLEAN DEFAULT FALSE NOT NULL",
    nullptr,
};

const char *const *const coreSteps[] = {coreStep1, coreStep2, coreStep3, coreStep4, coreStep5};

const char *const communityStep1[] = {
    "CREATE TABLE IF NOT EXISTS CommunityMessages (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "downloadTime INTEGER, time INTEGER, portalId INTEGER, sender TEXT, linkForBrowser TEXT, "
    "description TEXT, receiver TEXT, topic TEXT, attachment TEXT, photo TEXT)",
    "CREATE TABLE IF NOT EXISTS CommunityMedia    (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "downloadTime INTEGER, time INTEGER, portalId INTEGER, sender TEXT, linkForBrowser TEXT, "
    "description TEXT, name TEXT, urls TEXT, type INTEGER)",
    "CREATE TABLE IF NOT EXISTS CommunityBirthday (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "downloadTime INTEGER, time INTEGER, portalId INTEGER, sender TEXT, linkForBrowser TEXT, "
    "description TEXT, jubileeDate INTEGER, jubileeType INTEGER)",
    "CREATE TABLE IF NOT EXISTS CommunityPortals (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "name TEXT)",
    "CREATE TABLE IF NOT EXISTS CommunityAdminMessages (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "downloadTime INTEGER, time INTEGER, portalId INTEGER, sender TEXT, linkForBrowser TEXT, "
    "description TEXT, receiver TEXT, topic TEXT, attachment TEXT, photo TEXT)",
    "CREATE TABLE IF NOT EXISTS CommunityFriend (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "downloadTime INTEGER, time INTEGER, portalId INTEGER, sender TEXT, linkForBrowser TEXT, "
    "description TEXT, name TEXT, urls TEXT, type INTEGER)",
    "CREATE TABLE IF NOT EXISTS CommunityGroup (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "downloadTime INTEGER, time INTEGER, portalId INTEGER, sender TEXT, linkForBrowser TEXT, "
    "description TEXT, name TEXT, urls TEXT, type INTEGER)",
    "CREATE TABLE IF NOT EXISTS CommunityNotification (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "downloadTime INTEGER, time INTEGER, portalId INTEGER, sender TEXT, linkForBrowser TEXT, "
    "description TEXT, name TEXT, urls TEXT, type INTEGER, notificationType INTEGER)",
    "CREATE TABLE IF NOT EXISTS CommunityPlugin (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "downloadTime INTEGER, time INTEGER, portalId INTEGER, sender TEXT, linkForBrowser TEXT, "
    "description TEXT)",
    nullptr,
};

const char *const communityStep2[] = {
    "DROP TABLE CommunityAdminMessages",
    "DROP TABLE CommunityFriend",
    "DROP TABLE CommunityGroup",
    "DROP TABLE CommunityNotification",
    "DROP TABLE CommunityPlugin",
    "DROP TABLE CommunityMessages",
    "DROP TABLE CommunityMedia",
    "DROP TABLE CommunityBirthday",
    "CREATE TABLE IF NOT EXISTS CommunityMessages (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "downloadTime INTEGER, time INTEGER, portalId INTEGER, sender TEXT, linkForBrowser TEXT, "
    "description TEXT, receiver TEXT, topic TEXT, attachment TEXT, photo TEXT, type INTEGER)",
    "CREATE TABLE IF NOT EXISTS CommunityMedia    (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "downloadTime INTEGER, time INTEGER, portalId INTEGER, sender TEXT, linkForBrowser TEXT, "
    "description TEXT, name TEXT, urls TEXT, type INTEGER)",
    "CREATE TABLE IF NOT EXISTS CommunityBirthday (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "downloadTime INTEGER, time INTEGER, portalId INTEGER, sender TEXT, linkForBrowser TEXT, "
    "description TEXT, jubileeDate INTEGER, type INTEGER)",
    nullptr,
};

const char *const communityStep3[] = {
    "ALTER TABLE CommunityMedia ADD COLUMN isPhoto INTEGER",
    nullptr,
};

const char *const *const communitySteps[] = {communityStep1, communityStep2, communityStep3};

const char *const mailStep1[] = {
    "CREATE TABLE IF NOT EXISTS Mails (id INTEGER PRIMARY KEY AUTOINCREMENT, 'from' TEXT, "
    "downloadTime INTEGER, time INTEGER,header TEXT, login TEXT, provider TEXT, host TEXT, "
    "protocol TEXT)",
    "CREATE TABLE IF NOT EXISTS MailsCounter (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "login TEXT, provider TEXT, host TEXT, protocol TEXT, counter INTEGER)",
    nullptr,
};

// The default is the quoted text: a bare FALSE is the number 0 to current SQLite releases,
// which the mail lists' comparison with 'FALSE' would never match.
const char *const mailStep2[] = {
    "ALTER TABLE Mails ADD is_hidden BOOLEAN DEFAULT 'FALSE' NOT NULL",
    nullptr,
};

const char *const feedsStep1[] = {
    "CREATE TABLE IF NOT EXISTS Feeds (id INTEGER PRIMARY KEY AUTOINCREMENT, url TEXT, "
    "subject TEXT, date INTEGER, link TEXT, body TEXT)",
    nullptr,
};

const char *const blogStep1[] = {
    "CREATE TABLE IF NOT EXISTS Blogs (id INTEGER PRIMARY KEY AUTOINCREMENT, url TEXT, "
    "subject TEXT, date INTEGER, link TEXT, body TEXT)",
    nullptr,
};

// Rows written before a flag column existed hold its default (0 or 'FALSE' depending on the
// SQLite release); they are brought to the text the archive binds, and so count as false.
const char *const flagNormalisation[] = {
    "UPDATE thread SET is_read='false' WHERE is_read NOT IN ('true','false')",
    "UPDATE conferences SET is_read='false' WHERE is_read NOT IN ('true','false')",
    "UPDATE messages SET is_temporary='false' WHERE is_temporary NOT IN ('true','false')",
    "UPDATE confMessages SET is_temporary='false' WHERE is_temporary NOT IN ('true','false')",
    "UPDATE Mails SET is_hidden='FALSE' WHERE is_hidden NOT IN ('TRUE','FALSE')",
    nullptr,
};

// Look-ups of the archive and of the community checks; the tables themselves stay as
// documented. A thread's messages and its newest date come from one index; the index on
// thread_id alone, which it replaces, goes from databases that had it. A login's threads
// come in date order from the second index on thread, while its newest thread id stays one
// step in the first. The temporary messages, which the purge at every start and exit
// removes, have partial indexes of their own.
const char *const indexes[] = {
    "CREATE INDEX IF NOT EXISTS messages_thread_date ON messages(thread_id, date)",
    "DROP INDEX IF EXISTS messages_thread_id",
    "CREATE INDEX IF NOT EXISTS thread_network_login ON thread(network_login)",
    "CREATE INDEX IF NOT EXISTS thread_network_login_date ON thread(network_login, date)",
    "CREATE INDEX IF NOT EXISTS confMessages_conference ON confMessages(confId)",
    "CREATE INDEX IF NOT EXISTS confUsers_conference ON confUsers(id)",
    "CREATE INDEX IF NOT EXISTS confUsers_user ON confUsers(userId)",
    "CREATE INDEX IF NOT EXISTS messages_temporary ON messages(is_temporary) "
    "WHERE is_temporary='true'",
    "CREATE INDEX IF NOT EXISTS confMessages_temporary ON confMessages(is_temporary) "
    "WHERE is_temporary='true'",
    "CREATE INDEX IF NOT EXISTS messanger_login_network ON messanger(login_network)",
    "CREATE INDEX IF NOT EXISTS messanger_user_id ON messanger(user_id)",
    "CREATE INDEX IF NOT EXISTS users_name ON users(name)",
    "CREATE INDEX IF NOT EXISTS community_portals_name ON CommunityPortals(name)",
    "CREATE INDEX IF NOT EXISTS community_messages_portal "
    "ON CommunityMessages(portalId, downloadTime)",
    "CREATE INDEX IF NOT EXISTS community_media_portal ON CommunityMedia(portalId, downloadTime)",
    "CREATE INDEX IF NOT EXISTS community_birthday_portal "
    "ON CommunityBirthday(portalId, downloadTime)",
    nullptr,
};

// Archiving one message reads and writes the end of the messages table and, per
// conversation, a leaf of the index of messages by thread. A page cache of 64 MB holds those
// leaves for thousands of conversations; it takes memory only as pages are used. (Reading
// through a memory map was slower: every page first touched after the file grows faults into
// the map.) With a rollback journal every leaf first changed in a transaction is copied to the
// journal, and in a large archive nearly every message changes a leaf of its own; a write-ahead
// log writes only the changed pages, at commit, so a message costs the same in a large archive
// as in a small one. The file goes back to a rollback journal when the connection closes.
const char *const connectionTuning[] = {
    "PRAGMA cache_size=-65536",
    "PRAGMA journal_mode=WAL",
    nullptr,
};

QStringList statementList(const char *const *statements)
{
    QStringList list;
    for (; *statements; ++statements)
        list << QString::fromLatin1(*statements);
    return list;
}

} // namespace

bool Database::runStep(const QString &component, int step, const QStringList &statements,
                       const char *errorLabel)
{
    const bool ownTransaction = connection.transaction();
    for (const QString &statement : statements) {
        const QSqlQuery query = connection.exec(statement);
        if (errorLabel && query.lastError().type() != QSqlError::NoError) {
            LOG_DEBUG() << errorLabel << query.lastError().databaseText();
            if (ownTransaction)
                connection.rollback();
            return false;
        }
    }
    // The statements prepared before the step were made for the schema it changed.
    statementCache.clear();
    setDatabaseVersion(component, step);
    if (ownTransaction && !connection.commit()) {
        LOG_WARNING() << "!!! schema step not committed:" << component << step
                      << connection.lastError().databaseText();
        connection.rollback();
        return false;
    }
    return true;
}

bool Database::createTables()
{
    const QMutexLocker locker(&mutex);
    LOG_DEBUG() << "DATABASE::createTables()";
    tuneConnection();
    const QSqlQuery versionTable = connection.exec(QString::fromLatin1(createVersionTable));
    LOG_DEBUG() << versionTable.lastError().text();

    const QString core = QStringLiteral("core");
    for (int step = 1; step <= 5; ++step) {
        bool read = false;
        const int version = getDatabaseVersion(core, &read);
        if (!read) {
            LOG_WARNING() << "!!! schema version of" << core << "cannot be read";
            return false;
        }
        const bool due = step == 1 ? version == 0 : version < step;
        if (due && !runStep(core, step, statementList(coreSteps[step - 1])))
            return false;
    }

    bool result = createCommunityTables();
    result = createMailTables() && result;
    result = createFeedsTables() && result;
    result = createBlogTables() && result;
    if (!result)
        return false;
    // Neither is part of the documented schema: a failure is logged and the database is used.
    normaliseFlags();
    createIndexes();
    // Every operation starts on the schema as it now stands.
    statementCache.clear();
    return true;
}

bool Database::createCommunityTables()
{
    const QString community = QStringLiteral("community");
    bool read = false;
    const int version = getDatabaseVersion(community, &read);
    // Running step 2 on a guess would drop every stored event.
    if (!read) {
        LOG_WARNING() << "!!! schema version of" << community << "cannot be read";
        return false;
    }
    const int first = version < 1 ? 1 : version + 1;
    for (int step = first; step <= 3; ++step) {
        if (!runStep(community, step, statementList(communitySteps[step - 1])))
            return false;
    }
    return true;
}

bool Database::createMailTables()
{
    LOG_DEBUG() << "Database::createMailTables()";
    const QString mail = QStringLiteral("mail");
    bool read = false;
    if (getDatabaseVersion(mail, &read) < 1 && read
        && !runStep(mail, 1, statementList(mailStep1), "Create mails error:"))
        return false;
    if (!read) {
        LOG_WARNING() << "!!! schema version of" << mail << "cannot be read";
        return false;
    }
    if (getDatabaseVersion(mail, &read) < 2 && read
        && !runStep(mail, 2, statementList(mailStep2)))
        return false;
    if (!read) {
        LOG_WARNING() << "!!! schema version of" << mail << "cannot be read";
        return false;
    }
    return true;
}

bool Database::createFeedsTables()
{
    LOG_DEBUG() << "Database::createFeedsTables()";
    const QString feeds = QStringLiteral("feeds");
    bool read = false;
    const int version = getDatabaseVersion(feeds, &read);
    if (!read) {
        LOG_WARNING() << "!!! schema version of" << feeds << "cannot be read";
        return false;
    }
    if (version != 0)
        return true;
    LOG_DEBUG() << QString::fromLatin1(feedsStep1[0]);
    return runStep(feeds, 1, statementList(feedsStep1), "Create Feeds error:");
}

bool Database::createBlogTables()
{
    LOG_DEBUG() << "Database::createBLogTables()";
    const QString blog = QStringLiteral("blog");
    bool read = false;
    const int version = getDatabaseVersion(blog, &read);
    if (!read) {
        LOG_WARNING() << "!!! schema version of" << blog << "cannot be read";
        return false;
    }
    if (version != 0)
        return true;
    LOG_DEBUG() << QString::fromLatin1(blogStep1[0]);
    return runStep(blog, 1, statementList(blogStep1), "Create Blogs error:");
}

bool Database::normaliseFlags()
{
    const bool ownTransaction = connection.transaction();
    for (const QString &statement : statementList(flagNormalisation)) {
        const QSqlQuery query = connection.exec(statement);
        if (query.lastError().type() != QSqlError::NoError) {
            LOG_WARNING() << "!!! flags not normalised:" << query.lastError().databaseText();
            if (ownTransaction)
                connection.rollback();
            return false;
        }
    }
    return !ownTransaction || connection.commit();
}

bool Database::createIndexes()
{
    for (const QString &statement : statementList(indexes)) {
        const QSqlQuery query = connection.exec(statement);
        if (query.lastError().type() != QSqlError::NoError) {
            LOG_WARNING() << "!!! index not created:" << query.lastError().databaseText();
            return false;
        }
    }
    return true;
}

void Database::tuneConnection()
{
    for (const QString &statement : statementList(connectionTuning)) {
        const QSqlQuery query = connection.exec(statement);
        if (query.lastError().type() != QSqlError::NoError)
            LOG_WARNING() << "!!! connection setting not taken:" << statement
                          << query.lastError().databaseText();
    }
}
