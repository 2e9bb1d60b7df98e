#ifndef HOLLET_FEEDEVENT_FEEDEVENT_H
#define HOLLET_FEEDEVENT_FEEDEVENT_H

// One entry of an RSS or Atom feed. The date text is kept as the feed gave it.

#include <QString>

#include "Feed/fevent.h"

namespace FeedEvent {

class FeedEvent : public Event
{
public:
    FeedEvent() = default;
    FeedEvent(SourcePointer source, QDateTime time, QString dateStr, QString subject,
              QString link, QString body)
        : Event(std::move(source), time),
          subject(std::move(subject)),
          link(std::move(link)),
          body(std::move(body)),
          date(time),
          dateStr(std::move(dateStr))
    {
    }

    QString getSubject() const { return subject; }
    QString getLink() const { return link; }
    QString getBody() const { return body; }
    QDateTime getDate() const { return date; }
    QString getDateStr() const { return dateStr; }

private:
    QString subject;
    QString link;
    QString body;
    QDateTime date;
    QString dateStr;
};

} // namespace FeedEvent

Q_DECLARE_METATYPE(FeedEvent::FeedEvent)

#endif
