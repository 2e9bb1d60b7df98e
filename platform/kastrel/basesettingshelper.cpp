/*
 * Derives a fixed-size key from a password with PBKDF2 and checks profile names before they become
 * folders below the profiles directory. profilePath calls checkName first, so a bad name throws
 * before any path is built.
 */
#include "basesettingshelper.h"

#include <QObject>
#include <QCryptographicHash>
#include <QPasswordDigestor>

#include "baseutils.h"
#include "exception.h"
#include "logline.h"

const char *const BaseSettingsHelper::defaultSettingsFile = "settings.xml";

namespace {
const QByteArray passwordSalt = QByteArrayLiteral("Hollet profile password salt v1");
constexpr int passwordIterations = 20000;
constexpr int passwordHashSize = 32;
} // namespace

QByteArray BaseSettingsHelper::createPasswordHash(const QString &password)
{
    // The salt and iteration count are fixed, so equal passwords always give equal 32-byte
    // results; changing either constant changes every stored hash.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                              passwordSalt, passwordIterations, passwordHashSize);
}

bool BaseSettingsHelper::isValidName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QChar(0));
}

void BaseSettingsHelper::checkName(const QString &name)
{
    if (isValidName(name))
        return;
    LOG_WARNING() << "!!! Refusing the name" << name << "as a folder";
    throw new Exception(QStringLiteral("basesettingshelper"), __LINE__,
                        QObject::tr("Nieprawidłowa nazwa profilu"),
                        int(invalidNameCode));
}

QString BaseSettingsHelper::profilePath(const QString &profile)
{
    checkName(profile);
    // Only reached once checkName has returned; "..", "." or a separator in the name could
    // otherwise lead outside the profiles directory.
    return BaseUtils::getProfilesDir() + QLatin1Char('/') + profile;
}
