#ifndef HOLLET_PROTOCOLEVENT_EVENT_H
#define HOLLET_PROTOCOLEVENT_EVENT_H

// The root of the events that an instant-messaging account reports.

#include <QMetaType>

#include "pluginevent.h"

class ProtocolPlugin;

namespace ProtocolEvent {

class Event : public PluginEvent<ProtocolPlugin>
{
public:
    using PluginEvent::PluginEvent;
};

} // namespace ProtocolEvent

Q_DECLARE_METATYPE(ProtocolEvent::Event)

#endif
