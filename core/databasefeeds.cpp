// Feed and blog entries.

#include "database.h"

#include <QMutexLocker>
#include <QSqlError>

#include <logline.h>

#include "Plugin/accountsloader.h"
#include "Plugin/blogplugin.h"
#include "Plugin/feedplugin.h"

namespace {

// Runs the prepared query and returns the first column of the first row as a string. An empty
// string means either that the query failed, in which case a warning with the label is logged, or
// that it matched no row.
QString linkOf(QSqlQuery &query, const char *label)
{
    if (!query.exec()) {
        LOG_WARNING() << label << query.lastError().databaseText();
        return QString();
    }
    return query.next() ? query.value(0).toString() : QString();
}

// Same pattern for dates: 0 on failure or when no row is found. max(date) over no rows yields
// NULL, which toUInt reads as 0, so an unknown url also gives 0.
unsigned int dateOf(QSqlQuery &query, const char *label)
{
    if (!query.exec()) {
        LOG_WARNING() << label << query.lastError().databaseText();
        return 0;
    }
    return query.next() ? query.value(0).toUInt() : 0;
}

// Runs a statement that changes rows: how many it changed, or -1 with a warning.
int changedRows(QSqlQuery &query, const char *label)
{
    if (!query.exec()) {
        LOG_WARNING() << label << query.lastError().databaseText();
        return -1;
    }
    return query.numRowsAffected();
}

} // namespace

// Newest stored date for the feed url, or 0 when the url has no entries or the query fails.
unsigned int Database::getLastRssDate(QString url)
{
    const QMutexLocker locker(&mutex);
    CachedQuery query = prepared(QStringLiteral("SELECT max(date) FROM Feeds WHERE url=?"));
    query.addBindValue(url);
    return dateOf(query, "Database::getLastRssDate() Last error:");
}

// Link of the feed entry with the latest date. Entries with equal dates come out in whatever order
// the database picks.
QString Database::getLastRssLink(QString url)
{
    const QMutexLocker locker(&mutex);
    CachedQuery query =
        prepared(QStringLiteral("SELECT link FROM Feeds WHERE url=? order by date desc limit 1"));
    query.addBindValue(url);
    return linkOf(query, "Database::getLastRssLink() Last error:");
}

unsigned int Database::getLastBlogElementDate(QString url)
{
    const QMutexLocker locker(&mutex);
    CachedQuery query = prepared(QStringLiteral("SELECT max(date) FROM Blogs WHERE url=?"));
    query.addBindValue(url);
    return dateOf(query, "Database::getLastBlogsDate() Last error:");
}

// Picks by highest id, meaning the most recently inserted row. That row can differ from the one
// with the latest date.
QString Database::getLastBlogElementLink(QString url)
{
    const QMutexLocker locker(&mutex);
    CachedQuery query =
        prepared(QStringLiteral("SELECT link FROM Blogs WHERE url=? order by id desc limit 1"));
    query.addBindValue(url);
    return linkOf(query, "Database::getLastBlogLink() Last error:");
}

// Returns the number of rows deleted: 0 when the url had none, -1 when the database is closed or
// the delete fails.
int Database::deleteAllRssFrom(QString url)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return -1;
    CachedQuery query = prepared(QStringLiteral("DELETE FROM Feeds WHERE url=?"));
    query.addBindValue(url);
    return changedRows(query, "Database::deleteAllRssFrom() Last error:");
}

// Date of the entry with this url and link, converted with toInt, so a result that is not a number
// reads as 0.
int Database::isInFeedBase(QString url, QString link)
{
    const QMutexLocker locker(&mutex);
    return selectValue(QStringLiteral("SELECT date FROM Feeds WHERE url = ? and link = ?"),
                       {url, link})
        .toInt();
}

bool Database::removeRssItem(QString url, QString link)
{
    const QMutexLocker locker(&mutex);
    CachedQuery query = prepared(QStringLiteral("DELETE FROM Feeds WHERE url = ? and link = ?"));
    query.addBindValue(url);
    query.addBindValue(link);
    return execute(query);
}

bool Database::changeRssUrl(QString oldUrl, QString newUrl)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return false;
    CachedQuery query = prepared(QStringLiteral("UPDATE Feeds SET url=? WHERE url=?"));
    query.addBindValue(newUrl);
    query.addBindValue(oldUrl);
    // Counts as success whenever the update runs, even if no row had the old url.
    return changedRows(query, "Database::changeRssUrl() Last error:") >= 0;
}

int Database::deleteAllBlogElementsFrom(QString url)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return -1;
    CachedQuery query = prepared(QStringLiteral("DELETE FROM Blogs WHERE url=?"));
    query.addBindValue(url);
    return changedRows(query, "Database::deleteAllBlogsFrom() Last error:");
}

bool Database::changeBlogUrl(QString oldUrl, QString newUrl)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return false;
    CachedQuery query = prepared(QStringLiteral("UPDATE Blogs SET url=? WHERE url=?"));
    query.addBindValue(newUrl);
    query.addBindValue(oldUrl);
    return changedRows(query, "Database::changeRssUrl() Last error:") >= 0;
}

namespace {

// What differs between the feed and the blog tables.
template <class T>
struct EntryTable;

// Each specialization supplies the SQL texts, log labels and event builder for one table. The
// shared templates below pick these by event type.
template <>
struct EntryTable<FeedEvent::FeedEvent>
{
    static constexpr const char *logText = "insertFeed date: ";
    static constexpr const char *insertText = "INSERT INTO Feeds (url, subject, date, link, body) "
                                              "VALUES (:url, :subject, :date, :link, :body)";
    static constexpr const char *insertError = "Insert into feeds Last error:";
    static constexpr const char *selectText =
        "SELECT url, subject, date, link, body FROM Feeds WHERE url=? ORDER BY date DESC LIMIT ?";
    static constexpr const char *selectError = "Database::getLastFeeds() Last error:";
    // Keeps only the count newest rows for the url. For example, with count 3 and five stored
    // rows, the two oldest are deleted.
    static constexpr const char *pruneText = "DELETE FROM Feeds WHERE url=? AND id NOT IN (SELECT "
                                             "id FROM Feeds WHERE url=? ORDER BY date DESC LIMIT ?)";
    static constexpr const char *pruneError = "Database::getLastFeeds - remove() Last error:";
    // Finds the feed account through the AccountsLoader instance by url. It also passes the time
    // formatted with Qt::TextDate.
    static FeedEvent::FeedEvent make(const QString &url, const QDateTime &time,
                                     const QString &subject, const QString &link,
                                     const QString &body)
    {
        return FeedEvent::FeedEvent(AccountsLoader::getInstance()->getFeedAccountByUrl(url), time,
                                    time.toString(Qt::TextDate), subject, link, body);
    }
};

template <>
struct EntryTable<BlogEvent::FeedEvent>
{
    static constexpr const char *logText = "insertBlog date: ";
    static constexpr const char *insertText = "INSERT INTO Blogs (url, subject, date, link, body) "
                                              "VALUES (:url, :subject, :date, :link, :body)";
    static constexpr const char *insertError = "Insert into Blogs Last error:";
    static constexpr const char *selectText =
        "SELECT url, subject, date, link, body FROM Blogs WHERE url=? ORDER BY date DESC LIMIT ?";
    static constexpr const char *selectError = "Database::getLastBlogs() Last error:";
    static constexpr const char *pruneText = "DELETE FROM Blogs WHERE url=? AND id NOT IN (SELECT "
                                             "id FROM Blogs WHERE url=? ORDER BY date DESC LIMIT ?)";
    static constexpr const char *pruneError = "Database::getLastBlogs - remove() Last error:";
    // The blog event is built without a separate formatted time string.
    static BlogEvent::FeedEvent make(const QString &url, const QDateTime &time,
                                     const QString &subject, const QString &link,
                                     const QString &body)
    {
        return BlogEvent::FeedEvent(AccountsLoader::getInstance()->getBlogAccountByUrl(url), time,
                                    subject, link, body);
    }
};

// Binds and runs the table's insert, prepared by the caller.
template <class T>
bool insertEntry(QSqlQuery query, const T &event)
{
    const QDateTime time = event.getTime();
    LOG_DEBUG() << EntryTable<T>::logText << time << " is valid: "
                << (time.isValid() ? "true" : "false") << " int: " << Database::dateTimeToInt(time);
    // The event holds its source weakly. If the account is already gone, nothing is inserted and
    // false is returned.
    const auto account = event.getSource().toStrongRef();
    if (!account)
        return false;
    // Binds by position 0 to 4, which follows the :url, :subject, :date, :link, :body order of the
    // insert text. The url comes from the account, not from the event.
    query.bindValue(0, account->getUrl());
    query.bindValue(1, event.getSubject());
    query.bindValue(2, Database::dateTimeToInt(time));
    query.bindValue(3, event.getLink());
    query.bindValue(4, event.getBody());
    if (!query.exec()) {
        LOG_DEBUG() << EntryTable<T>::insertError << query.lastError().databaseText();
        return false;
    }
    return true;
}

// Runs the table's select and prune, prepared by the caller.
template <class T>
QList<T> lastEntries(QSqlQuery select, QSqlQuery prune, const QString &url, int count)
{
    QList<T> entries;
    // Binds the url first, then the count, matching the two placeholders in the select.
    select.addBindValue(url);
    select.addBindValue(count);
    if (!select.exec()) {
        LOG_WARNING() << EntryTable<T>::selectError << select.lastError().databaseText();
        return entries;
    }
    while (select.next()) {
        // Columns are read as url 0, date 2, subject 1, link 3, body 4, reordered to fit the
        // parameter order of make.
        entries << EntryTable<T>::make(select.value(0).toString(),
                                       Database::intToDateTime(select.value(2).toUInt()),
                                       select.value(1).toString(), select.value(3).toString(),
                                       select.value(4).toString());
    }
    // Pruning runs after the rows are read. The url is bound twice, once for the outer delete and
    // once for the subquery, then the count. A prune failure is only logged, and the entries
    // already read are still returned.
    prune.addBindValue(url);
    prune.addBindValue(url);
    prune.addBindValue(count);
    if (!prune.exec())
        LOG_WARNING() << EntryTable<T>::pruneError << prune.lastError().databaseText();
    return entries;
}

} // namespace

bool Database::insertFeed(FeedEvent::FeedEvent &event)
{
    using Table = EntryTable<FeedEvent::FeedEvent>;
    const QMutexLocker locker(&mutex);
    // When the database is closed, isOpen short-circuits, so no statement is prepared and false is
    // returned.
    return isOpen() && insertEntry(prepared(QString::fromLatin1(Table::insertText)), event);
}

bool Database::insertBlogElement(BlogEvent::FeedEvent &event)
{
    using Table = EntryTable<BlogEvent::FeedEvent>;
    const QMutexLocker locker(&mutex);
    return isOpen() && insertEntry(prepared(QString::fromLatin1(Table::insertText)), event);
}

// Reading also trims the Feeds table for this url down to count rows, through the prune in
// lastEntries.
QList<FeedEvent::FeedEvent> Database::getLastFeeds(QString url, int count)
{
    using Table = EntryTable<FeedEvent::FeedEvent>;
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return {};
    return lastEntries<FeedEvent::FeedEvent>(prepared(QString::fromLatin1(Table::selectText)),
                                             prepared(QString::fromLatin1(Table::pruneText)), url,
                                             count);
}

QList<BlogEvent::FeedEvent> Database::getLastBlogElements(QString url, int count)
{
    using Table = EntryTable<BlogEvent::FeedEvent>;
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return {};
    return lastEntries<BlogEvent::FeedEvent>(prepared(QString::fromLatin1(Table::selectText)),
                                             prepared(QString::fromLatin1(Table::pruneText)), url,
                                             count);
}
