#ifndef HOLLET_SETTINGSHELPER_H
#define HOLLET_SETTINGSHELPER_H

// Static operations on profiles' secure settings: keys, password rules, the local key
// check, profile files and the account server's settings requests.

#include <QByteArray>
#include <QString>
#include <QUrl>

class HttpConnection;

// Results of the account server's synchronous requests.
enum SettingsServerResult {
    ServerResultOk = 0,
    ServerResultBadAuthorization = 1,
    ServerResultBadStatus = 2,
    ServerResultOtherError = 3,
    ServerResultNoSettings = 4,
    ServerResultBadKey = 5,
    ServerResultSslLevel2 = 7,
    ServerResultSslLevel1 = 8,
};

class SettingsHelper
{
public:
    SettingsHelper() = delete;

    // A null text when the password obeys the rules, else the message of the first broken rule.
    static QString validatePassword(const QString &password);
    // plainKey gets size random bytes, encryptedKey their form under encryptionKey.
    // Throws Exception* when the cipher fails.
    static void generateKey(QByteArray &encryptedKey, QByteArray &plainKey,
                            const QByteArray &encryptionKey, int size);
    // Interleaves two hex texts of the same even length byte by byte; null for other input.
    static QString mergeKeys(const QString &first, const QString &second);

    // 0 and the profile's settings key in keyHex when the password opens the profile's
    // settings file; 6 for a file of the old format; 1 (or an exception's code) otherwise.
    static int getLocalSettingsKey(const QString &profile, const QString &password,
                                   QString &keyHex);
    static bool removeProfile(const QString &profile);
    static bool overwriteProfile(const QString &profile, const QByteArray &data);

    // The account server: scheme, host and port. The product's server unless set.
    static QUrl accountServer();
    static void setAccountServer(const QUrl &server);

    static int checkSettingsOnServer(const QString &user, const QString &password, bool flag);
    static int getRemoteSettingsKey(const QString &user, const QString &password, QString &keyHex,
                                    bool flag);
    // Queues the upload of the open profile's settings on connection and returns the
    // request's id, or -1 when the upload cannot be formed.
    static int exportSettingsToServerAsync(HttpConnection &connection, const QString &user,
                                           const QString &password, bool flag);
};

#endif
