#ifndef HOLLET_MAILBOXEVENT_COUNTEVENT_H
#define HOLLET_MAILBOXEVENT_COUNTEVENT_H

// A count that a check reports; what it counts is the plugin's to say.

#include "plugincountevent.h"
#include "Mailbox/mevent.h"

namespace MailboxEvent {

class CountEvent : public PluginCountEvent<Event>
{
public:
    using PluginCountEvent::PluginCountEvent;
};

} // namespace MailboxEvent

Q_DECLARE_METATYPE(MailboxEvent::CountEvent)

#endif
