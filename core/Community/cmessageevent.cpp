/*
 * Ties a message event to the profile database and the community tree, and keeps its receiver,
 * topic and attachment, while its content lives in the base's description. Matching another event
 * walks a chain of checks in which each refusal logs a numbered marker, so the debug log shows
 * which step decided.
 */
#include "cmessageevent.h"

#include <logline.h>

#include "database.h"
#include "TreeView/communityitem.h"

namespace CommunityEvent {

MessageEvent::MessageEvent(QString source, NotificationType type)
    : Event(std::move(source), type)
{
}

void MessageEvent::addToDatabase()
{
    Database::getInstance()->addEvent(*this);
}

CommunityItem *MessageEvent::makeCommunityItem(const QString &group)
{
    return new CommunityItem(*this, group);
}

bool MessageEvent::operator>=(const Event &other) const
{
    if (getNotificationType() != other.getNotificationType())
        return false;
    LOG_DEBUG() << getEventTime() << other.getEventTime();
    // When isOtherEarlier holds, the match is settled before any field is compared.
    if (isOtherEarlier(other)) {
        LOG_DEBUG() << "<=1";
        return true;
    }
    if (getSender() != other.getSender()) {
        LOG_DEBUG() << "<=2";
        return false;
    }
    // The other side is read through getDescription because a message stores its content there,
    // which lets this check run before the cast below.
    if (getContent() != other.getDescription()) {
        LOG_DEBUG() << "<=3";
        return false;
    }
    const auto *message = dynamic_cast<const MessageEvent *>(&other);
    if (!message) {
        LOG_WARNING() << "!!! notification type" << getNotificationType()
                      << "shared by a message and another kind of event";
        return false;
    }
    if (getTopic() != message->getTopic()) {
        LOG_DEBUG() << "<=4";
        return false;
    }
    // Example: the same sender, content and topic with receivers "a" and "b" stops here with
    // marker 5.
    if (getReceiver() != message->getReceiver()) {
        LOG_DEBUG() << "<=5";
        return false;
    }
    if (getAttachment() != message->getAttachment()) {
        LOG_DEBUG() << "<=6";
        return false;
    }
    LOG_DEBUG() << "<=7";
    return true;
}

void MessageEvent::setReceiver(QString receiver)
{
    this->receiver = std::move(receiver);
}

QString MessageEvent::getReceiver() const
{
    return receiver;
}

void MessageEvent::setTopic(QString topic)
{
    this->topic = std::move(topic);
}

QString MessageEvent::getTopic() const
{
    return topic;
}

void MessageEvent::setAttachment(QString attachment)
{
    this->attachment = std::move(attachment);
}

QString MessageEvent::getAttachment() const
{
    return attachment;
}

// Content and description are one field, so setting either one changes both.
void MessageEvent::setContent(QString content)
{
    setDescription(std::move(content));
}

QString MessageEvent::getContent() const
{
    return getDescription();
}

} // namespace CommunityEvent
