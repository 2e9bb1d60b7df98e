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
    // The tag of the Exception that refuses a name.
    enum { invalidNameCode = 4 };

    // PBKDF2-HMAC-SHA256 over the UTF-8 password with the application's salt; 32 bytes,
    // the same for the same password.
    static QByteArray createPasswordHash(const QString &password);
    // Whether a profile or plugin name can become one component of a path: not empty,
    // not "." or "..", and free of "/", "\" and NUL. Names become paths only after it.
    static bool isValidName(const QString &name);
    // Throws Exception* tagged invalidNameCode for a name that isValidName refuses.
    static void checkName(const QString &name);
    // The directory of a profile below the profiles directory, without a trailing separator.
    // Throws as checkName does.
    static QString profilePath(const QString &profile);
};

#endif
