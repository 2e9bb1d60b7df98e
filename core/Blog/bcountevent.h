#ifndef HOLLET_BLOGEVENT_COUNTEVENT_H
#define HOLLET_BLOGEVENT_COUNTEVENT_H

// A count that a check reports; what it counts is the plugin's to say.

#include "plugincountevent.h"
#include "Blog/bevent.h"

namespace BlogEvent {

class CountEvent : public PluginCountEvent<Event>
{
public:
    using PluginCountEvent::PluginCountEvent;
};

} // namespace BlogEvent

Q_DECLARE_METATYPE(BlogEvent::CountEvent)

#endif
