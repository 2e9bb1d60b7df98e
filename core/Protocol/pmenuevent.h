/*
 * Carries the contact items for which an account's context-menu entry was chosen. It derives from
 * Event directly, so it has no single sender, only the list.
 */
#ifndef HOLLET_PROTOCOLEVENT_MENUEVENT_H
#define HOLLET_PROTOCOLEVENT_MENUEVENT_H

// A context-menu entry of an account was chosen for these contact items.

#include <QList>
#include <QSharedPointer>

#include "Protocol/pevent.h"

class ProtocolContactItem;

namespace ProtocolEvent {

class MenuEvent : public Event
{
public:
    MenuEvent() = default;
    MenuEvent(SourcePointer source, QDateTime time,
              QList<QSharedPointer<ProtocolContactItem>> contacts)
        : Event(std::move(source), std::move(time)), contacts(std::move(contacts))
    {
    }

    // This non-const overload hands out the list itself, so a receiver can change the contacts the
    // event carries.
    QList<QSharedPointer<ProtocolContactItem>> &getContacts() { return contacts; }
    const QList<QSharedPointer<ProtocolContactItem>> &getContacts() const { return contacts; }

private:
    QList<QSharedPointer<ProtocolContactItem>> contacts;
};

} // namespace ProtocolEvent

Q_DECLARE_METATYPE(ProtocolEvent::MenuEvent)

#endif
