#ifndef HOLLET_MAILBOXEVENT_EVENT_H
#define HOLLET_MAILBOXEVENT_EVENT_H

// The root of the events that a mailbox account reports.

#include <QMetaType>

#include "pluginevent.h"

class MailboxPlugin;

namespace MailboxEvent {

class Event : public PluginEvent<MailboxPlugin>
{
public:
    using PluginEvent::PluginEvent;
};

} // namespace MailboxEvent

Q_DECLARE_METATYPE(MailboxEvent::Event)

#endif
