/*
 * Enciphers and deciphers secret settings values with QCA, using the AES-256 settings cipher.
 * Values are stored as hex text. encrypt and decrypt use the members that a subclass fills in:
 * cipher, symmetricKey and initVector. Without a cipher they pass values through unchanged. The
 * static helpers build a fresh cipher for one-off passes, such as proving a key against
 * verifyCode.
 */
#include "abstractaessettingsdriver.h"

#include <QCryptographicHash>

const QByteArray AbstractAesSettingsDriver::ivData =
    QByteArrayLiteral("\x5b\x1e\x93\x0c\x47\xd2\x6a\xf1\x28\xb4\x7d\x09\xe6\x3a\x51\xc8"
                      "\x14\x9f\x62\xad\x3e\x80\xc7\x25\xfb\x46\x19\x8e\xd0\x73\x2c\xb5");

const char *const AbstractAesSettingsDriver::verifyCode = "Hollet settings key check";

AbstractAesSettingsDriver::AbstractAesSettingsDriver() = default;

AbstractAesSettingsDriver::~AbstractAesSettingsDriver() = default;

// setup is called again on every value, so each value starts from the same key and vector.
// Identical plaintexts therefore give identical hex. A cipher failure returns an invalid QVariant
// so the caller can tell it apart from a value.
QVariant AbstractAesSettingsDriver::encrypt(QVariant value, SettingsEntry *)
{
    if (!cipher)
        return value;
    cipher->setup(QCA::Encode, *symmetricKey, *initVector);
    const QCA::SecureArray out = cipher->process(QCA::SecureArray(value.toString().toUtf8()));
    if (!cipher->ok())
        return QVariant();
    return QVariant(QCA::arrayToHex(out.toByteArray()));
}

// An empty or non-hex stored string gives no bytes and returns an invalid QVariant. The same
// happens when the padding or the key does not match. decipherAll in BaseSettings marks such
// entries as sealed.
QVariant AbstractAesSettingsDriver::decrypt(QVariant value, SettingsEntry *)
{
    if (!cipher)
        return value;
    const QByteArray sealed = QCA::hexToArray(value.toString());
    if (sealed.isEmpty())
        return QVariant();
    cipher->setup(QCA::Decode, *symmetricKey, *initVector);
    const QCA::SecureArray out = cipher->process(QCA::SecureArray(sealed));
    if (!cipher->ok())
        return QVariant();
    return QVariant(QString::fromUtf8(out.toByteArray()));
}

// Any key length other than 32 is hashed to exactly 32 bytes. For example, a 5-byte passphrase and
// a 64-byte key both become SHA-256 digests.
QCA::SymmetricKey AbstractAesSettingsDriver::aesKey(const QByteArray &key)
{
    if (key.size() == 32)
        return QCA::SymmetricKey(key);
    return QCA::SymmetricKey(QCryptographicHash::hash(key, QCryptographicHash::Sha256));
}

QCA::InitializationVector AbstractAesSettingsDriver::initializationVector()
{
    return QCA::InitializationVector(ivData.left(32));
}

QCA::Cipher AbstractAesSettingsDriver::settingsCipher(QCA::Direction direction,
                                                      const QByteArray &key)
{
    return QCA::Cipher(QStringLiteral("aes256"), QCA::Cipher::CBC, QCA::Cipher::PKCS7, direction,
                       aesKey(key), initializationVector());
}

// The output is returned only when the cipher reports ok. Otherwise the output is empty and *ok is
// false.
QByteArray AbstractAesSettingsDriver::process(QCA::Direction direction, const QByteArray &key,
                                              const QByteArray &data, bool *ok)
{
    QCA::Cipher cipher = settingsCipher(direction, key);
    const QCA::SecureArray out = cipher.process(QCA::SecureArray(data));
    *ok = cipher.ok();
    return *ok ? out.toByteArray() : QByteArray();
}

QByteArray AbstractAesSettingsDriver::verifyText()
{
    return QByteArray(verifyCode);
}

// If there is no zero byte, the bytes come back whole. For example, "ab\0cd" gives "ab".
QByteArray AbstractAesSettingsDriver::untilZero(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}
