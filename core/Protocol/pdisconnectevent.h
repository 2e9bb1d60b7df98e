/*
 * Reports that an account was disconnected. It keeps the source and time from Event plus one
 * cause, and getCauseForUser turns that cause into the text shown to the user.
 */
#ifndef HOLLET_PROTOCOLEVENT_DISCONNECTEVENT_H
#define HOLLET_PROTOCOLEVENT_DISCONNECTEVENT_H

// An account was disconnected, with the cause and its text for the user.

#include <QString>

#include "Protocol/pevent.h"

namespace ProtocolEvent {

class DisconnectEvent : public Event
{
public:
    // Values count up from 0 in declaration order, so DisconnectCertExpired is 10; inserting an
    // entry shifts every value after it.
    enum DisconnectCause : int {
        DisconnectNetworkError = 0,
        DisconnectInvalidUsername,
        DisconnectAuthenticationFailed,
        DisconnectAuthenticationImpossible,
        DisconnectNoSslSupport,
        DisconnectEncryptionError,
        DisconnectNameInUse,
        DisconnectInvalidSettings,
        DisconnectCertNotProvided,
        DisconnectCertUntrusted,
        DisconnectCertExpired,
        DisconnectCertNotActivated,
        DisconnectCertHostnameMismatch,
        DisconnectCertFingerprintMismatch,
        DisconnectCertSelfSigned,
        DisconnectCertOtherError,
        DisconnectOtherError
    };

    DisconnectEvent() = default;
    DisconnectEvent(SourcePointer source, QDateTime time, DisconnectCause cause)
        : Event(std::move(source), std::move(time)), cause(cause)
    {
    }

    DisconnectCause getCause() const { return cause; }
    QString getCauseForUser() const;

private:
    // A default-constructed event, as the metatype needs, reports the generic unknown error.
    DisconnectCause cause = DisconnectOtherError;
};

} // namespace ProtocolEvent

Q_DECLARE_METATYPE(ProtocolEvent::DisconnectEvent)

#endif
