#ifndef HOLLET_FEEDEVENT_COUNTEVENT_H
#define HOLLET_FEEDEVENT_COUNTEVENT_H

// A count that a check reports; what it counts is the plugin's to say.

#include "plugincountevent.h"
#include "Feed/fevent.h"

namespace FeedEvent {

class CountEvent : public PluginCountEvent<Event>
{
public:
    using PluginCountEvent::PluginCountEvent;
};

} // namespace FeedEvent

Q_DECLARE_METATYPE(FeedEvent::CountEvent)

#endif
