/*
 * Opens an encrypted settings store and re-wraps its key. prepare builds an AES-256 CBC cipher
 * from the hex key and checks it against the store's "verify" attribute, writing that check value
 * the first time. changePassword needs prepare to have run. It unwraps the "key" attribute with
 * the old password's hash and proves the result against "verify". Only then does it write the
 * newly wrapped key and update the passwords of the product's IM and IRC accounts.
 */
#include "aessettingsdriver.h"

#include <QCoreApplication>
#include <QThread>

#include <basesettings.h>
#include <basesettingshelper.h>
#include <exception.h>
#include <logline.h>

#include "productinfo.h"

namespace {

const QString source = QStringLiteral("aessettingsdriver");

Exception *failure(int line, const char *message)
{
    // The message goes through QObject::tr; the exception is thrown as a pointer, and whoever
    // catches it owns it.
    return new Exception(source, line, QObject::tr(message));
}

} // namespace

AesSettingsDriver::AesSettingsDriver(const QString &password, const QString &keyHex)
    : keyHex(keyHex)
{
    if (!password.isEmpty())
        passwordHash = BaseSettingsHelper::createPasswordHash(password);
}

AesSettingsDriver::~AesSettingsDriver() = default;

void AesSettingsDriver::prepare(BaseSettings *store)
{
    settings = store;
    // Without a key the store is only flagged offline: no cipher is made and no check runs.
    if (keyHex.isEmpty()) {
        store->setProperty("offline", true);
        return;
    }
    if (!QCA::isSupported("aes256-ecb")) {
        LOG_DEBUG_AT("aessettingsdriver", 24) << QCA::supportedFeatures();
        throw new Exception(source, 25, QStringLiteral("AES encryption not supported"));
    }

    initVector = std::make_unique<QCA::InitializationVector>(initializationVector());
    symmetricKey = std::make_unique<QCA::SymmetricKey>(aesKey(QCA::hexToArray(keyHex)));
    cipher = std::make_unique<QCA::Cipher>(QStringLiteral("aes256"), QCA::Cipher::CBC,
                                           QCA::Cipher::PKCS7, QCA::Decode, *symmetricKey,
                                           *initVector);

    const QString verify = store->attribute(QStringLiteral("verify"));
    // "*" marks a store whose check value has not been made yet. The check text is encrypted with
    // the key and kept as "verify" for later openings.
    if (verify == QLatin1String("*")) {
        cipher->setup(QCA::Encode, *symmetricKey, *initVector);
        const QCA::SecureArray check =
            cipher->process(QCA::SecureArray(QString::fromLatin1(verifyCode).toUtf8()));
        if (!cipher->ok())
            throw failure(39, "Nieprawidłowe hasło");
        store->setAttribute(QStringLiteral("verify"), QCA::arrayToHex(check.toByteArray()));
        return;
    }

    // Otherwise the stored check value must decrypt cleanly and, passed through untilZero, equal
    // verifyText(); a wrong key fails one of the two checks.
    const QCA::SecureArray plain = cipher->process(QCA::SecureArray(QCA::hexToArray(verify)));
    if (!cipher->ok())
        throw failure(47, "Nieprawidłowe hasło");
    if (untilZero(plain.toByteArray()) != verifyText())
        throw failure(49, "Nieprawidłowe hasło");
}

void AesSettingsDriver::teardown(BaseSettings *)
{
}

void AesSettingsDriver::changePassword(const QString &oldPassword, const QString &newPassword)
{
    // settings is set only by prepare, so the password cannot change before the store is opened. A
    // wrong old password is refused before anything is decrypted.
    if (keyHex.isEmpty() || !settings
        || BaseSettingsHelper::createPasswordHash(oldPassword) != passwordHash)
        throw failure(68, "Nieprawidłowe hasło");

    bool ok = false;
    const QByteArray settingsKey = process(
        QCA::Decode, passwordHash, QCA::hexToArray(settings->attribute(QStringLiteral("key"))),
        &ok);
    // An empty unwrapped key is refused just as a failed decryption is.
    if (!ok || settingsKey.isEmpty())
        throw failure(85, "Błąd podczas zmiany hasła");
    // A wrapped key that happens to pass the padding check under another hash must not be
    // re-wrapped: prove it against the check value before anything changes.
    const QByteArray proof = process(
        QCA::Decode, settingsKey, QCA::hexToArray(settings->attribute(QStringLiteral("verify"))),
        &ok);
    if (!ok || untilZero(proof) != verifyText())
        throw failure(85, "Błąd podczas zmiany hasła");

    const QByteArray newHash = BaseSettingsHelper::createPasswordHash(newPassword);
    // The new "localVerify" check value is made under the settings key itself.
    const QByteArray localVerify = process(QCA::Encode, settingsKey, verifyText(), &ok);
    if (!ok)
        throw failure(102, "Błąd podczas zmiany hasła");
    // Only the wrapping changes: the same settings key is encrypted under the new password's hash.
    const QByteArray wrappedKey = process(QCA::Encode, newHash, settingsKey, &ok);
    if (!ok || wrappedKey.isEmpty())
        throw failure(118, "Błąd podczas zmiany hasła");

    // Everything is computed: only now does the driver or the document change.
    passwordHash = newHash;
    settings->setAttribute(QStringLiteral("localVerify"), QCA::arrayToHex(localVerify));
    settings->setAttribute(QStringLiteral("key"), QCA::arrayToHex(wrappedKey));

    const QString group = QStringLiteral("plugins.") + ProductInfo::protocolPluginName();
    if (settings->contains(group)) {
        const SettingsEntry accounts = (*settings)[group];
        const QStringList keys = accounts.keys(false);
        for (const QString &key : keys) {
            const SettingsEntry account = accounts[key];
            const QString protocol = account[QStringLiteral("protocol")]->toString().toLower();
            // Only accounts of the IM or IRC protocol, compared in lower case, whose login starts
            // with the profile name take the new password; all other accounts keep theirs.
            if (protocol != ProductInfo::imProtocol() && protocol != ProductInfo::ircProtocol())
                continue;
            if (!account[QStringLiteral("login")]->toString().startsWith(settings->getProfile()))
                continue;
            SettingsEntry password = account[QStringLiteral("password")];
            password = newPassword;
            password.setAttribute(QStringLiteral("encrypted"), QStringLiteral("true"));
        }
    }
    // The cache is dropped and the store is marked changed, so that later reads see the new
    // attributes and passwords.
    settings->clearCache();
    settings->setChanged();
}
