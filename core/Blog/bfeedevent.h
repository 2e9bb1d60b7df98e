/*
 * A blog entry event that carries a subject, a link and a body next to the source and time held by
 * the base event; all of them are set at construction and only read after that.
 */
#ifndef HOLLET_BLOGEVENT_FEEDEVENT_H
#define HOLLET_BLOGEVENT_FEEDEVENT_H

// One entry of a blog.

#include <QString>

#include "Blog/bevent.h"

namespace BlogEvent {

class FeedEvent : public Event
{
public:
    // A default constructor is needed so that Q_DECLARE_METATYPE can wrap the type for QVariant
    // and queued signals.
    FeedEvent() = default;
    FeedEvent(SourcePointer source, QDateTime time, QString subject, QString link, QString body)
        : Event(std::move(source), std::move(time)),
          subject(std::move(subject)),
          link(std::move(link)),
          body(std::move(body))
    {
    }

    QString getSubject() const { return subject; }
    QString getLink() const { return link; }
    QString getBody() const { return body; }

private:
    QString subject;
    QString link;
    QString body;
};

} // namespace BlogEvent

Q_DECLARE_METATYPE(BlogEvent::FeedEvent)

#endif
