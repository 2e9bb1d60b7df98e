/*
 * Ties an anniversary event to the profile database and the community tree, and decides whether it
 * matches another event: first by notification type, then by isOtherEarlier, then by sender and
 * description, and last by date.
 */
#include "cjubileeevent.h"

#include <logline.h>

#include "database.h"
#include "TreeView/communityitem.h"

namespace CommunityEvent {

JubileeEvent::JubileeEvent(QString source, NotificationType type)
    : Event(std::move(source), type)
{
}

void JubileeEvent::addToDatabase()
{
    Database::getInstance()->addEvent(*this);
}

CommunityItem *JubileeEvent::makeCommunityItem(const QString &group)
{
    return new CommunityItem(*this, group);
}

bool JubileeEvent::operator>=(const Event &other) const
{
    if (getNotificationType() != other.getNotificationType())
        return false;
    LOG_DEBUG() << getEventTime() << other.getEventTime();
    if (isOtherEarlier(other))
        return true;
    if (getSender() != other.getSender() || getDescription() != other.getDescription())
        return false;
    // A different class under the same notification type is logged and never counts as a match.
    const auto *jubilee = dynamic_cast<const JubileeEvent *>(&other);
    if (!jubilee) {
        LOG_WARNING() << "!!! notification type" << getNotificationType()
                      << "shared by a birthday and another kind of event";
        return false;
    }
    const QDate mine = getDate();
    const QDate theirs = jubilee->getDate();
    // Example: 3 May against 3 May gives true and 3 May against 4 May gives false, while 3 May
    // against an invalid date gives true, as does a pair of invalid dates.
    if (mine.isValid() && theirs.isValid())
        return mine == theirs;
    return true;
}

void JubileeEvent::setDate(QDate date)
{
    this->date = date;
}

QDate JubileeEvent::getDate() const
{
    return date;
}

} // namespace CommunityEvent
