#ifndef KASTREL_ABSTRACTAESSETTINGSDRIVER_H
#define KASTREL_ABSTRACTAESSETTINGSDRIVER_H

// Base of the drivers that encipher secret entries with the settings cipher: AES-256 in CBC
// mode with PKCS#7 padding, a fixed initialisation vector and values kept as hex text.

#include <QtCrypto>

#include <memory>

#include "settingsdriver.h"

class AbstractAesSettingsDriver : public SettingsDriver
{
public:
    AbstractAesSettingsDriver();
    ~AbstractAesSettingsDriver() override;

    // Without a cipher (no settings key) both pass the value through unchanged.
    QVariant encrypt(QVariant value, SettingsEntry *entry) override;
    QVariant decrypt(QVariant value, SettingsEntry *entry) override;

    // 32 bytes; the cipher uses the first 16 as its initialisation vector.
    static const QByteArray ivData;
    // The zero-terminated ASCII text whose enciphered form proves a key.
    static const char *const verifyCode;

    // AES-256 wants exactly 32 key bytes: such a key is used as it is, any other length is
    // first mapped to 32 bytes with SHA-256. Every cipher of the settings goes through here.
    static QCA::SymmetricKey aesKey(const QByteArray &key);
    static QCA::InitializationVector initializationVector();
    static QCA::Cipher settingsCipher(QCA::Direction direction, const QByteArray &key);
    // One pass through a fresh settings cipher; *ok tells whether it worked.
    static QByteArray process(QCA::Direction direction, const QByteArray &key,
                              const QByteArray &data, bool *ok);
    // The check text's bytes without the terminating zero.
    static QByteArray verifyText();
    // The bytes up to the first zero byte.
    static QByteArray untilZero(const QByteArray &bytes);

protected:
    std::unique_ptr<QCA::SymmetricKey> symmetricKey;
    std::unique_ptr<QCA::InitializationVector> initVector;
    std::unique_ptr<QCA::Cipher> cipher;
};

#endif
