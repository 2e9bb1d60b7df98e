/*
 * Carries a contact's request for authorisation. The ProtocolEvent base holds the source, time and
 * sender, and this class adds the id of the account asked and the request's text. The default
 * constructor leaves both strings empty, which lets the metatype declaration put the event into a
 * QVariant.
 */
#ifndef HOLLET_PROTOCOLEVENT_AUTHORIZATIONEVENT_H
#define HOLLET_PROTOCOLEVENT_AUTHORIZATIONEVENT_H

// A contact asks the account for authorisation.

#include <QString>

#include "Protocol/pprotocolevent.h"

namespace ProtocolEvent {

class AuthorizationEvent : public ProtocolEvent
{
public:
    AuthorizationEvent() = default;
    AuthorizationEvent(SourcePointer source, QDateTime time, QSharedPointer<ImContactItem> sender,
                       QString accountId, QString content)
        : ProtocolEvent(std::move(source), std::move(time), std::move(sender)),
          accountId(std::move(accountId)),
          content(std::move(content))
    {
    }

    QString getAccountId() const { return accountId; }
    QString getContent() const { return content; }

private:
    QString accountId;
    QString content;
};

} // namespace ProtocolEvent

Q_DECLARE_METATYPE(ProtocolEvent::AuthorizationEvent)

#endif
