/*
 * Carries a conference change: besides the sender kept by the ProtocolEvent base, it stores the
 * conference name and a type word whose values are the plugin's own.
 */
#ifndef HOLLET_PROTOCOLEVENT_CONFERENCEEVENT_H
#define HOLLET_PROTOCOLEVENT_CONFERENCEEVENT_H

// A change of a conference; the kinds of change are the protocol plugin's own values.

#include <QString>

#include "Protocol/pprotocolevent.h"

namespace ProtocolEvent {

class ConferenceEvent : public ProtocolEvent
{
public:
    // The enum has no enumerators, so any int a plugin sends is held by a cast, for example
    // ConferenceEventType(4), and returned unchanged by getType.
    enum ConferenceEventType : int {};

    ConferenceEvent() = default;
    ConferenceEvent(SourcePointer source, QDateTime time, QSharedPointer<ImContactItem> sender,
                    QString name, ConferenceEventType type)
        : ProtocolEvent(std::move(source), std::move(time), std::move(sender)),
          name(std::move(name)),
          conferenceType(type)
    {
    }

    QString getName() const { return name; }
    ConferenceEventType getType() const { return conferenceType; }

private:
    QString name;
    ConferenceEventType conferenceType = ConferenceEventType(0);
};

} // namespace ProtocolEvent

Q_DECLARE_METATYPE(ProtocolEvent::ConferenceEvent)

#endif
