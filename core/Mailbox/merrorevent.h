#ifndef HOLLET_MAILBOXEVENT_ERROREVENT_H
#define HOLLET_MAILBOXEVENT_ERROREVENT_H

// An error of a mailbox check, with the text the user is shown.

#include "pluginerrorevent.h"
#include "Mailbox/mevent.h"

namespace MailboxEvent {

class ErrorEvent : public PluginErrorEvent<Event>
{
public:
    using PluginErrorEvent::PluginErrorEvent;
};

} // namespace MailboxEvent

Q_DECLARE_METATYPE(MailboxEvent::ErrorEvent)

#endif
