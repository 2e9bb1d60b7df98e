// Community portals and the events stored under them.

#include "database.h"

#include <QMutexLocker>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>

#include <logline.h>

bool Database::insertIntoCommunityPortals(QString portalName)
{
    const QMutexLocker locker(&mutex);
    CachedQuery query = prepared(QStringLiteral("INSERT INTO CommunityPortals (name) VALUES (?)"));
    query.addBindValue(portalName);
    return query.exec();
}

bool Database::deleteCommunityPortal(QString portalName)
{
    const QMutexLocker locker(&mutex);
    LOG_DEBUG() << "deleteCommunityPortal portalId=" << portalName;
    // getPortalId gives -1 both for an unknown name and for a closed database; either way nothing
    // is deleted.
    const int portalId = getPortalId(portalName);
    if (portalId == -1)
        return false;
    // When a transaction is already open, transaction() is false and the deletes join it, with no
    // commit or rollback issued here.
    const bool ownTransaction = connection.transaction();
    bool ok = true;
    // Only the portal's events are removed from the three tables; its CommunityPortals row stays.
    // The first failing table ends the loop, and with an own transaction the earlier deletes are
    // rolled back.
    for (const char *table : {"CommunityMedia", "CommunityMessages", "CommunityBirthday"}) {
        CachedQuery query =
            prepared(QStringLiteral("DELETE FROM %1 WHERE portalId=?").arg(QLatin1String(table)));
        query.addBindValue(portalId);
        if (!query.exec()) {
            ok = false;
            break;
        }
    }
    if (!ownTransaction)
        return ok;
    if (ok && connection.commit())
        return true;
    connection.rollback();
    return false;
}

QStringList Database::listCommunityPortals()
{
    const QMutexLocker locker(&mutex);
    QStringList names;
    CachedQuery query = prepared(QStringLiteral("SELECT name FROM CommunityPortals"));
    // exec's result is not checked: a failed query yields no rows and so an empty list. The SELECT
    // has no ORDER BY, so the names come in no defined order.
    query.exec();
    while (query.next())
        names << query.value(0).toString();
    return names;
}

int Database::getPortalId(QString portalName)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return -1;
    const QVariant id =
        selectValue(QStringLiteral("SELECT id FROM CommunityPortals WHERE name=?"), {portalName});
    // An invalid QVariant from a failed query or a missing row maps to -1.
    return id.isValid() ? id.toInt() : -1;
}

namespace {

using CommunityEvent::JubileeEvent;
using CommunityEvent::MediaEvent;
using CommunityEvent::MessageEvent;
using NotificationType = CommunityEvent::Event::NotificationType;

// What differs between the three kinds of stored community events.
template <class T>
struct EventTable;

// addEvent binds the six shared columns, then bind adds jubileeDate and type to fill the eight
// placeholders in column order.
template <>
struct EventTable<JubileeEvent>
{
    static constexpr const char *logText = "Database::addEvent<CommunityEvent::JubileeEvent>";
    static constexpr const char *insertText =
        "INSERT INTO CommunityBirthday (downloadTime, time, portalId,sender, linkForBrowser, "
        "description, jubileeDate, type)VALUES (?,?,?,?,?,?,?,?)";
    static void bind(QSqlQuery &query, const JubileeEvent &event)
    {
        query.addBindValue(Database::dateTimeToInt(event.getDate()));
        query.addBindValue(int(event.getNotificationType()));
    }
    static void read(const QSqlRecord &record, JubileeEvent *event)
    {
        // A stored 0 reads back through intToDate as a null date.
        event->setDate(Database::intToDate(record.value(QStringLiteral("jubileeDate")).toUInt()));
    }
};

// Six shared values plus name, urls, type and isPhoto fill the ten placeholders.
template <>
struct EventTable<MediaEvent>
{
    static constexpr const char *logText = "Database::addEvent<CommunityEvent::MediaEvent>";
    static constexpr const char *insertText =
        "INSERT INTO CommunityMedia (downloadTime, time, portalId, sender,linkForBrowser, "
        "description, name, urls, type, isPhoto)VALUES (?,?,?,?,?,?,?,?,?,?)";
    static void bind(QSqlQuery &query, const MediaEvent &event)
    {
        query.addBindValue(event.getName());
        query.addBindValue(Database::joinUrlList(event.getUrls()));
        query.addBindValue(int(event.getNotificationType()));
        query.addBindValue(event.getDisplayPhoto() ? 1 : 0);
    }
    static void read(const QSqlRecord &record, MediaEvent *event)
    {
        event->setName(record.value(QStringLiteral("name")).toString());
        event->setUrls(Database::urlsToList(record.value(QStringLiteral("urls")).toString()));
        event->setDisplayPhoto(record.value(QStringLiteral("isPhoto")).toInt() > 0);
    }
};

// Six shared values plus receiver, topic, attachment, photo and type fill the eleven placeholders.
template <>
struct EventTable<MessageEvent>
{
    static constexpr const char *logText = "Database::addEvent<CommunityEvent::MessageEvent>";
    static constexpr const char *insertText =
        "INSERT INTO CommunityMessages(downloadTime, time, portalId,sender, linkForBrowser, "
        "description,receiver, topic, attachment,photo,type) VALUES (?,?,?, ?,?,?, ?,?,?, ?,?)";
    static void bind(QSqlQuery &query, const MessageEvent &event)
    {
        query.addBindValue(event.getReceiver());
        query.addBindValue(event.getTopic());
        query.addBindValue(event.getAttachment());
        query.addBindValue(event.getPhotoForMessage().toString());
        query.addBindValue(int(event.getNotificationType()));
    }
    static void read(const QSqlRecord &record, MessageEvent *event)
    {
        event->setReceiver(record.value(QStringLiteral("receiver")).toString());
        event->setTopic(record.value(QStringLiteral("topic")).toString());
        event->setAttachment(record.value(QStringLiteral("attachment")).toString());
        event->setPhotoForMessage(QUrl(record.value(QStringLiteral("photo")).toString()));
    }
};

// Stored times of community events read 0 back as the epoch, not as no date.
QDateTime storedMoment(const QVariant &value)
{
    // toUInt of a NULL column gives 0, so a missing time also reads as the epoch.
    return QDateTime::fromSecsSinceEpoch(qint64(value.toUInt()), Qt::LocalTime);
}

template <class T>
QSharedPtrList<CommunityEvent::Event> asEvents(const QSharedPtrList<T> &events)
{
    // staticCast yields a pointer to the common base that shares the same object and reference
    // count, so lists of the three kinds can be merged.
    QSharedPtrList<CommunityEvent::Event> all;
    for (const QSharedPointer<T> &event : events)
        all << event.template staticCast<CommunityEvent::Event>();
    return all;
}

void sortNewestFirst(QSharedPtrList<CommunityEvent::Event> *events)
{
    // stable_sort keeps events with equal keys in the order they were appended; the direction is
    // whatever compareByDonwloadTime defines.
    std::stable_sort(events->begin(), events->end(),
                     &CommunityEvent::Event::compareByDonwloadTime);
}

} // namespace

QString Database::joinUrlList(const QList<QUrl> &urls)
{
    QString text;
    for (const QUrl &url : urls)
        text += url.toString() + QLatin1Char('\n');
    return text;
}

QList<QUrl> Database::urlsToList(const QString &text)
{
    QList<QUrl> urls;
    // split keeps empty pieces, so "a\nb\n" gives three entries, the last an empty QUrl, and an
    // empty text gives one empty QUrl.
    const QStringList pieces = text.split(QLatin1Char('\n'));
    for (const QString &piece : pieces)
        urls << QUrl(piece);
    return urls;
}

template <class T>
bool Database::addEvent(const T &event)
{
    const QMutexLocker locker(&mutex);
    LOG_DEBUG() << EventTable<T>::logText;
    CachedQuery query = prepared(QString::fromLatin1(EventTable<T>::insertText));
    // The six shared values follow the order in which all three column lists begin: download time,
    // event time, portal id, sender, link, description. dateTimeToInt stores a null time as 0, and
    // an unknown portal gives portal id -1.
    query.addBindValue(dateTimeToInt(event.getDownloadTime()));
    query.addBindValue(dateTimeToInt(event.getEventTime()));
    query.addBindValue(getPortalId(event.getSource()));
    query.addBindValue(event.getSender());
    query.addBindValue(event.getLinkForBrowser().toString());
    query.addBindValue(event.getDescription());
    EventTable<T>::bind(query, event);
    if (!query.exec()) {
        LOG_WARNING() << query.lastError().text();
        return false;
    }
    return true;
}

template <class T>
T *Database::makeEventFromRecord(QSqlQuery &query)
{
    const QSqlRecord record = query.record();
    // Columns are looked up by name, so every SELECT feeding this must alias the portal name as
    // portal_name and include type; a missing column reads as an empty value.
    T *event = new T(record.value(QStringLiteral("portal_name")).toString(),
                     NotificationType(record.value(QStringLiteral("type")).toInt()));
    // storedMoment rather than intToDateTime, so a stored 0 becomes the epoch instead of a null
    // time.
    event->setDownloadTime(storedMoment(record.value(QStringLiteral("downloadTime"))));
    event->setEventTime(storedMoment(record.value(QStringLiteral("time"))));
    event->setSender(record.value(QStringLiteral("sender")).toString());
    event->setLinkForBrowser(QUrl(record.value(QStringLiteral("linkForBrowser")).toString()));
    event->setDescription(record.value(QStringLiteral("description")).toString());
    EventTable<T>::read(record, event);
    return event;
}

template <class T>
QSharedPtrList<T> Database::makeEventsFromQuery(QSqlQuery &query)
{
    QSharedPtrList<T> events;
    // Each raw pointer is wrapped at once, so the list owns every event; a failed or empty query
    // yields an empty list.
    while (query.next())
        events << QSharedPointer<T>(makeEventFromRecord<T>(query));
    return events;
}

// The templates are defined in this file, so these explicit instantiations are what other files
// link against, for the three event kinds only.
template bool Database::addEvent<JubileeEvent>(const JubileeEvent &);
template bool Database::addEvent<MediaEvent>(const MediaEvent &);
template bool Database::addEvent<MessageEvent>(const MessageEvent &);
template JubileeEvent *Database::makeEventFromRecord<JubileeEvent>(QSqlQuery &);
template MediaEvent *Database::makeEventFromRecord<MediaEvent>(QSqlQuery &);
template MessageEvent *Database::makeEventFromRecord<MessageEvent>(QSqlQuery &);
template QSharedPtrList<JubileeEvent> Database::makeEventsFromQuery<JubileeEvent>(QSqlQuery &);
template QSharedPtrList<MediaEvent> Database::makeEventsFromQuery<MediaEvent>(QSqlQuery &);
template QSharedPtrList<MessageEvent> Database::makeEventsFromQuery<MessageEvent>(QSqlQuery &);

QSharedPtrList<MessageEvent> Database::getLastMessageEventsForPortal(const QString &portalName,
                                                                     int count)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return {};
    CachedQuery query = prepared(QStringLiteral(
        "SELECT CommunityPortals.name as portal_name,CommunityMessages.downloadTime,"
        "CommunityMessages.time,CommunityMessages.sender,CommunityMessages.linkForBrowser,"
        "CommunityMessages.receiver,CommunityMessages.description,CommunityMessages.topic,"
        "CommunityMessages.attachment,CommunityMessages.photo, CommunityMessages.type FROM "
        "CommunityPortals INNER JOIN CommunityMessages ON "
        "CommunityPortals.id=CommunityMessages.portalId WHERE CommunityPortals.name = ? ORDER BY "
        "CommunityMessages.downloadTime DESC LIMIT ?"));
    query.addBindValue(portalName);
    query.addBindValue(count);
    // execute logs a failure, after which the query has no rows and the list is empty. In SQLite a
    // negative bound LIMIT means no limit.
    execute(query);
    return makeEventsFromQuery<MessageEvent>(query);
}

QSharedPtrList<JubileeEvent> Database::getLastJubileeEventsForPortal(const QString &portalName,
                                                                     int count)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return {};
    CachedQuery query = prepared(QStringLiteral(
        "SELECT CommunityPortals.name AS portal_name, CommunityBirthday.downloadTime, "
        "CommunityBirthday.time, CommunityBirthday.sender, CommunityBirthday.linkForBrowser, "
        "CommunityBirthday.description, CommunityBirthday.jubileeDate, CommunityBirthday.type "
        "FROM CommunityPortals INNER JOIN CommunityBirthday ON "
        "CommunityPortals.id=CommunityBirthday.portalId WHERE CommunityPortals.name = ? ORDER BY "
        "CommunityBirthday.downloadTime DESC LIMIT ?"));
    query.addBindValue(portalName);
    query.addBindValue(count);
    // The failure is only logged; the empty result still passes on as an empty list.
    if (!query.exec()) {
        LOG_DEBUG() << "Database::getLastJubileeEventsForPortal Last error:"
                    << query.lastError().text();
    }
    return makeEventsFromQuery<JubileeEvent>(query);
}

QSharedPtrList<MediaEvent> Database::getLastMediaEventsForPortal(const QString &portalName,
                                                                 int count)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return {};
    CachedQuery query = prepared(QStringLiteral(
        "SELECT CommunityPortals.name as portal_name,CommunityMedia.downloadTime,"
        "CommunityMedia.time, CommunityMedia.sender, CommunityMedia.linkForBrowser, "
        "CommunityMedia.name,CommunityMedia.description, CommunityMedia.urls, "
        "CommunityMedia.type, CommunityMedia.isPhoto FROM CommunityPortals INNER JOIN "
        "CommunityMedia ON CommunityPortals.id=CommunityMedia.portalId WHERE "
        "CommunityPortals.name = ? ORDER BY CommunityMedia.downloadTime DESC LIMIT ?"));
    query.addBindValue(portalName);
    query.addBindValue(count);
    query.exec();
    return makeEventsFromQuery<MediaEvent>(query);
}

QSharedPtrList<CommunityEvent::Event> Database::getLastEventsForPortal(const QString &portalName,
                                                                       int count)
{
    const QMutexLocker locker(&mutex);
    QSharedPtrList<CommunityEvent::Event> events;
    // Each kind is read up to count separately and the merge is not trimmed: count 5 can give 15
    // events.
    events << asEvents(getLastMediaEventsForPortal(portalName, count));
    events << asEvents(getLastMessageEventsForPortal(portalName, count));
    events << asEvents(getLastJubileeEventsForPortal(portalName, count));
    sortNewestFirst(&events);
    return events;
}

QSharedPointer<CommunityEvent::Event>
Database::getLastEventForPortal(const QString &portalName, NotificationType type)
{
    const QMutexLocker locker(&mutex);
    // Reads up to 999999 events of each kind, then returns the first of the given type in the
    // sorted order, or a null pointer when none matches.
    const QSharedPtrList<CommunityEvent::Event> events =
        getLastEventsForPortal(portalName, 999999);
    for (const QSharedPointer<CommunityEvent::Event> &event : events) {
        if (event->getNotificationType() == type)
            return event;
    }
    return {};
}

QSharedPtrList<CommunityEvent::Event> Database::getLastEvents(int count)
{
    const QMutexLocker locker(&mutex);
    QSharedPtrList<CommunityEvent::Event> events;
    // Each portal adds up to count events per kind, so P portals give up to 3 × count × P events.
    // The nested calls lock the recursive mutex again on the same thread.
    const QStringList portals = listCommunityPortals();
    for (const QString &portal : portals)
        events << getLastEventsForPortal(portal, count);
    sortNewestFirst(&events);
    return events;
}

namespace {

// The newest events of one kind, portal after portal.
template <class T>
QSharedPtrList<T> fromEveryPortal(Database &database, int count,
                                  QSharedPtrList<T> (Database::*read)(const QString &, int))
{
    // The portals' lists are concatenated in the order listCommunityPortals gives, without
    // sorting.
    QSharedPtrList<T> events;
    const QStringList portals = database.listCommunityPortals();
    for (const QString &portal : portals)
        events << (database.*read)(portal, count);
    return events;
}

} // namespace

QSharedPtrList<JubileeEvent> Database::getLastJubileeEvents(int count)
{
    const QMutexLocker locker(&mutex);
    return fromEveryPortal(*this, count, &Database::getLastJubileeEventsForPortal);
}

QSharedPtrList<MediaEvent> Database::getLastMediaEvents(int count)
{
    const QMutexLocker locker(&mutex);
    return fromEveryPortal(*this, count, &Database::getLastMediaEventsForPortal);
}

QSharedPtrList<MessageEvent> Database::getLastMessageEvents(int count)
{
    const QMutexLocker locker(&mutex);
    return fromEveryPortal(*this, count, &Database::getLastMessageEventsForPortal);
}

void Database::deleteOldEvents(const QString &portalName, NotificationType type)
{
    const QMutexLocker locker(&mutex);
    // For an unknown portal the id is -1, and the statement then matches the rows that addEvent
    // stored with portal id -1.
    const int portalId = getPortalId(portalName);
    for (const char *table : {"CommunityMessages", "CommunityMedia", "CommunityBirthday"}) {
        // Example: with kept at 10 and 14 rows for this portal and type, the subquery names the 10
        // latest by downloadTime and the other 4 are deleted. The text differs for each portal,
        // type and count, so each combination becomes its own cache entry.
        const int kept = CommunityEvent::Event::getNumberOfEventsToDisplay();
        // Only numbers of our own go into the text: the id read above, the type and the count.
        const QString statement =
            QStringLiteral("DELETE FROM %1 WHERE portalId = %2 AND type = %3 AND id NOT IN "
                           "(SELECT id FROM %1  WHERE portalId = %2 AND type = %3  ORDER BY "
                           "downloadTime DESC LIMIT %4)")
                .arg(QLatin1String(table))
                .arg(portalId)
                .arg(int(type))
                .arg(kept);
        CachedQuery query = prepared(statement);
        // The result is not checked, so a failed delete leaves its rows and the next table is
        // still tried.
        execute(query);
    }
}

void Database::deleteOldEvents(const QString &portalName)
{
    const QMutexLocker locker(&mutex);
    // Each type is trimmed on its own in all three tables, so the number kept applies per type and
    // table.
    for (const NotificationType type : CommunityEvent::Event::getAllNotificationTypes())
        deleteOldEvents(portalName, type);
}
