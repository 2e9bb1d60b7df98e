#include "baseutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {
QString dataDirectory;
QString profilesDirectory;

QString absoluteClean(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}
} // namespace

QString BaseUtils::getDataDir()
{
    if (!dataDirectory.isEmpty())
        return dataDirectory;
    return absoluteClean(QCoreApplication::applicationDirPath() + QStringLiteral("/data"));
}

void BaseUtils::setDataDir(const QString &path)
{
    dataDirectory = path.isEmpty() ? QString() : absoluteClean(path);
}

QString BaseUtils::getProfilesDir()
{
    if (!profilesDirectory.isEmpty())
        return profilesDirectory;
    return absoluteClean(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                         + QStringLiteral("/profiles"));
}

void BaseUtils::setProfilesDir(const QString &path)
{
    profilesDirectory = path.isEmpty() ? QString() : absoluteClean(path);
}
