#ifndef HOLLET_COMMUNITYEVENT_EVENT_H
#define HOLLET_COMMUNITYEVENT_EVENT_H

// The base of the notifications that community accounts find on their portals: what
// every kind shares, the test whether an event makes another one redundant, the newest-
// first order and the display limits from the profile's settings.

#include <QDateTime>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QUrl>

class CommunityItem;

namespace CommunityEvent {

class Event
{
public:
    // The plugins give the numbers 0 to 11 their meaning; each number belongs to one
    // event class.
    enum NotificationType : int { FirstNotificationType = 0, LastNotificationType = 11 };

    virtual ~Event();

    // Stores the event in its kind's table of the profile database.
    virtual void addToDatabase() = 0;
    // The event's row for the community list, under the group text; the caller owns it.
    virtual CommunityItem *makeCommunityItem(const QString &group) = 0;

    // The community account's id: portal name, "::" and login.
    virtual QString getSource() const;
    virtual void setSender(QString sender);
    virtual QString getSender() const;
    virtual void setEventTime(QDateTime time);
    virtual QDateTime getEventTime() const;
    virtual void setNotificationType(NotificationType type);
    virtual NotificationType getNotificationType() const;
    virtual void setDescription(QString description);
    virtual QString getDescription() const;
    virtual void setDownloadTime(QDateTime time);
    virtual QDateTime getDownloadTime() const;
    virtual void setLinkForBrowser(QUrl link);
    virtual QUrl getLinkForBrowser() const;
    virtual void setPhotoForMessage(QUrl photo);
    virtual QUrl getPhotoForMessage() const;

    // Whether this event (one already known) makes other (one just retrieved) redundant.
    // Not an ordering: two events may satisfy it both ways.
    virtual bool operator>=(const Event &other) const;

    // The notification types 0 to 11, ascending.
    static const QList<NotificationType> &getAllNotificationTypes();
    // How many events of one type and kind are kept per account.
    static int getNumberOfEventsToDisplay();
    // Up to how many days old events are shown.
    static int getMaxAgeDaysOfEventsToDisplay();

    static bool compareByOperator(const QSharedPointer<Event> &a, const QSharedPointer<Event> &b);
    // Less-than for sorting newest download first; events without a download time go last.
    static bool compareByDonwloadTime(const QSharedPointer<Event> &a,
                                      const QSharedPointer<Event> &b);

protected:
    Event();
    Event(QString source, NotificationType type);
    Event(const Event &other) = default;
    Event &operator=(const Event &other) = default;

    // Whether both event times are valid and other's is strictly earlier than this one's.
    bool isOtherEarlier(const Event &other) const;

private:
    QString source;
    NotificationType notificationType = FirstNotificationType;
    QDateTime eventTime;
    QDateTime downloadTime;
    QString sender;
    QString description;
    QUrl linkForBrowser;
    QUrl photoForMessage;
};

} // namespace CommunityEvent

#endif
