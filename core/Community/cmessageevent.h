#ifndef HOLLET_COMMUNITYEVENT_MESSAGEEVENT_H
#define HOLLET_COMMUNITYEVENT_MESSAGEEVENT_H

// A message seen on a community portal. Its content is the base's description.

#include <QMetaType>

#include "Community/cevent.h"

namespace CommunityEvent {

class MessageEvent : public Event
{
public:
    MessageEvent() = default;
    MessageEvent(QString source, NotificationType type);

    // Stores the event through the profile database, which must exist.
    void addToDatabase() override;
    CommunityItem *makeCommunityItem(const QString &group) override;
    // Also compares topic, receiver and attachment, and logs which step decided.
    bool operator>=(const Event &other) const override;

    virtual void setReceiver(QString receiver);
    virtual QString getReceiver() const;
    virtual void setTopic(QString topic);
    virtual QString getTopic() const;
    virtual void setAttachment(QString attachment);
    virtual QString getAttachment() const;
    virtual void setContent(QString content);
    virtual QString getContent() const;

private:
    QString receiver;
    QString topic;
    QString attachment;
};

} // namespace CommunityEvent

Q_DECLARE_METATYPE(CommunityEvent::MessageEvent)

#endif
