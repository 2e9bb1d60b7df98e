#include "basesettingshelper.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>

#include "baseutils.h"

const char *const BaseSettingsHelper::defaultSettingsFile = "settings.xml";

namespace {
const QByteArray passwordSalt = QByteArrayLiteral("Hollet profile password salt v1");
constexpr int passwordIterations = 20000;
constexpr int passwordHashSize = 32;
} // namespace

QByteArray BaseSettingsHelper::createPasswordHash(const QString &password)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                              passwordSalt, passwordIterations, passwordHashSize);
}

QString BaseSettingsHelper::profilePath(const QString &profile)
{
    return BaseUtils::getProfilesDir() + QLatin1Char('/') + profile;
}
