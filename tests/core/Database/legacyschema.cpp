/*
 * Produces SQLite files in the schema shapes that older releases left, so upgrade code can be
 * tested against them. Each component has an array of steps, one QStringList of statements per
 * version. build creates a db_versions table, then for each component adds the first N steps and a
 * row recording N. It hands the whole list to ScratchDatabase::run as one sequence on a fresh
 * connection. A component's steps only make sense as a prefix, because later steps alter or drop
 * tables that earlier ones create.
 */
#include "legacyschema.h"

#include <QStringList>

#include "scratchdatabase.h"

namespace {

// Index i holds the statements that take core from version i to i+1, so five entries give versions
// 1 to 5. The ALTERs in later entries assume the tables of entry 0 already exist.
const QStringList coreSteps[] = {
    {
        "CREATE TABLE IF NOT EXISTS messages(date INTEGER, id INTEGER PRIMARY KEY, message TEXT, "
        "network_login TEXT, thread_id INTEGER)",
        "CREATE TABLE IF NOT EXISTS messanger(login_network TEXT, type_network TEXT, "
        "user_id INTEGER)",
        "CREATE TABLE IF NOT EXISTS sms(date INTEGER, id INTEGER PRIMARY KEY, number TEXT, "
        "content TEXT)",
        "CREATE TABLE IF NOT EXISTS status(date INTEGER, description TEXT, id INTEGER PRIMARY "
        "KEY)",
        "CREATE TABLE IF NOT EXISTS thread(date INTEGER, id INTEGER PRIMARY KEY, network_login "
        "TEXT)",
        "CREATE TABLE IF NOT EXISTS users(id INTEGER PRIMARY KEY, name TEXT)",
        "CREATE TABLE IF NOT EXISTS conferences(id INTEGER PRIMARY KEY, confName TEXT, date "
        "INTEGER)",
        "CREATE TABLE IF NOT EXISTS confUsers(id INTEGER, userId INTEGER)",
        "CREATE TABLE IF NOT EXISTS voice_connection(date INTEGER, id INTEGER PRIMARY KEY, "
        "time_length int, user_login TEXT)",
        "CREATE TABLE IF NOT EXISTS properties(name TEXT PRIMARY KEY, value BLOB)",
        "CREATE TABLE IF NOT EXISTS files(date INTEGER, fileName TEXT, userId INTEGER, id "
        "INTEGER PRIMARY KEY)",
    },
    {
        "CREATE TABLE IF NOT EXISTS confMessages(confId INTEGER, userId INTEGER, message TEXT, "
        "time INTEGER)",
        "ALTER TABLE conferences ADD proto TEXT",
    },
    {"ALTER TABLE thread ADD is_read BOOLEAN DEFAULT FALSE NOT NULL"},
    {"CREATE TABLE IF NOT EXISTS conditions(id INTEGER PRIMARY KEY, value BLOB)"},
    {
        "ALTER TABLE messages ADD is_temporary BOOLEAN DEFAULT FALSE NOT NULL",
        "ALTER TABLE confMessages ADD is_temporary BOOLEAN DEFAULT FALSE NOT NULL",
        "ALTER TABLE conferences ADD is_read BOOLEAN DEFAULT FALSE NOT NULL",
    },
};

// These are the columns every community event table starts with, spliced into the CREATE
// statements below. It must stay above communitySteps: namespace-scope objects in one file are
// initialised in order of definition, and those concatenations read it during their own
// initialisation.
const QString eventColumns = QStringLiteral(
    "id INTEGER PRIMARY KEY AUTOINCREMENT, downloadTime INTEGER, time INTEGER, portalId "
    "INTEGER, sender TEXT, linkForBrowser TEXT, description TEXT");

// Step 1 drops eight tables and recreates three of them with a changed last column, so it fails
// unless step 0 ran first. CommunityPortals is left in place.
const QStringList communitySteps[] = {
    {
        "CREATE TABLE IF NOT EXISTS CommunityMessages (" + eventColumns
            + ", receiver TEXT, topic TEXT, attachment TEXT, photo TEXT)",
        "CREATE TABLE IF NOT EXISTS CommunityMedia    (" + eventColumns
            + ", name TEXT, urls TEXT, type INTEGER)",
        "CREATE TABLE IF NOT EXISTS CommunityBirthday (" + eventColumns
            + ", jubileeDate INTEGER, jubileeType INTEGER)",
        "CREATE TABLE IF NOT EXISTS CommunityPortals (id INTEGER PRIMARY KEY AUTOINCREMENT, name "
        "TEXT)",
        "CREATE TABLE IF NOT EXISTS CommunityAdminMessages (" + eventColumns
            + ", receiver TEXT, topic TEXT, attachment TEXT, photo TEXT)",
        "CREATE TABLE IF NOT EXISTS CommunityFriend (" + eventColumns
            + ", name TEXT, urls TEXT, type INTEGER)",
        "CREATE TABLE IF NOT EXISTS CommunityGroup (" + eventColumns
            + ", name TEXT, urls TEXT, type INTEGER)",
        "CREATE TABLE IF NOT EXISTS CommunityNotification (" + eventColumns
            + ", name TEXT, urls TEXT, type INTEGER, notificationType INTEGER)",
        "CREATE TABLE IF NOT EXISTS CommunityPlugin (" + eventColumns + ")",
    },
    {
        "DROP TABLE CommunityAdminMessages",
        "DROP TABLE CommunityFriend",
        "DROP TABLE CommunityGroup",
        "DROP TABLE CommunityNotification",
        "DROP TABLE CommunityPlugin",
        "DROP TABLE CommunityMessages",
        "DROP TABLE CommunityMedia",
        "DROP TABLE CommunityBirthday",
        "CREATE TABLE IF NOT EXISTS CommunityMessages (" + eventColumns
            + ", receiver TEXT, topic TEXT, attachment TEXT, photo TEXT, type INTEGER)",
        "CREATE TABLE IF NOT EXISTS CommunityMedia    (" + eventColumns
            + ", name TEXT, urls TEXT, type INTEGER)",
        "CREATE TABLE IF NOT EXISTS CommunityBirthday (" + eventColumns
            + ", jubileeDate INTEGER, type INTEGER)",
    },
    {"ALTER TABLE CommunityMedia ADD COLUMN isPhoto INTEGER"},
};

const QStringList mailSteps[] = {
    {
        "CREATE TABLE IF NOT EXISTS Mails (id INTEGER PRIMARY KEY AUTOINCREMENT, 'from' TEXT, "
        "downloadTime INTEGER, time INTEGER,header TEXT, login TEXT, provider TEXT, host TEXT, "
        "protocol TEXT)",
        "CREATE TABLE IF NOT EXISTS MailsCounter (id INTEGER PRIMARY KEY AUTOINCREMENT, login "
        "TEXT, provider TEXT, host TEXT, protocol TEXT, counter INTEGER)",
    },
    // As released: current SQLite reads the bare FALSE as the number 0.
    {"ALTER TABLE Mails ADD is_hidden BOOLEAN DEFAULT FALSE NOT NULL"},
};

// Feeds and Blogs each have a single version with the same columns.
const QStringList feedsSteps[] = {
    {"CREATE TABLE IF NOT EXISTS Feeds (id INTEGER PRIMARY KEY AUTOINCREMENT, url TEXT, subject "
     "TEXT, date INTEGER, link TEXT, body TEXT)"},
};

const QStringList blogSteps[] = {
    {"CREATE TABLE IF NOT EXISTS Blogs (id INTEGER PRIMARY KEY AUTOINCREMENT, url TEXT, subject "
     "TEXT, date INTEGER, link TEXT, body TEXT)"},
};

// Appends the first min(version, count) steps of one component, then records version under
// component in db_versions. For core with version 3 that is steps 0 to 2 and the row ('core', 3).
// With version 7 all five steps are added but 7 is recorded. With 0 or below nothing is added and
// no row is written, as if the component never existed.
void addSteps(QStringList *statements, const QStringList *steps, int count, int version,
              const QString &component)
{
    for (int step = 0; step < qMin(version, count); ++step)
        *statements << steps[step];
    // The component column is UNIQUE, so building into a file that already records this component
    // makes this insert fail.
    if (version > 0) {
        *statements << QStringLiteral("INSERT INTO db_versions (component, version) VALUES "
                                      "('%1', %2)")
                           .arg(component)
                           .arg(version);
    }
}

} // namespace

bool LegacySchema::build(const QString &file, const LegacyVersions &versions)
{
    // db_versions comes first so that every insert added below has its table.
    QStringList statements = {QStringLiteral(
        "CREATE TABLE IF NOT EXISTS db_versions (component VARCHAR(255) UNIQUE  NOT NULL, "
        "version INT NOT NULL)")};
    // Each count passed here must equal the number of steps in its array, or steps would be read
    // past the end or left out.
    addSteps(&statements, coreSteps, 5, versions.core, QStringLiteral("core"));
    addSteps(&statements, communitySteps, 3, versions.community, QStringLiteral("community"));
    addSteps(&statements, mailSteps, 2, versions.mail, QStringLiteral("mail"));
    addSteps(&statements, feedsSteps, 1, versions.feeds, QStringLiteral("feeds"));
    addSteps(&statements, blogSteps, 1, versions.blog, QStringLiteral("blog"));
    // Returns false if any statement failed; the statements after a failure are still executed.
    return ScratchDatabase::run(file, statements);
}
