/*
 * Gives one test its own profile area. The constructor makes profiles and data folders in a fresh
 * temporary directory and points BaseUtils at them. The destructor passes a null QString to both
 * setters. Settings files are written, read and copied by profile name below the profiles folder.
 * snapshot lists the whole tree, so a test can compare the area before and after.
 */
#include "scratchprofile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <basesettingshelper.h>
#include <baseutils.h>

ScratchProfile::ScratchProfile()
{
    // Both folders exist before the setters run, so code that uses the paths at once finds them.
    QDir(m_dir.path()).mkpath(QStringLiteral("profiles"));
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    BaseUtils::setProfilesDir(profilesDir());
    BaseUtils::setDataDir(dataDir());
}

ScratchProfile::~ScratchProfile()
{
    // Runs before m_dir is destroyed, since members die after the destructor body, so the global
    // paths change while the folders still exist.
    BaseUtils::setProfilesDir(QString());
    BaseUtils::setDataDir(QString());
}

QString ScratchProfile::profilesDir() const
{
    return m_dir.path() + QStringLiteral("/profiles");
}

QString ScratchProfile::dataDir() const
{
    return m_dir.path() + QStringLiteral("/data");
}

QString ScratchProfile::settingsFile(const QString &profile) const
{
    // For profile "p" this gives root/profiles/p/ followed by BaseSettingsHelper's default file
    // name.
    return profilesDir() + QLatin1Char('/') + profile + QLatin1Char('/')
        + QLatin1String(BaseSettingsHelper::defaultSettingsFile);
}

bool ScratchProfile::installSettings(const QString &profile, const QString &sourceFile) const
{
    QFile source(sourceFile);
    return source.open(QIODevice::ReadOnly) && writeSettings(profile, source.readAll());
}

bool ScratchProfile::writeSettings(const QString &profile, const QByteArray &content) const
{
    const QString path = settingsFile(profile);
    // The profile's folder is made first, so writing for a profile that does not exist yet works.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Success needs every byte written. A short write counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(content) == content.size();
}

QByteArray ScratchProfile::readSettings(const QString &profile) const
{
    QFile file(settingsFile(profile));
    // A missing or unreadable file reads as an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList ScratchProfile::snapshot() const
{
    QStringList entries;
    QDirIterator it(root(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(root()).relativeFilePath(path);
        const QFileInfo info = it.fileInfo();
        // Entries that are not plain files, folders among them, end with a slash and carry no
        // digest.
        if (!info.isFile()) {
            entries << name + QLatin1Char('/');
            continue;
        }
        QFile file(path);
        // An unreadable file is hashed as empty content, so it still has an entry.
        const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        entries << name + QLatin1Char(' ')
                + QString::fromLatin1(
                      QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex());
    }
    // Sorted because the iterator's order is not specified, so equal trees give equal lists.
    entries.sort();
    return entries;
}
