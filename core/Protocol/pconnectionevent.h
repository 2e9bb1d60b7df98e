#ifndef HOLLET_PROTOCOLEVENT_CONNECTIONEVENT_H
#define HOLLET_PROTOCOLEVENT_CONNECTIONEVENT_H

// A change of an account's connection. Values not named here are the plugin's own.

#include "Protocol/pevent.h"

namespace ProtocolEvent {

class ConnectionEvent : public Event
{
public:
    enum ConnectionEventType : int {
        ConnectionTypeAccount = 0 // the account's own connection
    };
    enum ConnectionEventCause : int {
        ConnectionCauseConnected = 2,
        ConnectionCauseDisconnected = 3
    };

    ConnectionEvent() = default;
    ConnectionEvent(SourcePointer source, QDateTime time, ConnectionEventType type,
                    ConnectionEventCause cause)
        : Event(std::move(source), std::move(time)), connectionType(type), cause(cause)
    {
    }

    ConnectionEventType getType() const { return connectionType; }
    ConnectionEventCause getCause() const { return cause; }

private:
    ConnectionEventType connectionType = ConnectionTypeAccount;
    ConnectionEventCause cause = ConnectionEventCause(0);
};

} // namespace ProtocolEvent

Q_DECLARE_METATYPE(ProtocolEvent::ConnectionEvent)

#endif
