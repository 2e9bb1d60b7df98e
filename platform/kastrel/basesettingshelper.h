#ifndef KASTREL_BASESETTINGSHELPER_H
#define KASTREL_BASESETTINGSHELPER_H

// Profile locations and the password hash that guards a profile's settings key.

#include <QByteArray>
#include <QString>

class BaseSettingsHelper
{
public:
    BaseSettingsHelper() = delete;

    static const char *const defaultSettingsFile;

    // PBKDF2-HMAC-SHA256 over the UTF-8 password with the application's salt; 32 bytes,
    // the same for the same password.
    static QByteArray createPasswordHash(const QString &password);
    // The directory of a profile below the profiles directory, without a trailing separator.
    static QString profilePath(const QString &profile);
};

#endif
