#ifndef HOLLET_COMMUNITYEVENT_MEDIAEVENT_H
#define HOLLET_COMMUNITYEVENT_MEDIAEVENT_H

// Media, such as photos, published on a community portal. With the display-photo flag the
// URLs are pictures; without it the first URL is a page address.

#include <QList>
#include <QMetaType>
#include <QUrl>

#include "Community/cevent.h"

namespace CommunityEvent {

class MediaEvent : public Event
{
public:
    MediaEvent() = default;
    MediaEvent(QString source, NotificationType type);

    // Stores the event through the profile database, which must exist.
    void addToDatabase() override;
    CommunityItem *makeCommunityItem(const QString &group) override;
    bool operator>=(const Event &other) const override;

    virtual void setName(QString name);
    virtual QString getName() const;
    virtual void setUrls(QList<QUrl> urls);
    virtual QList<QUrl> getUrls() const;
    virtual void setDisplayPhoto(bool displayPhoto);
    virtual bool getDisplayPhoto() const;

private:
    QString name;
    QList<QUrl> urls;
    bool displayPhoto = false;
};

} // namespace CommunityEvent

Q_DECLARE_METATYPE(CommunityEvent::MediaEvent)

#endif
