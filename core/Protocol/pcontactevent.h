/*
 * Wraps a contact or group from the protocol in a shared pointer, so the event and every receiver
 * share one Contact; the sender comes from the ProtocolEvent base.
 */
#ifndef HOLLET_PROTOCOLEVENT_CONTACTEVENT_H
#define HOLLET_PROTOCOLEVENT_CONTACTEVENT_H

// A contact or group delivered by the protocol.

#include "Protocol/pprotocolevent.h"

class Contact;

namespace ProtocolEvent {

class ContactEvent : public ProtocolEvent
{
public:
    ContactEvent() = default;
    ContactEvent(SourcePointer source, QDateTime time, QSharedPointer<ImContactItem> sender,
                 QSharedPointer<Contact> contact)
        : ProtocolEvent(std::move(source), std::move(time), std::move(sender)),
          contact(std::move(contact))
    {
    }

    QSharedPointer<Contact> getContact() const { return contact; }

private:
    QSharedPointer<Contact> contact;
};

} // namespace ProtocolEvent

Q_DECLARE_METATYPE(ProtocolEvent::ContactEvent)

#endif
