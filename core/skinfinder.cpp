/*
 * Resolves skin names to folders under two roots: the program's "skins" data directory and, when a
 * profile is open, the profile's "skins" directory. The constructor fixes both roots once. Every
 * lookup goes through skinDirectory, which strips ".xml", refuses names that are not plain, and
 * prefers the program's copy of a skin. The directory, style sheet and screenshot getters build on
 * that result and return absolute paths ending in "/", or an empty string on refusal.
 */
#include "skinfinder.h"

#include <QFileInfo>

#include <basesettings.h>
#include <baseutils.h>
#include <logline.h>

#include "SkinUtils/skinpath.h"

namespace {

QString withSlash(QString path)
{
    // Callers append file names directly to the returned paths, so each one must end in "/".
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QStringList skinsIn(const QDir &directory)
{
    QStringList skins;
    const QStringList folders = directory.entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                    QDir::Name | QDir::IgnoreCase);
    const QString base = directory.absolutePath() + QDir::separator();
    for (const QString &folder : folders) {
        // A folder counts as a skin only when it holds a file named after itself, for example
        // "skins/blue/blue.xml".
        if (QFileInfo::exists(base + folder + QDir::separator() + folder + QStringLiteral(".xml")))
            skins << folder;
    }
    return skins;
}

} // namespace

SkinFinder::SkinFinder()
    : programSkinDir(BaseUtils::getDataDir() + QStringLiteral("/skins")),
      hasProfile(!BaseSettings::dir().isEmpty())
{
    if (hasProfile)
        profileSkinDir.setPath(BaseSettings::dir() + QStringLiteral("/skins"));
    LOG_DEBUG() << "program skin dir: " << programSkinDir.absolutePath();
    LOG_DEBUG() << "profile skin dir: " << (hasProfile ? profileSkinDir.absolutePath() : QString());
}

QString SkinFinder::getSkinsDirectory() const
{
    return withSlash(programSkinDir.absolutePath());
}

QStringList SkinFinder::getAllSkins() const
{
    QStringList skins = skinsIn(programSkinDir);
    if (hasProfile)
        skins += skinsIn(profileSkinDir);
    return skins;
}

QString SkinFinder::getStandardSkin(QString name)
{
    const QString standard = QStringLiteral("standard");
    const QString standard2 = QStringLiteral("standard2");
    // Asking about "standard2" itself gives "standard", its fallback.
    if (name == standard2)
        return standard;
    const QString folder = BaseUtils::getDataDir() + QDir::separator() + QStringLiteral("skins")
        + QDir::separator() + standard2 + QDir::separator();
    // "standard2" is chosen only when both its skin file and its window template exist.
    const bool complete = QFileInfo::exists(folder + QStringLiteral("standard2.xml"))
        && QFileInfo::exists(folder + QStringLiteral("window_content.html"));
    return complete ? standard2 : standard;
}

QString SkinFinder::addXMLEnd(const QString &name)
{
    return name.endsWith(QLatin1String(".xml")) ? name : name + QStringLiteral(".xml");
}

QString SkinFinder::removeXMLEnd(const QString &name)
{
    // The suffix check is case-sensitive: "blue.xml" gives "blue", while "Blue.XML" is returned
    // unchanged.
    return name.endsWith(QLatin1String(".xml")) ? name.left(name.size() - 4) : name;
}

bool SkinFinder::skinDirectory(const QString &name, QDir *directory) const
{
    const QString skin = removeXMLEnd(name);
    // The check runs on the name after ".xml" is stripped, so "../x.xml" is refused just as "../x"
    // is.
    if (!SkinPath::isPlainName(skin)) {
        LOG_DEBUG() << "Skin name refused:" << name;
        return false;
    }
    // An empty name, or a skin missing from the program directory, selects the profile root when a
    // profile is open. Without a profile, the program root is used.
    if ((!skin.isEmpty() && programSkinDir.exists(skin)) || !hasProfile)
        *directory = programSkinDir;
    else
        *directory = profileSkinDir;
    // QDir::cd leaves the directory unchanged on failure, so with a profile open a missing skin
    // still succeeds and yields the profile skin root itself.
    if (!skin.isEmpty() && !directory->cd(skin) && !hasProfile)
        return false;
    return true;
}

QString SkinFinder::getDirectoryForSkin(const QString &name) const
{
    QDir directory;
    if (!skinDirectory(name, &directory))
        return QString();
    return withSlash(directory.absolutePath());
}

QString SkinFinder::getCSSDirForSkin(const QString &name) const
{
    QDir directory;
    if (!skinDirectory(name, &directory))
        return QString();
    // A skin with no "css" folder keeps its own folder, because the failed cd changes nothing.
    directory.cd(QStringLiteral("css"));
    return withSlash(directory.absolutePath());
}

QString SkinFinder::getScreenshotForSkin(const QString &name) const
{
    const QString directory = getDirectoryForSkin(name);
    LOG_DEBUG() << QString(QStringLiteral("Directory for skin:") + name + QLatin1Char('=') + directory);
    if (directory.isEmpty())
        return QString();
    // The filter uses the name exactly as given. QDir name filters ignore letter case unless asked
    // otherwise.
    const QStringList shots = QDir(directory).entryList(
        {name + QStringLiteral("_screenshot.png")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
        QDir::Name | QDir::IgnoreCase);
    if (shots.isEmpty()) {
        LOG_DEBUG() << QString(QStringLiteral("ScreenShot for ") + name + QStringLiteral("doesn't exist"));
        return QString();
    }
    // The directory already ends in "/", so the file name is appended directly.
    return directory + shots.first();
}
