// Mails, feed entries and blog entries stored for accounts of the fixture plugin library and
// read back from the profile's database file.

#include <QtTest>

#include <testmain.h>

#include "../Plugin/fixturelibrary.h"
#include "Plugin/accountsloader.h"
#include "Plugin/blogplugin.h"
#include "Plugin/feedplugin.h"
#include "Plugin/mailboxplugin.h"
#include "Plugin/pluginhelper.h"
#include "database.h"
#include "scratchdatabase.h"
#include "settings.h"

namespace {

const QString mailFrom = QStringLiteral("O'Hara \"Ola\" <ola@x>'); DROP TABLE Mails;--");
const QString subject = QStringLiteral("50% off_ 'now' ?; DELETE FROM Feeds WHERE 1=1 --");
const QString body = QStringLiteral("<p>a 'quoted' \"body\"</p>; DROP TABLE Blogs;--");

// Builds a UTC time from seconds since the epoch, so the time columns hold the same number:
// at(1000) is stored and read back as 1000.
QDateTime at(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// Any kind other than exactly "feed" counts as a blog, for the account, the table and the insert
// and read calls alike.
bool isFeed(const QString &kind)
{
    return kind == QLatin1String("feed");
}

// Gives the table name that the raw count and row statements are built with; only the two names
// "Feeds" and "Blogs" can come out.
QString table(const QString &kind)
{
    return isFeed(kind) ? QStringLiteral("Feeds") : QStringLiteral("Blogs");
}

// A feed or blog entry as read back, whichever kind it is.
struct Entry
{
    // Strong reference taken from the event's weak source. entryIsStoredAndReadBack expects it to
    // be null unless the account was registered with AccountsLoader.
    QSharedPointer<Plugin> source;
    QDateTime time;
    // Filled only for feeds. Blog events have no date text, so this stays an empty QString for
    // them.
    QString dateText;
    QString subject;
    QString link;
    QString body;
};

} // namespace

// Each test gets a fresh scratch database, AccountsLoader and PluginHelper from init(), and
// cleanup() removes them. The fixture library is loaded once for the whole run.
class TestDatabasePluginStores : public QObject
{
    Q_OBJECT

    ScratchDatabase *scratch = nullptr;
    // Comes from scratch->open() and is not deleted here. cleanup() nulls it once the scratch
    // database is deleted.
    Database *db = nullptr;
    // Rebuilt for every test around the current database. It is handed to the library, which is
    // told to drop it before it is reset.
    QScopedPointer<PluginHelper> helper;
    // Loaded once in initTestCase and released only in cleanupTestCase, so accounts of every test
    // come from the same library.
    QScopedPointer<FixtureLibrary> library;

    // Writes the account's properties, then makes the account.
    QSharedPointer<Plugin> account(const QString &plugin, const QString &key,
                                   const QVariantMap &properties)
    {
        // Every account key lives under this root. The kind is written first, then each property,
        // and only then is the account made, so its settings are in place when createAccount runs.
        const QString root = FixtureLibrary::settingsRoot(plugin, key);
        Settings *settings = Settings::getInstance();
        (*settings)[root + QStringLiteral(".kind")] = plugin;
        // Empty values are written as well. A provider mailbox therefore has empty host and
        // protocol keys rather than none.
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            (*settings)[root + QLatin1Char('.') + it.key()] = it.value();
        return library->createAccount(plugin, key);
    }

    // Host and protocol default to empty strings, which is what a provider mailbox is given. The
    // static cast relies on the mailbox plugin's accounts being MailboxPlugin objects and is not
    // checked.
    QSharedPointer<MailboxPlugin> mailbox(const QString &key, const QString &login,
                                          const QString &provider, const QString &host = {},
                                          const QString &protocol = {})
    {
        return account(FixtureLibrary::mailboxPlugin(), key,
                       {{QStringLiteral("login"), login},
                        {QStringLiteral("provider"), provider},
                        {QStringLiteral("host"), host},
                        {QStringLiteral("protocol"), protocol}})
            .staticCast<MailboxPlugin>();
    }

    // The kind picks the feed or blog plugin, and the address is the only property either kind
    // gets.
    QSharedPointer<Plugin> entryAccount(const QString &kind, const QString &key,
                                        const QString &url)
    {
        return account(isFeed(kind) ? FixtureLibrary::feedPlugin() : FixtureLibrary::blogPlugin(),
                       key, {{QStringLiteral("url"), url}});
    }

    // Adds the account to the loader singleton that init() recreates. Only an account added this
    // way comes back as an entry's source when entries are read.
    static void registerAccount(const QString &kind, const QSharedPointer<Plugin> &plugin)
    {
        if (isFeed(kind))
            AccountsLoader::getInstance()->addFeedAccount(plugin.staticCast<FeedPlugin>());
        else
            AccountsLoader::getInstance()->addBlogAccount(plugin.staticCast<BlogPlugin>());
    }

    // The subject is always the fixed string. The download time defaults to at(5), so callers that
    // leave it out get 5 in downloadTime.
    bool storeMail(const QSharedPointer<MailboxPlugin> &source, const QDateTime &time,
                   const QString &from = mailFrom, const QDateTime &downloaded = at(5))
    {
        MailboxEvent::MessageEvent event(source, time, from, subject, downloaded);
        return db->insertMail(event);
    }

    // Returns whatever the matching insert call returns, so false means the row was not written.
    bool storeEntry(const QString &kind, const QSharedPointer<Plugin> &source,
                    const QDateTime &time, const QString &link)
    {
        if (isFeed(kind)) {
            // The feed event is given its own date text. entryIsStoredAndReadBack expects a
            // different text on reading, one rebuilt from the time, so this text is not what comes
            // back.
            FeedEvent::FeedEvent event(source.staticCast<FeedPlugin>(), time,
                                       QStringLiteral("feed's own date text"), subject, link,
                                       body);
            return db->insertFeed(event);
        }
        BlogEvent::FeedEvent event(source.staticCast<BlogPlugin>(), time, subject, link, body);
        return db->insertBlogElement(event);
    }

    // Folds both event types into Entry so the tests can run once per kind. The count goes
    // straight to the database: 10 lists at most ten, a negative count lists every entry, and the
    // tests below show that these reads also trim the stored rows.
    QList<Entry> readEntries(const QString &kind, const QString &url, int count)
    {
        QList<Entry> entries;
        if (isFeed(kind)) {
            for (const FeedEvent::FeedEvent &event : db->getLastFeeds(url, count)) {
                entries << Entry{event.getSource().toStrongRef(), event.getTime(),
                                 event.getDateStr(), event.getSubject(), event.getLink(),
                                 event.getBody()};
            }
        } else {
            for (const BlogEvent::FeedEvent &event : db->getLastBlogElements(url, count)) {
                entries << Entry{event.getSource().toStrongRef(), event.getTime(), QString(),
                                 event.getSubject(), event.getLink(), event.getBody()};
            }
        }
        return entries;
    }

    // Takes the first column of the first result row as an int. It serves for counts and also for
    // single values, such as the date of the only entry.
    int count(const QString &statement) const { return scratch->value(statement).toInt(); }

    int entriesOf(const QString &kind, const QString &url) const
    {
        return count(QStringLiteral("SELECT count(*) FROM %1 WHERE url='%2'")
                         .arg(table(kind), QString(url).replace(QLatin1Char('\''),
                                                                QStringLiteral("''"))));
    }

    bool closeConnection() const
    {
        // The connection is looked up by the database's name without opening it, then closed
        // underneath Database. The result reports whether Database now sees itself as closed.
        QSqlDatabase::database(db->connectionName(), false).close();
        return !db->isOpen();
    }

    // Data column for tests that differ only by kind, giving one feed row and one blog row.
    static void addKinds()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("feed") << QStringLiteral("feed");
        QTest::newRow("blog") << QStringLiteral("blog");
    }

private slots:
    void initTestCase()
    {
        library.reset(new FixtureLibrary(nullptr));
        // On failure the library's own error text becomes the message, since no test can make
        // accounts without it.
        QVERIFY2(library->isLoaded(), qPrintable(library->errorString()));
    }

    void init()
    {
        scratch = new ScratchDatabase;
        db = scratch->open();
        QVERIFY(db);
        // Deleting the loader first drops accounts registered by an earlier test, so a source can
        // be resolved only if this test registered it.
        AccountsLoader::deleteInstance();
        helper.reset(new PluginHelper(AccountsLoader::getInstance(), nullptr, db, nullptr,
                                      Settings::getInstance(), nullptr));
        // Accounts made from now on get the helper that carries this test's database and loader.
        library->setHelper(helper.data());
    }

    void cleanup()
    {
        // The order matters. The loader and the library's pointer go first, then the helper, and
        // the scratch database last, so nothing is left pointing at a deleted helper.
        AccountsLoader::deleteInstance();
        library->setHelper(nullptr);
        helper.reset();
        delete scratch;
        scratch = nullptr;
        db = nullptr;
    }

    void cleanupTestCase() { library.reset(); }

    void mailIsStoredWithItsMailbox_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("protocol");

        // Three shapes of mailbox: a provider with no host or protocol, a server of its own with
        // both, and a host with no protocol.
        QTest::newRow("provider mailbox") << "wp" << "" << "";
        QTest::newRow("own server") << "CUSTOM" << "mail.x" << "imap";
        QTest::newRow("host without protocol") << "CUSTOM" << "mail.x" << "";
    }

    void mailIsStoredWithItsMailbox()
    {
        QFETCH(QString, provider);
        QFETCH(QString, host);
        QFETCH(QString, protocol);

        // An apostrophe in the login must survive both the insert and the lookup by login.
        const QString login = QStringLiteral("o'hara@x");
        const QSharedPointer<MailboxPlugin> box =
            mailbox(QStringLiteral("m"), login, provider, host, protocol);
        QVERIFY(box);
        QVERIFY(storeMail(box, at(1000), mailFrom, at(2000)));

        // typeof shows whether host and protocol were written as NULL or as text, and ifnull turns
        // NULL into '' so they can be compared with the empty fetched values.
        const QList<QVariantList> rows = scratch->rows(QStringLiteral(
            "SELECT \"from\", downloadTime, time, header, login, provider, typeof(host), "
            "ifnull(host, ''), typeof(protocol), ifnull(protocol, ''), typeof(is_hidden), "
            "is_hidden FROM Mails"));
        QCOMPARE(rows.size(), 1);
        const QVariantList &row = rows.first();
        QCOMPARE(row.at(0).toString(), mailFrom);
        // Both times are stored as whole seconds: downloaded at(2000) gives 2000 and the mail time
        // at(1000) gives 1000.
        QCOMPARE(row.at(1).toUInt(), 2000u);
        QCOMPARE(row.at(2).toUInt(), 1000u);
        QCOMPARE(row.at(3).toString(), subject);
        QCOMPARE(row.at(4).toString(), login);
        QCOMPARE(row.at(5).toString(), provider);
        // An empty host is stored as NULL, not as an empty string; a set host is stored as text.
        QCOMPARE(row.at(6).toString(), host.isEmpty() ? QStringLiteral("null")
                                                      : QStringLiteral("text"));
        QCOMPARE(row.at(7).toString(), host);
        QCOMPARE(row.at(8).toString(), protocol.isEmpty() ? QStringLiteral("null")
                                                          : QStringLiteral("text"));
        QCOMPARE(row.at(9).toString(), protocol);
        // is_hidden is stored as the text FALSE, not as the number 0.
        QCOMPARE(row.at(10).toString(), QStringLiteral("text"));
        QCOMPARE(row.at(11).toString(), QStringLiteral("FALSE"));

        // Listing by the mailbox finds the row again and resolves its source to the very same
        // account object.
        const QList<MailboxEvent::MessageEvent> listed =
            db->getLastFromLoginProvider(box.data(), 10);
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().getFrom(), mailFrom);
        QCOMPARE(listed.first().getSubject(), subject);
        QCOMPARE(listed.first().getTime(), at(1000));
        QCOMPARE(listed.first().getSource().toStrongRef(), box);

        // The deletion of a mailbox matches NULL for a host and protocol both left out.
        if (host.isEmpty() == protocol.isEmpty()) {
            // Returns the number of rows deleted, here the single stored mail. The "host without
            // protocol" row skips this step because only one of the two is empty.
            QCOMPARE(db->deleteAllMailsFrom(login, provider, host, protocol), 1);
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Mails")), 0);
        }
    }

    void mailWithoutDates_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QDateTime>("downloaded");

        // A null QDateTime stands for a missing date, tried for each of the two date fields in
        // turn and then for both.
        QTest::newRow("no mail date") << QDateTime() << at(2000);
        QTest::newRow("no fetch time") << at(1000) << QDateTime();
        QTest::newRow("neither") << QDateTime() << QDateTime();
    }

    void mailWithoutDates()
    {
        QFETCH(QDateTime, time);
        QFETCH(QDateTime, downloaded);

        const QSharedPointer<MailboxPlugin> box =
            mailbox(QStringLiteral("m"), QStringLiteral("me"), QStringLiteral("wp"));
        QVERIFY(storeMail(box, time, mailFrom, downloaded));
        const QVariantList row =
            scratch->rows(QStringLiteral("SELECT time, downloadTime FROM Mails")).value(0);
        // Database::dateTimeToInt gives the stored value, and the next two checks require it to be
        // 0 exactly when the time is null.
        QCOMPARE(row.value(0).toUInt(), Database::dateTimeToInt(time));
        QCOMPARE(row.value(1).toUInt(), Database::dateTimeToInt(downloaded));
        QCOMPARE(row.value(0).toUInt() == 0, time.isNull());
        QCOMPARE(row.value(1).toUInt() == 0, downloaded.isNull());

        const QList<MailboxEvent::MessageEvent> listed =
            db->getLastFromLoginProvider(box.data(), 10);
        QCOMPARE(listed.size(), 1);
        // A stored 0 comes back as a null time, not as the epoch.
        QCOMPARE(listed.first().getTime().isNull(), time.isNull());
    }

    void sameMailTwiceGivesTwoRows()
    {
        const QSharedPointer<MailboxPlugin> box =
            mailbox(QStringLiteral("m"), QStringLiteral("me"), QStringLiteral("wp"));
        QVERIFY(storeMail(box, at(1000)));
        QVERIFY(storeMail(box, at(1000)));
        // Identical mails are not merged: two inserts give two distinct ids, and both are listed.
        QCOMPARE(count(QStringLiteral("SELECT count(DISTINCT id) FROM Mails WHERE time=1000")), 2);
        QCOMPARE(db->getLastFromLoginProvider(box.data(), 10).size(), 2);
    }

    void mailOfAGoneMailboxIsNotStored_data()
    {
        QTest::addColumn<bool>("hadAccount");

        // "no source" builds the event with a null mailbox. "account gone" makes a real one and
        // drops the test's reference before inserting.
        QTest::newRow("no source") << false;
        QTest::newRow("account gone") << true;
    }

    void mailOfAGoneMailboxIsNotStored()
    {
        QFETCH(bool, hadAccount);

        QSharedPointer<MailboxPlugin> box;
        if (hadAccount)
            box = mailbox(QStringLiteral("m"), QStringLiteral("me"), QStringLiteral("wp"));
        MailboxEvent::MessageEvent event(box, at(1000), mailFrom, subject, at(1000));
        // The event keeps only a weak link to its mailbox, so after this reset the insert finds no
        // mailbox; it must return false and write nothing.
        box.reset();
        QVERIFY(!db->insertMail(event));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Mails")), 0);
    }

    void mailLists_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("otherProvider");
        QTest::addColumn<QString>("otherHost");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("listed");

        // Twelve mails are stored and the newest is hidden, leaving 11 that can be listed. A count
        // of 10 lists 10, 0 lists none, and -1 lists all 11.
        for (const int n : {10, 0, -1}) {
            const int listed = n < 0 ? 11 : n;
            // The other mailbox shares the login and differs only by provider (onet) or by host
            // (mail.y), so its mail must not be listed with this one.
            QTest::addRow("login and provider, n=%d", n)
                << "wp" << "" << "onet" << "" << n << listed;
            QTest::addRow("own server, n=%d", n)
                << "CUSTOM" << "mail.x" << "CUSTOM" << "mail.y" << n << listed;
        }
    }

    // Twelve mails at 101..112 of which the newest is hidden, and a newer mail of another
    // mailbox of the same login.
    void mailLists()
    {
        QFETCH(QString, provider);
        QFETCH(QString, host);
        QFETCH(QString, otherProvider);
        QFETCH(QString, otherHost);
        QFETCH(int, n);
        QFETCH(int, listed);

        const QString login = QStringLiteral("me@x");
        // Only the own-server rows get a protocol, and both mailboxes use it.
        const QString protocol = host.isEmpty() ? QString() : QStringLiteral("imap");
        const QSharedPointer<MailboxPlugin> box =
            mailbox(QStringLiteral("m"), login, provider, host, protocol);
        const QSharedPointer<MailboxPlugin> other = mailbox(
            QStringLiteral("o"), login, otherProvider, otherHost, protocol);
        // Each sender text s101..s112 marks its mail. hideMails then picks out s112 by login,
        // sender, subject and time 112.
        for (int time = 101; time <= 112; ++time)
            QVERIFY(storeMail(box, at(time), QStringLiteral("s%1").arg(time)));
        // At 500 this mail is newer than all twelve, so if the other mailbox leaked into the list
        // it would come first.
        QVERIFY(storeMail(other, at(500)));
        QVERIFY(db->hideMails(login, QStringLiteral("s112"), subject, at(112)));

        // The listed download times fall between these two readings rather than at the stored
        // at(5). Listing therefore stamps each mail with the time of the read.
        const QDateTime before = QDateTime::currentDateTime();
        const QList<MailboxEvent::MessageEvent> mails =
            provider == QLatin1String("CUSTOM") ? db->getLastFromCustomProvider(box.data(), n)
                                                : db->getLastFromLoginProvider(box.data(), n);
        const QDateTime after = QDateTime::currentDateTime();

        QCOMPARE(mails.size(), listed);
        for (int i = 0; i < mails.size(); ++i) {
            const MailboxEvent::MessageEvent &mail = mails.at(i);
            // Newest first, starting below the hidden mail: i=0 gives 111, i=1 gives 110, and so
            // on.
            QCOMPARE(mail.getTime(), at(111 - i));
            QCOMPARE(mail.getFrom(), QStringLiteral("s%1").arg(111 - i));
            QCOMPARE(mail.getSource().toStrongRef(), box);
            QVERIFY(mail.getDownloadTime() >= before && mail.getDownloadTime() <= after);
        }
        // Reading lists nothing away: every mail stays stored.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Mails")), 13);
    }

    void mailListOfNoMailboxIsEmpty()
    {
        // A null mailbox gives an empty list from either lookup instead of a query.
        QVERIFY(db->getLastFromLoginProvider(nullptr, 10).isEmpty());
        QVERIFY(db->getLastFromCustomProvider(nullptr, 10).isEmpty());
    }

    void closedDatabaseStoresAndListsNothing()
    {
        const QSharedPointer<MailboxPlugin> box =
            mailbox(QStringLiteral("m"), QStringLiteral("me"), QStringLiteral("wp"));
        const QSharedPointer<Plugin> feed =
            entryAccount(QStringLiteral("feed"), QStringLiteral("f"), QStringLiteral("http://f"));
        const QSharedPointer<Plugin> blog =
            entryAccount(QStringLiteral("blog"), QStringLiteral("b"), QStringLiteral("http://b"));
        // One row of each kind is stored while the connection is open, so the counts after closing
        // can show that nothing was removed.
        QVERIFY(storeMail(box, at(1000)));
        QVERIFY(storeEntry(QStringLiteral("feed"), feed, at(1000), QStringLiteral("http://f/1")));
        QVERIFY(storeEntry(QStringLiteral("blog"), blog, at(1000), QStringLiteral("http://b/1")));

        QVERIFY(closeConnection());
        // With the connection closed, every store returns false and every list is empty.
        QVERIFY(!storeMail(box, at(2000)));
        QVERIFY(!storeEntry(QStringLiteral("feed"), feed, at(2000), QStringLiteral("http://f/2")));
        QVERIFY(!storeEntry(QStringLiteral("blog"), blog, at(2000), QStringLiteral("http://b/2")));
        QVERIFY(db->getLastFromLoginProvider(box.data(), 10).isEmpty());
        // A count of 0 would remove every entry of the address if the read went through (see
        // newestEntriesAreKept). The single rows still counted below show that the closed database
        // trimmed nothing.
        QVERIFY(db->getLastFeeds(QStringLiteral("http://f"), 0).isEmpty());
        QVERIFY(db->getLastBlogElements(QStringLiteral("http://b"), 0).isEmpty());

        // These counts go through the scratch database and still see the rows stored before the
        // close.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Mails")), 1);
        QCOMPARE(entriesOf(QStringLiteral("feed"), QStringLiteral("http://f")), 1);
        QCOMPARE(entriesOf(QStringLiteral("blog"), QStringLiteral("http://b")), 1);
    }

    void entryIsStoredAndReadBack_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("registered");

        for (const char *kind : {"feed", "blog"}) {
            // Each kind is tried once with its account registered with AccountsLoader and once
            // with the account only made.
            QTest::addRow("%s of a loaded account", kind) << QString::fromLatin1(kind) << true;
            QTest::addRow("%s of no loaded account", kind) << QString::fromLatin1(kind) << false;
        }
    }

    void entryIsStoredAndReadBack()
    {
        QFETCH(QString, kind);
        QFETCH(bool, registered);

        // The address and link carry quotes, an ampersand, a semicolon, a comment marker and LIKE
        // wildcards, so they must be stored and matched byte for byte.
        const QString url = QStringLiteral("http://x/?q='a'&b=\"c\";--");
        const QString link = QStringLiteral("http://x/it's?%_");
        const QSharedPointer<Plugin> source = entryAccount(kind, QStringLiteral("a"), url);
        QVERIFY(source);
        if (registered)
            registerAccount(kind, source);
        QVERIFY(storeEntry(kind, source, at(1000), link));

        // The raw row is checked as well as the read-back event, so a round trip that changes the
        // text on both ways would still fail here.
        const QList<QVariantList> rows = scratch->rows(
            QStringLiteral("SELECT url, subject, date, link, body FROM %1").arg(table(kind)));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().at(0).toString(), url);
        QCOMPARE(rows.first().at(1).toString(), subject);
        // The date column holds whole seconds: at(1000) is stored as 1000.
        QCOMPARE(rows.first().at(2).toUInt(), 1000u);
        QCOMPARE(rows.first().at(3).toString(), link);
        QCOMPARE(rows.first().at(4).toString(), body);

        const QList<Entry> entries = readEntries(kind, url, 10);
        QCOMPARE(entries.size(), 1);
        const Entry &entry = entries.first();
        QCOMPARE(entry.time, at(1000));
        QCOMPARE(entry.subject, subject);
        QCOMPARE(entry.link, link);
        QCOMPARE(entry.body, body);
        // An unregistered account still exists, yet its entry comes back with a null source.
        QCOMPARE(entry.source, registered ? source : QSharedPointer<Plugin>());
        if (isFeed(kind))
            QCOMPARE(entry.dateText, entry.time.toString(Qt::TextDate));
        // Reading ten when only one is stored removes nothing.
        QCOMPARE(entriesOf(kind, url), 1);
    }

    void newestEntriesAreKept_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("kept");

        for (const char *kind : {"feed", "blog"}) {
            const QString name = QString::fromLatin1(kind);
            // "ten of twelve" reads 10 and expects the two oldest rows to be deleted from the
            // table. A count of 0 deletes them all, and a negative count keeps all 12.
            QTest::addRow("%s: ten of twelve", kind) << name << 12 << 10 << 10;
            QTest::addRow("%s: fewer than ten", kind) << name << 3 << 10 << 3;
            QTest::addRow("%s: count 0", kind) << name << 12 << 0 << 0;
            QTest::addRow("%s: negative count", kind) << name << 12 << -1 << 12;
            QTest::addRow("%s: no entries", kind) << name << 0 << 10 << 0;
        }
    }

    // Entries are stored oldest last, so the newest by date are not the newest by row.
    void newestEntriesAreKept()
    {
        QFETCH(QString, kind);
        QFETCH(int, stored);
        QFETCH(int, requested);
        QFETCH(int, kept);

        const QString url = QStringLiteral("http://x/");
        const QString otherUrl = QStringLiteral("http://y/");
        const QSharedPointer<Plugin> source = entryAccount(kind, QStringLiteral("a"), url);
        const QSharedPointer<Plugin> other = entryAccount(kind, QStringLiteral("b"), otherUrl);
        // Stored from newest to oldest: with 12 entries, at(1012) is inserted first and at(1001)
        // last.
        for (int i = stored; i >= 1; --i)
            QVERIFY(storeEntry(kind, source, at(1000 + i), QStringLiteral("http://x/%1").arg(i)));
        // Five entries under another address, which the trimming read of the first address must
        // leave alone.
        for (int i = 1; i <= 5; ++i)
            QVERIFY(storeEntry(kind, other, at(1000 + i), QStringLiteral("http://y/%1").arg(i)));

        const QList<Entry> entries = readEntries(kind, url, requested);
        QCOMPARE(entries.size(), kept);
        for (int i = 0; i < entries.size(); ++i) {
            // The entry at position i has time 1000+stored-i. For 12 stored the list runs 1012,
            // 1011, and so on, each with the matching link number.
            QCOMPARE(entries.at(i).time, at(1000 + stored - i));
            QCOMPARE(entries.at(i).link, QStringLiteral("http://x/%1").arg(stored - i));
        }
        // The read left exactly the entries it returned in the table.
        QCOMPARE(entriesOf(kind, url), kept);
        QCOMPARE(entriesOf(kind, otherUrl), 5);

        // What the read kept is what the next read finds.
        const QList<Entry> again = readEntries(kind, url, -1);
        QCOMPARE(again.size(), kept);
        if (kept > 0)
            QCOMPARE(again.last().time, at(1000 + stored - kept + 1));
    }

    void entryWithoutTime_data() { addKinds(); }

    void entryWithoutTime()
    {
        QFETCH(QString, kind);

        const QSharedPointer<Plugin> source =
            entryAccount(kind, QStringLiteral("a"), QStringLiteral("http://x/"));
        // A null time is given for the entry, while the link and other fields are set as usual.
        QVERIFY(storeEntry(kind, source, QDateTime(), QStringLiteral("http://x/1")));
        // The missing time is stored as the integer 0, not as NULL, as the typeof check on the
        // next statement confirms.
        QCOMPARE(count(QStringLiteral("SELECT date FROM %1").arg(table(kind))), 0);
        QCOMPARE(count(QStringLiteral("SELECT typeof(date) = 'integer' FROM %1").arg(table(kind))),
                 1);

        const QList<Entry> entries = readEntries(kind, QStringLiteral("http://x/"), 10);
        QCOMPARE(entries.size(), 1);
        // A stored 0 reads back as a null time with empty date text, even for a feed.
        QVERIFY(entries.first().time.isNull());
        QVERIFY(entries.first().dateText.isEmpty());
    }

    void sameEntryTwiceGivesTwoRows_data() { addKinds(); }

    void sameEntryTwiceGivesTwoRows()
    {
        QFETCH(QString, kind);

        const QSharedPointer<Plugin> source =
            entryAccount(kind, QStringLiteral("a"), QStringLiteral("http://x/"));
        QVERIFY(storeEntry(kind, source, at(1000), QStringLiteral("http://x/1")));
        QVERIFY(storeEntry(kind, source, at(1000), QStringLiteral("http://x/1")));
        // The same entry stored twice is kept twice, both in the table and in what is read back.
        QCOMPARE(entriesOf(kind, QStringLiteral("http://x/")), 2);
        QCOMPARE(readEntries(kind, QStringLiteral("http://x/"), 10).size(), 2);
    }

    void entryOfAGoneAccountIsNotStored_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("hadAccount");

        for (const char *kind : {"feed", "blog"}) {
            QTest::addRow("%s without source", kind) << QString::fromLatin1(kind) << false;
            QTest::addRow("%s of a gone account", kind) << QString::fromLatin1(kind) << true;
        }
    }

    void entryOfAGoneAccountIsNotStored()
    {
        QFETCH(QString, kind);
        QFETCH(bool, hadAccount);

        QSharedPointer<Plugin> source;
        if (hadAccount)
            source = entryAccount(kind, QStringLiteral("a"), QStringLiteral("http://x/"));
        bool stored = true;
        if (isFeed(kind)) {
            // A null source casts to a null FeedPlugin pointer. For "without source" the event is
            // built with no account at all.
            FeedEvent::FeedEvent event(source.staticCast<FeedPlugin>(), at(1000), QString(),
                                       subject, QStringLiteral("http://x/1"), body);
            // Dropping the test's reference leaves the event's weak source with nothing to resolve
            // before the insert runs.
            source.reset();
            stored = db->insertFeed(event);
        } else {
            BlogEvent::FeedEvent event(source.staticCast<BlogPlugin>(), at(1000), subject,
                                       QStringLiteral("http://x/1"), body);
            source.reset();
            stored = db->insertBlogElement(event);
        }
        // Both the return value and the empty table are checked, so a row written with a failure
        // reported would also fail the test.
        QVERIFY(!stored);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM %1").arg(table(kind))), 0);
    }

    void addressChangeJoinsEntries_data() { addKinds(); }

    void addressChangeJoinsEntries()
    {
        QFETCH(QString, kind);

        const QString oldUrl = QStringLiteral("http://old/");
        const QString newUrl = QStringLiteral("http://new/");
        const QSharedPointer<Plugin> oldSource = entryAccount(kind, QStringLiteral("a"), oldUrl);
        const QSharedPointer<Plugin> newSource = entryAccount(kind, QStringLiteral("b"), newUrl);
        // Old entries take even times 1002..1012 and new ones odd times 1003..1013, so after
        // joining the two sets interleave.
        for (int i = 1; i <= 6; ++i) {
            QVERIFY(storeEntry(kind, oldSource, at(1000 + 2 * i), QStringLiteral("old%1").arg(i)));
            QVERIFY(storeEntry(kind, newSource, at(1001 + 2 * i), QStringLiteral("new%1").arg(i)));
        }
        // Feeds and blogs each have their own call to move entries from the old address to the new
        // one.
        QVERIFY(isFeed(kind) ? db->changeRssUrl(oldUrl, newUrl)
                             : db->changeBlogUrl(oldUrl, newUrl));

        // Of the 12 joined entries, the newest 10 are 1013 (new6), 1012 (old6) down to 1004. The
        // entries at 1002 and 1003 are trimmed, leaving 10 rows under the new address and none
        // under the old.
        const QList<Entry> entries = readEntries(kind, newUrl, 10);
        QCOMPARE(entries.size(), 10);
        QCOMPARE(entries.first().link, QStringLiteral("new6"));
        QCOMPARE(entries.at(1).link, QStringLiteral("old6"));
        QCOMPARE(entries.last().time, at(1004));
        QCOMPARE(entriesOf(kind, newUrl), 10);
        QCOMPARE(entriesOf(kind, oldUrl), 0);
    }
};

HOLLET_TEST_MAIN_WITHOUT_DEBUG_LINES(TestDatabasePluginStores)
#include "tst_databasepluginstores.moc"
