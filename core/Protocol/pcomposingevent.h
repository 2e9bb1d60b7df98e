/*
 * Reports that a contact started or stopped typing. The ProtocolEvent base carries the source,
 * time and sender, and typing says which of the two, false by default. The metatype declaration
 * lets a QVariant carry the event.
 */
#ifndef HOLLET_PROTOCOLEVENT_COMPOSINGEVENT_H
#define HOLLET_PROTOCOLEVENT_COMPOSINGEVENT_H

// A contact started or stopped typing.

#include "Protocol/pprotocolevent.h"

namespace ProtocolEvent {

class ComposingEvent : public ProtocolEvent
{
public:
    ComposingEvent() = default;
    ComposingEvent(SourcePointer source, QDateTime time, QSharedPointer<ImContactItem> sender,
                   bool typing)
        : ProtocolEvent(std::move(source), std::move(time), std::move(sender)), typing(typing)
    {
    }

    bool isTyping() const { return typing; }

private:
    bool typing = false;
};

} // namespace ProtocolEvent

Q_DECLARE_METATYPE(ProtocolEvent::ComposingEvent)

#endif
