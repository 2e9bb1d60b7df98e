#ifndef HOLLET_MAILBOXEVENT_INFOEVENT_H
#define HOLLET_MAILBOXEVENT_INFOEVENT_H

// What a mailbox check tells about the mailbox: a count and the web-mail address.

#include <QString>

#include "Mailbox/mevent.h"

namespace MailboxEvent {

class InfoEvent : public Event
{
public:
    InfoEvent() = default;
    InfoEvent(SourcePointer source, QDateTime time, int count, QString webMail)
        : Event(std::move(source), std::move(time)), count(count), webMail(std::move(webMail))
    {
    }

    int getCount() const { return count; }
    QString getWebMail() const { return webMail; }

private:
    int count = 0;
    QString webMail;
};

} // namespace MailboxEvent

Q_DECLARE_METATYPE(MailboxEvent::InfoEvent)

#endif
