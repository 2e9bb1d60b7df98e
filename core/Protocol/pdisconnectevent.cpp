/*
 * Turns each disconnect cause into a translatable message for the user through QObject::tr.
 */
#include "pdisconnectevent.h"

#include <logline.h>

#include <QObject>

namespace ProtocolEvent {

// Each enumerator returns at once, and the switch has no default case. A value outside the enum,
// such as DisconnectCause(42) cast from a plugin's int, leaves the switch, is logged with this
// file and line, and gets the generic text below.
QString DisconnectEvent::getCauseForUser() const
{
    switch (cause) {
    case DisconnectNetworkError:
        return QObject::tr("Błąd połączenia sieciowego.");
    case DisconnectInvalidUsername:
        return QObject::tr("Zła nazwa użytkownika.");
    case DisconnectAuthenticationFailed:
        return QObject::tr("Bład autoryzacji.");
    case DisconnectAuthenticationImpossible:
        return QObject::tr("Autoryzacja niemożliwa.");
    case DisconnectNoSslSupport:
        return QObject::tr("Brak obsługi SSL.");
    case DisconnectEncryptionError:
        return QObject::tr("Błąd szyfrowania.");
    case DisconnectNameInUse:
        return QObject::tr("Nazwa uzytkownika jest już zajęta.");
    case DisconnectInvalidSettings:
        return QObject::tr("Złe ustawienia.");
    case DisconnectCertNotProvided:
        return QObject::tr("Nie dostarczono certyfikatu.");
    case DisconnectCertUntrusted:
        return QObject::tr("Niezaufany certyfikat.");
    case DisconnectCertExpired:
        return QObject::tr("Przeterminowany certyfikat.");
    case DisconnectCertNotActivated:
        return QObject::tr("Nieaktywny certyfikat.");
    case DisconnectCertHostnameMismatch:
        return QObject::tr("Zła nazwa hosta na certyfikacie.");
    case DisconnectCertFingerprintMismatch:
        return QObject::tr("Zły odcisk palca na certyfikacie.");
    case DisconnectCertSelfSigned:
        return QObject::tr("Samopodpisany certyfikat.");
    case DisconnectCertOtherError:
        return QObject::tr("Nienany bład certyfikatu.");
    case DisconnectOtherError:
        return QObject::tr("Nieznany błąd.");
    }
    // This line carries no thread, unlike the other log lines.
    qWarning().noquote().nospace()
        << Log::prefix(Log::sourceName(__FILE__), __LINE__)
        << "Nieznana wartość ProtocolEvent::DisconnectEvent::DisconnectCause";
    // Reached only for a cause outside the enumerators, so callers get a message even then.
    return QObject::tr("Nieznany błąd");
}

} // namespace ProtocolEvent
