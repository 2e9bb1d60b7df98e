#ifndef HOLLET_BLOGEVENT_EVENT_H
#define HOLLET_BLOGEVENT_EVENT_H

// The root of the events that a blog account reports.

#include <QMetaType>

#include "pluginevent.h"

class BlogPlugin;

namespace BlogEvent {

class Event : public PluginEvent<BlogPlugin>
{
public:
    using PluginEvent::PluginEvent;
};

} // namespace BlogEvent

Q_DECLARE_METATYPE(BlogEvent::Event)

#endif
