#ifndef HOLLET_COMMUNITYEVENT_JUBILEEEVENT_H
#define HOLLET_COMMUNITYEVENT_JUBILEEEVENT_H

// An anniversary, such as a birthday, announced on a community portal.

#include <QDate>
#include <QMetaType>

#include "Community/cevent.h"

namespace CommunityEvent {

class JubileeEvent : public Event
{
public:
    JubileeEvent() = default;
    JubileeEvent(QString source, NotificationType type);

    // Stores the event through the profile database, which must exist.
    void addToDatabase() override;
    CommunityItem *makeCommunityItem(const QString &group) override;
    bool operator>=(const Event &other) const override;

    virtual void setDate(QDate date);
    virtual QDate getDate() const;

private:
    QDate date;
};

} // namespace CommunityEvent

Q_DECLARE_METATYPE(CommunityEvent::JubileeEvent)

#endif
