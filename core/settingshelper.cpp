/*
 * Gathers profile-file operations that need no open settings object. These are password rules,
 * random key making, hex key interleaving, the local key check through a throwaway store with the
 * resolver driver, and removal or whole replacement of a profile's settings file. Failures come
 * back as return codes or false, except in generateKey, which throws.
 */
#include "settingshelper.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QRegExp>
#include <QSharedPointer>

#include <abstractaessettingsdriver.h>
#include <basesettings.h>
#include <basesettingshelper.h>
#include <exception.h>
#include <logline.h>
#include <profilexml.h>

#include "resolveraessettingsdriver.h"

namespace {

// The profile's settings file; empty for a name that cannot be a folder.
QString settingsFileOf(const QString &profile)
{
    // Callers treat the empty path as failure, so an invalid name touches no file.
    if (!BaseSettingsHelper::isValidName(profile)) {
        LOG_WARNING() << "!!! Refusing the profile name" << profile;
        return QString();
    }
    return BaseSettingsHelper::profilePath(profile) + QLatin1Char('/')
        + QLatin1String(BaseSettingsHelper::defaultSettingsFile);
}

} // namespace

QString SettingsHelper::validatePassword(const QString &password)
{
    // Rules are checked in order: "abc12" fails the length rule, "123456" the all-digits rule, and
    // "abcdef" the digit rule.
    if (password.length() <= 5)
        return QObject::tr("Hasło musi zawierać co najmniej 6 znaków");
    if (QRegExp(QStringLiteral("[^0-9]")).indexIn(password) < 0)
        return QObject::tr("Hasło nie może zawierać tylko cyfr");
    if (QRegExp(QStringLiteral("[0-9]")).indexIn(password) < 0)
        return QObject::tr("Hasło musi zawierać co najmniej 1 cyfrę");
    return QString();
}

void SettingsHelper::generateKey(QByteArray &encryptedKey, QByteArray &plainKey,
                                 const QByteArray &encryptionKey, int size)
{
    // plainKey is filled before enciphering, so it holds the new bytes even when the throw
    // follows.
    plainKey = QCA::Random().nextBytes(size).toByteArray();
    bool ok = false;
    encryptedKey = AbstractAesSettingsDriver::process(QCA::Encode, encryptionKey, plainKey, &ok);
    if (!ok || encryptedKey.isEmpty())
        throw new Exception(QStringLiteral("settingshelper"), 135,
                            QObject::tr("Błąd podczas inicjalizacji"));
}

QString SettingsHelper::mergeKeys(const QString &first, const QString &second)
{
    // Example: "aabb" and "ccdd" give "aaccbbdd". Each step of 4 takes two characters from first,
    // then two from second, starting at index i/2.
    if (first.length() != second.length() || first.length() % 2 != 0)
        return QString();
    QString merged(first.length() + second.length(), QLatin1Char('0'));
    for (int i = 0; i < merged.length(); i += 4) {
        merged[i] = first[i / 2];
        merged[i + 1] = first[i / 2 + 1];
        merged[i + 2] = second[i / 2];
        merged[i + 3] = second[i / 2 + 1];
    }
    return merged;
}

int SettingsHelper::getLocalSettingsKey(const QString &profile, const QString &password,
                                        QString &keyHex)
{
    try {
        const QSharedPointer<ResolverAesSettingsDriver> driver(
            new ResolverAesSettingsDriver(password));
        QString resolved;
        {
            // The store lives only in this block, so it is gone before keyHex is set, and every
            // failing path leaves keyHex as it was.
            BaseSettings store(driver, profile, true);
            resolved = driver->getDecryptedKeyHex();
            // A key made just now must reach the file, or the profile could not be opened
            // with it again.
            if (store.isChanged() && !store.saveXml())
                return 1;
        }
        keyHex = resolved;
        return 0;
    } catch (Exception *e) {
        const QVariant tag = e->getTag();
        delete e;
        // A tag such as 6 passes through, and an untagged exception counts as 1.
        return tag.isNull() ? 1 : tag.toInt();
    }
}

bool SettingsHelper::removeProfile(const QString &profile)
{
    const QString path = settingsFileOf(profile);
    // Only the settings file is removed; the profile folder stays.
    return !path.isEmpty() && QFile::remove(path);
}

bool SettingsHelper::overwriteProfile(const QString &profile, const QByteArray &data)
{
    const QString settingsFile = settingsFileOf(profile);
    if (settingsFile.isEmpty())
        return false;
    // Written beside the old file and swapped in whole: a failed write keeps the old settings,
    // and bytes that do not parse never replace them.
    const QString path = QFileInfo(settingsFile).absoluteFilePath();
    if (!ProfileXml::parses(data, path))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size()) {
        // cancelWriting makes the following commit drop the temporary file and keep the old one.
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}
