/*
 * Recovers a profile's settings key. prepare() checks the file's format marks, then unwraps the
 * stored key with the password hash, or makes and wraps a new one. It proves the key against the
 * stored verify block and keeps it as hex. Every failure leaves as a thrown Exception*, whose code
 * tells the old format (6) apart from the rest.
 */
#include "resolveraessettingsdriver.h"

#include <QCoreApplication>

#include <abstractaessettingsdriver.h>
#include <basesettings.h>
#include <basesettingshelper.h>
#include <exception.h>
#include <logline.h>

#include "settingshelper.h"

namespace {

const QString source = QStringLiteral("aessettingsdriver");

Exception *failure(int line, const QString &message, const QVariant &code = QVariant())
{
    return new Exception(source, line, message, code);
}

} // namespace

ResolverAesSettingsDriver::ResolverAesSettingsDriver(const QString &password)
{
    if (!password.isEmpty())
        passwordHash = BaseSettingsHelper::createPasswordHash(password);
}

ResolverAesSettingsDriver::~ResolverAesSettingsDriver() = default;

void ResolverAesSettingsDriver::prepare(BaseSettings *settings)
{
    const QString keyAttribute = QStringLiteral("key");
    const QString verifyAttribute = QStringLiteral("verify");
    const QString localVerifyAttribute = QStringLiteral("localVerify");

    const QString key = settings->attribute(keyAttribute);
    // This runs before the next check, which a file without localVerify would also fail, so the
    // old format gets its own code 6.
    if (!key.isNull() && !settings->attribute(verifyAttribute).isNull()
        && settings->attribute(localVerifyAttribute).isNull())
        throw failure(249, QStringLiteral("Old version"), 6);
    if (!key.isEmpty() && settings->attribute(localVerifyAttribute).isEmpty())
        throw failure(255, QObject::tr("Błąd"), 1);
    if (!QCA::isSupported("aes256-ecb")) {
        LOG_DEBUG_AT("aessettingsdriver", 260) << QCA::supportedFeatures();
        throw failure(261, QStringLiteral("AES encryption not supported"), 1);
    }

    QByteArray stored = QCA::hexToArray(key);
    QByteArray settingsKey;
    // A file with no key gets a new 16-byte one. The "*" marks make the branch below write a fresh
    // verify block.
    if (stored.isEmpty()) {
        SettingsHelper::generateKey(stored, settingsKey, passwordHash, 16);
        settings->setAttribute(localVerifyAttribute, QStringLiteral("*"));
        settings->setAttribute(verifyAttribute, QStringLiteral("*"));
    } else {
        bool ok = false;
        settingsKey = AbstractAesSettingsDriver::process(QCA::Decode, passwordHash, stored, &ok);
        if (!ok || settingsKey.isEmpty())
            throw failure(287, QObject::tr("Nieprawidłowe hasło"), 1);
    }

    bool ok = false;
    const QString localVerify = settings->attribute(localVerifyAttribute);
    // For a new key, the verify text is enciphered and stored; otherwise the stored block must
    // decipher back to it.
    if (localVerify == QLatin1String("*")) {
        const QByteArray check = AbstractAesSettingsDriver::process(
            QCA::Encode, settingsKey, AbstractAesSettingsDriver::verifyText(), &ok);
        if (!ok)
            throw failure(302, QObject::tr("Nieprawidłowe hasło"));
        settings->setAttribute(localVerifyAttribute, QCA::arrayToHex(check));
    } else {
        const QByteArray plain = AbstractAesSettingsDriver::process(
            QCA::Decode, settingsKey, QCA::hexToArray(localVerify), &ok);
        if (!ok)
            throw failure(310, QObject::tr("Nieprawidłowe hasło"), 1);
        // Deciphering can succeed under a wrong key, so only this comparison tells a wrong
        // password apart.
        if (AbstractAesSettingsDriver::untilZero(plain) != AbstractAesSettingsDriver::verifyText())
            throw failure(312, QObject::tr("Nieprawidłowe hasło"), 1);
    }

    const QString storedHex = QCA::arrayToHex(stored);
    // The key is rewritten only when it differs, so a file opened with its existing key stays
    // unchanged and the caller's isChanged() stays false.
    if (key != storedHex)
        settings->setAttribute(keyAttribute, storedHex);
    // This is set only after every check has passed; any throw above leaves it null.
    decryptedKeyHex = QCA::arrayToHex(settingsKey);
}

void ResolverAesSettingsDriver::teardown(BaseSettings *)
{
}

QVariant ResolverAesSettingsDriver::encrypt(QVariant, SettingsEntry *)
{
    return QVariant();
}

QVariant ResolverAesSettingsDriver::decrypt(QVariant, SettingsEntry *)
{
    return QVariant();
}

QString ResolverAesSettingsDriver::getDecryptedKeyHex() const
{
    return decryptedKeyHex;
}
