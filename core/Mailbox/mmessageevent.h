/*
 * Declares the mail-notice event. It carries the event's time from the base class, and a separate
 * time at which the mailbox check fetched the mail. The fetch time is the only field that can
 * change after construction.
 */
#ifndef HOLLET_MAILBOXEVENT_MESSAGEEVENT_H
#define HOLLET_MAILBOXEVENT_MESSAGEEVENT_H

// A mail notice: sender, subject and when the mailbox check fetched it.

#include <QString>

#include "Mailbox/mevent.h"

namespace MailboxEvent {

class MessageEvent : public Event
{
public:
    // Leaves the texts empty and both times null.
    MessageEvent() = default;
    MessageEvent(SourcePointer source, QDateTime time, QString from, QString subject,
                 QDateTime downloadTime)
        : Event(std::move(source), std::move(time)),
          from(std::move(from)),
          subject(std::move(subject)),
          downloadTime(std::move(downloadTime))
    {
    }

    QString getFrom() const { return from; }
    QString getSubject() const { return subject; }
    QDateTime getDownloadTime() const { return downloadTime; }
    // Replaces only the fetch time. The event time stays as it was.
    void setDowlnoadTime(QDateTime time) { downloadTime = std::move(time); }

private:
    QString from;
    QString subject;
    QDateTime downloadTime;
};

} // namespace MailboxEvent

Q_DECLARE_METATYPE(MailboxEvent::MessageEvent)

#endif
