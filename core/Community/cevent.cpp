/*
 * Holds the fields every community event shares and the rules built on them. operator>= decides
 * whether a known event makes a retrieved one redundant, and compareByDonwloadTime orders events
 * by download time for sorting. The display limits are read from the profile's settings, with 14
 * as the fallback.
 */
#include "cevent.h"

#include "settings.h"

#include <logline.h>

#include <limits>

namespace CommunityEvent {

namespace {

const int defaultLimit = 14;

int readLimit(const QString &key)
{
    Settings *settings = Settings::getInstance();
    // Without settings, or without the key, the limit falls back to 14.
    if (!settings) {
        LOG_WARNING() << "!!! no profile settings, using the default for" << key;
        return defaultLimit;
    }
    if (!settings->contains(key, QDomElement()))
        return defaultLimit;
    return (*settings)[key]->toInt();
}

// Null or invalid download times count as the oldest.
qint64 downloadKey(const Event &event)
{
    const QDateTime time = event.getDownloadTime();
    // The lowest qint64 puts every such event below every valid time and equal to each other.
    return time.isValid() ? time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

} // namespace

Event::Event() = default;

Event::Event(QString source, NotificationType type)
    : source(std::move(source)), notificationType(type)
{
}

Event::~Event() = default;

QString Event::getSource() const
{
    return source;
}

void Event::setSender(QString sender)
{
    this->sender = std::move(sender);
}

QString Event::getSender() const
{
    return sender;
}

void Event::setEventTime(QDateTime time)
{
    eventTime = std::move(time);
}

QDateTime Event::getEventTime() const
{
    return eventTime;
}

void Event::setNotificationType(NotificationType type)
{
    notificationType = type;
}

Event::NotificationType Event::getNotificationType() const
{
    return notificationType;
}

void Event::setDescription(QString description)
{
    this->description = std::move(description);
}

QString Event::getDescription() const
{
    return description;
}

void Event::setDownloadTime(QDateTime time)
{
    downloadTime = std::move(time);
}

QDateTime Event::getDownloadTime() const
{
    return downloadTime;
}

void Event::setLinkForBrowser(QUrl link)
{
    linkForBrowser = std::move(link);
}

QUrl Event::getLinkForBrowser() const
{
    return linkForBrowser;
}

void Event::setPhotoForMessage(QUrl photo)
{
    photoForMessage = std::move(photo);
}

QUrl Event::getPhotoForMessage() const
{
    return photoForMessage;
}

bool Event::operator>=(const Event &other) const
{
    // Events of different types never make each other redundant.
    if (getNotificationType() != other.getNotificationType())
        return false;
    LOG_DEBUG() << getEventTime() << other.getEventTime();
    // Example: a known event at 12:00 and a retrieved one at 11:00 of the same type count as
    // redundant whatever their senders or texts; only when the retrieved one is not earlier, or a
    // time is invalid, must sender and description match.
    if (isOtherEarlier(other))
        return true;
    if (getSender() != other.getSender())
        return false;
    return getDescription() == other.getDescription();
}

bool Event::isOtherEarlier(const Event &other) const
{
    const QDateTime mine = getEventTime();
    const QDateTime theirs = other.getEventTime();
    return mine.isValid() && theirs.isValid() && theirs < mine;
}

const QList<Event::NotificationType> &Event::getAllNotificationTypes()
{
    // Built once, on the first call, and kept for the rest of the program.
    static const QList<NotificationType> allTypes = [] {
        QList<NotificationType> types;
        for (int type = FirstNotificationType; type <= LastNotificationType; ++type)
            types.append(NotificationType(type));
        return types;
    }();
    return allTypes;
}

int Event::getNumberOfEventsToDisplay()
{
    return readLimit(QStringLiteral("userconfig.community.numberOfEventsToDisplay"));
}

int Event::getMaxAgeDaysOfEventsToDisplay()
{
    return readLimit(QStringLiteral("userconfig.community.daysOfEventsToDisplay"));
}

bool Event::compareByOperator(const QSharedPointer<Event> &a, const QSharedPointer<Event> &b)
{
    return *a >= *b;
}

bool Event::compareByDonwloadTime(const QSharedPointer<Event> &a, const QSharedPointer<Event> &b)
{
    // Greater-than on the keys, so a sort puts the newest download first; equal keys, including
    // two missing times, compare false both ways.
    return downloadKey(*a) > downloadKey(*b);
}

} // namespace CommunityEvent
