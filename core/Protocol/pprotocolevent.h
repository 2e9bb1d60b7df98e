/*
 * Extends Event with the contact item the event is about, held through a QSharedPointer. The
 * message, state, conference, contact and transfer events build on it, and getSender is null for a
 * default-constructed event.
 */
#ifndef HOLLET_PROTOCOLEVENT_PROTOCOLEVENT_H
#define HOLLET_PROTOCOLEVENT_PROTOCOLEVENT_H

// An instant-messaging event about one contact item.

#include <QSharedPointer>

#include "Protocol/pevent.h"

class ImContactItem;

namespace ProtocolEvent {

class ProtocolEvent : public Event
{
public:
    ProtocolEvent() = default;
    ProtocolEvent(SourcePointer source, QDateTime time, QSharedPointer<ImContactItem> sender)
        : Event(std::move(source), std::move(time)), sender(std::move(sender))
    {
    }

    QSharedPointer<ImContactItem> getSender() const { return sender; }

private:
    QSharedPointer<ImContactItem> sender;
};

} // namespace ProtocolEvent

Q_DECLARE_METATYPE(ProtocolEvent::ProtocolEvent)

#endif
