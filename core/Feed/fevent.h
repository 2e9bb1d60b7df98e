#ifndef HOLLET_FEEDEVENT_EVENT_H
#define HOLLET_FEEDEVENT_EVENT_H

// The root of the events that a feed account reports.

#include <QMetaType>

#include "pluginevent.h"

class FeedPlugin;

namespace FeedEvent {

class Event : public PluginEvent<FeedPlugin>
{
public:
    using PluginEvent::PluginEvent;
};

} // namespace FeedEvent

Q_DECLARE_METATYPE(FeedEvent::Event)

#endif
