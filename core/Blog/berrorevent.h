#ifndef HOLLET_BLOGEVENT_ERROREVENT_H
#define HOLLET_BLOGEVENT_ERROREVENT_H

// An error of a blog check, with the text the user is shown.

#include "pluginerrorevent.h"
#include "Blog/bevent.h"

namespace BlogEvent {

class ErrorEvent : public PluginErrorEvent<Event>
{
public:
    using PluginErrorEvent::PluginErrorEvent;
};

} // namespace BlogEvent

Q_DECLARE_METATYPE(BlogEvent::ErrorEvent)

#endif
