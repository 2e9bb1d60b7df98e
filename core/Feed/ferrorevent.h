#ifndef HOLLET_FEEDEVENT_ERROREVENT_H
#define HOLLET_FEEDEVENT_ERROREVENT_H

// An error of a feed check, with the text the user is shown.

#include "pluginerrorevent.h"
#include "Feed/fevent.h"

namespace FeedEvent {

class ErrorEvent : public PluginErrorEvent<Event>
{
public:
    using PluginErrorEvent::PluginErrorEvent;
};

} // namespace FeedEvent

Q_DECLARE_METATYPE(FeedEvent::ErrorEvent)

#endif
