/*
 * Ties a media event to the profile database and the community tree, and holds its name, URLs and
 * display-photo flag. Matching another event checks the notification type, then isOtherEarlier,
 * then sender and description, and finally the media name.
 */
#include "cmediaevent.h"

#include <logline.h>

#include "database.h"
#include "TreeView/communityitem.h"

namespace CommunityEvent {

MediaEvent::MediaEvent(QString source, NotificationType type) : Event(std::move(source), type)
{
}

void MediaEvent::addToDatabase()
{
    Database::getInstance()->addEvent(*this);
}

CommunityItem *MediaEvent::makeCommunityItem(const QString &group)
{
    return new CommunityItem(*this, group);
}

bool MediaEvent::operator>=(const Event &other) const
{
    if (getNotificationType() != other.getNotificationType())
        return false;
    LOG_DEBUG() << getEventTime() << other.getEventTime();
    if (isOtherEarlier(other))
        return true;
    if (getSender() != other.getSender() || getDescription() != other.getDescription())
        return false;
    // A different class under the same notification type is logged and never matches.
    const auto *media = dynamic_cast<const MediaEvent *>(&other);
    if (!media) {
        LOG_WARNING() << "!!! notification type" << getNotificationType()
                      << "shared by a media and another kind of event";
        return false;
    }
    // URLs and the display-photo flag play no part, so two events with the same name but different
    // URLs match.
    return getName() == media->getName();
}

void MediaEvent::setName(QString name)
{
    this->name = std::move(name);
}

QString MediaEvent::getName() const
{
    return name;
}

void MediaEvent::setUrls(QList<QUrl> urls)
{
    this->urls = std::move(urls);
}

QList<QUrl> MediaEvent::getUrls() const
{
    return urls;
}

void MediaEvent::setDisplayPhoto(bool displayPhoto)
{
    this->displayPhoto = displayPhoto;
}

bool MediaEvent::getDisplayPhoto() const
{
    return displayPhoto;
}

} // namespace CommunityEvent
