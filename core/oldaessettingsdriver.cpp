/*
 * Recovers the settings key for the old format and builds the AES-256 CBC decoding cipher from it.
 * A stored key is unwrapped with the password key, or used as is when there is no password. A
 * missing key is generated and written back in hex together with an enciphered check value. When a
 * stored check value exists, decoding it and comparing the result with verifyText() proves the
 * password. teardown() has nothing to release.
 */
#include "oldaessettingsdriver.h"

#include <QCoreApplication>

#include <basesettings.h>
#include <exception.h>
#include <logline.h>

#include "settingshelper.h"

namespace {

const QString source = QStringLiteral("aessettingsdriver");

Exception *failure(int line, const char *message)
{
    return new Exception(source, line, QObject::tr(message));
}

} // namespace

OldAesSettingsDriver::OldAesSettingsDriver(const QString &password)
    : passwordKey(makePasswordKey(password))
{
}

OldAesSettingsDriver::~OldAesSettingsDriver() = default;

QByteArray OldAesSettingsDriver::makePasswordKey(const QString &password)
{
    if (password.isEmpty())
        return QByteArray();
    QCA::Hash sha1(QStringLiteral("sha1"));
    // left() counts UTF-16 units, not bytes: a four-letter password with two two-byte letters
    // encodes to six bytes, and only the first four of them are hashed.
    const QByteArray first = sha1.process(password.toUtf8().left(password.length())).toByteArray();
    // Cleared so the second digest covers only the first one; the result is two 20-byte SHA-1
    // digests, 40 bytes in all.
    sha1.clear();
    const QByteArray second = sha1.process(first).toByteArray();
    return first + second;
}

void OldAesSettingsDriver::prepare(BaseSettings *settings)
{
    const QString keyAttribute = QStringLiteral("key");
    const QString verifyAttribute = QStringLiteral("verify");
    const QByteArray storedKey = QCA::hexToArray(settings->attribute(keyAttribute).trimmed());
    const QByteArray storedCheck = QCA::hexToArray(settings->attribute(verifyAttribute).trimmed());

    if (!QCA::isSupported("aes256-ecb")) {
        LOG_DEBUG_AT("aessettingsdriver", 178) << QCA::supportedFeatures();
        throw new Exception(source, 179, QStringLiteral("AES encryption not supported"));
    }

    QByteArray settingsKey;
    bool madeKey = false;
    if (storedKey.isEmpty()) {
        SettingsHelper::generateKey(encryptedKey, settingsKey, passwordKey, 32);
        madeKey = true;
    } else {
        encryptedKey = storedKey;
        if (passwordKey.isEmpty()) {
            settingsKey = storedKey;
        } else {
            bool ok = false;
            settingsKey = process(QCA::Decode, passwordKey, storedKey, &ok);
            // An empty result counts as a wrong password, just like a failed decode.
            if (!ok || settingsKey.isEmpty())
                throw failure(203, "Nieprawidłowe hasło");
        }
    }

    initVector = std::make_unique<QCA::InitializationVector>(initializationVector());
    symmetricKey = std::make_unique<QCA::SymmetricKey>(aesKey(settingsKey));
    cipher = std::make_unique<QCA::Cipher>(QStringLiteral("aes256"), QCA::Cipher::CBC,
                                           QCA::Cipher::PKCS7, QCA::Decode, *symmetricKey,
                                           *initVector);

    if (!storedKey.isEmpty() && storedCheck.isEmpty())
        throw failure(220, "Błąd");
    // Reached only with a freshly made key, since a stored key that lacks its check value has
    // already thrown above.
    if (storedCheck.isEmpty()) {
        if (madeKey) {
            // Keep the new key, or nothing enciphered in this session could be read again.
            bool ok = false;
            const QByteArray check = process(QCA::Encode, settingsKey, verifyText(), &ok);
            if (!ok)
                throw failure(220, "Błąd");
            settings->setAttribute(keyAttribute, QCA::arrayToHex(encryptedKey));
            settings->setAttribute(verifyAttribute, QCA::arrayToHex(check));
        }
        return;
    }

    // Any decode failure on the check value, such as bad padding under a wrong key, is reported as
    // a wrong password.
    const QCA::SecureArray plain = cipher->process(QCA::SecureArray(storedCheck));
    if (!cipher->ok())
        throw failure(226, "Nieprawidłowe hasło");
    if (untilZero(plain.toByteArray()) != verifyText())
        throw failure(228, "Nieprawidłowe hasło");
}

void OldAesSettingsDriver::teardown(BaseSettings *)
{
}
