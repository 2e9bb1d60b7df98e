// The skin reader's module icons (filter lists, overlay, bookmarks, status directory) and
// the preparation of protocol icons in the profile's copy of the skin.

#include "skinxmlparser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <basesettings.h>
#include <baseutils.h>
#include <logline.h>

#include "SkinUtils/skinpath.h"
#include "iconextractor.h"

namespace {

// The section name that loadBookmarkIcons and getBookmarkIconsWidth pass as the first argument of
// getElementValue and intValue.
const QString mainWindow = QStringLiteral("mainwindow");

// An icon list's text: the value of the element's first child, empty when it has none.
QString textOf(const SkinDocument &document, int element)
{
    // firstChildValue may return a null string. It is turned into an empty one so that a missing
    // child and a blank child reach callers the same way.
    const QString text = document.firstChildValue(element);
    return text.isNull() ? QStringLiteral("") : text;
}

// Copies source to target unless target exists or source is missing.
void copyIfMissing(const QString &source, const QString &target)
{
    // An existing target is never overwritten, so files already in the profile's copy survive
    // later runs. The result of QFile::copy is ignored, so a failed copy goes unreported.
    if (QFileInfo::exists(source) && !QFileInfo::exists(target))
        QFile::copy(source, target);
}

// Lists only the immediate subfolders, without . and .., sorted by name regardless of case. The
// list is empty when the folder does not exist.
QStringList subdirectories(const QString &directory)
{
    return QDir(directory).entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                     QDir::Name | QDir::IgnoreCase);
}

} // namespace

// Refills icons from directory/iconslist.xml, mapping each entry's name to its enabled and
// disabled file paths. An entry is skipped when it lacks any of its three children or when either
// file leaves the skin folder.
bool SkinXMLParser::loadIcons(FilterIcons *icons, const QString &directory)
{
    const QString fileName = directory + QDir::separator() + QStringLiteral("iconslist.xml");
    SkinDocument list;
    SkinDocument::ParseError error;
    if (!list.load(fileName, &error)) {
        qWarning() << error.message;
        LOG_DEBUG() << "XML file not read:" << fileName << "line" << error.line << "column"
                    << error.column;
        return false;
    }
    // The map is cleared only after a successful parse, so an unreadable file leaves the previous
    // icons in place.
    icons->clear();
    const int root = list.root();
    // Without a root element the method returns false, and the map has already been emptied.
    if (root < 0)
        return false;
    // Names may step out of the module's folder, but not out of the folder that holds it
    // (the skin's).
    const QString module = QDir::cleanPath(QString(directory).replace(QLatin1Char('\\'),
                                                                      QLatin1Char('/')));
    // Drops the last path segment. For example, directory C:\skins\blue\mailicons gives module
    // C:/skins/blue/mailicons and skin C:/skins/blue.
    const QString skin = module.section(QLatin1Char('/'), 0, -2);
    // Each rejection is logged, and the whole entry is dropped, not just the offending file.
    const auto inside = [&](const QString &name) {
        if (SkinPath::staysInside(module, name, skin))
            return true;
        LOG_DEBUG() << "Skin icon outside the skin's folder ignored:" << name;
        return false;
    };
    const QString icon = QStringLiteral("icon");
    for (int entry = list.firstChildElement(root, icon); entry >= 0;
         entry = list.nextSiblingElement(entry, icon)) {
        const int name = list.firstChildElement(entry, QStringLiteral("name"));
        const int enabled = list.firstChildElement(entry, QStringLiteral("enabled"));
        const int disabled = list.firstChildElement(entry, QStringLiteral("disabled"));
        if (name < 0 || enabled < 0 || disabled < 0)
            continue;
        const QString enabledFile = textOf(list, enabled);
        const QString disabledFile = textOf(list, disabled);
        if (!inside(enabledFile) || !inside(disabledFile))
            continue;
        // The stored paths are built from the raw directory, not the normalized module, so they
        // keep the caller's separators.
        const QString prefix = directory + QDir::separator();
        icons->insert(textOf(list, name), qMakePair(prefix + enabledFile, prefix + disabledFile));
    }
    return true;
}

// The overlay map is filled first and its result is ignored. The four filter lists then load in
// order, and the first failure returns false without loading the lists after it.
bool SkinXMLParser::loadAllIcons()
{
    loadOverlayIcons(overlayIcons);
    const QPair<FilterIcons *, const char *> modules[] = {
        {&communityFilterIcons, "communityicons"},
        {&mailFilterIcons, "mailicons"},
        {&rssFilterIcons, "rssicons"},
        {&blogFilterIcons, "blogicons"},
    };
    for (const auto &module : modules) {
        if (!loadIcons(module.first, path + QDir::separator() + QLatin1String(module.second)))
            return false;
    }
    return true;
}

// Holds a single entry, error. Its file name is appended to path without adding a separator, and
// the method returns true in every case.
bool SkinXMLParser::loadOverlayIcons(QMap<QString, QString> &icons)
{
    icons.clear();
    icons.insert(QStringLiteral("error"), path + QStringLiteral("error.png"));
    return true;
}

bool SkinXMLParser::loadBookmarkIcons()
{
    const QString folder = QStringLiteral("img/bookmarkicons/");
    bookmarkIcons.clear();
    for (const char *key : {"chat", "mail", "community", "rss", "blog"}) {
        const QString module = QLatin1String(key);
        const QString file = getElementValue(mainWindow, module + QStringLiteral("bookmarkicon"));
        if (file.isEmpty())
            return false;
        if (!SkinPath::staysInside(folder, file)) {
            LOG_DEBUG() << "Bookmark icon outside its folder ignored:" << file;
            return false;
        }
        bookmarkIcons.insert(module, folder + file);
    }
    return true;
}

// Stores for each of the five modules whatever intValue gives for <module>bookmarkiconwidth, with
// no check on the value.
QMap<QString, int> SkinXMLParser::getBookmarkIconsWidth() const
{
    QMap<QString, int> widths;
    for (const char *key : {"chat", "community", "mail", "rss", "blog"}) {
        const QString module = QLatin1String(key);
        widths.insert(module, intValue(mainWindow, module + QStringLiteral("bookmarkiconwidth")));
    }
    return widths;
}

// A separator is added only when path lacks one, so both skins/blue and skins/blue/ give
// skins/blue/status/.
QString SkinXMLParser::getPathStatusIcons() const
{
    const QChar separator = QDir::separator();
    QString directory = path;
    if (!directory.endsWith(separator))
        directory += separator;
    return directory + QStringLiteral("status") + separator;
}

// Protocol icons

void SkinXMLParser::extractAllIcons()
{
    // Icons are prepared under the open profile's data folder, so nothing is done without a
    // profile.
    const QString profile = BaseSettings::dir();
    if (profile.isEmpty()) {
        LOG_DEBUG() << "No profile is open: the protocol icons of" << path << "are not prepared";
        return;
    }
    const QString protocols = path + QStringLiteral("/protocols");
    // The skin's path with the application data folder removed is placed under <profile>/data/,
    // mirroring the skin inside the profile.
    const QString copy =
        profile + QStringLiteral("/data/") + QString(path).remove(BaseUtils::getDataDir());
    const QString copyProtocols = copy + QStringLiteral("/protocols/");
    const QString chatRoot = copy + QStringLiteral("/css/img/protocols/");

    // First pass: for each protocol folder that holds a DLL, make sure its status folder exists in
    // the copy, and extract the icons from the first DLL by case-insensitive name.
    const QStringList names = subdirectories(protocols);
    for (const QString &name : names) {
        const QDir source(protocols + QLatin1Char('/') + name);
        const QStringList libraries = source.entryList({QStringLiteral("*.dll")}, QDir::Files,
                                                       QDir::Name | QDir::IgnoreCase);
        if (libraries.isEmpty())
            continue;
        const QDir status(copyProtocols + name);
        QDir().mkpath(status.path());
        const QStringList images = status.entryList(
            {QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.gif")},
            QDir::Files);
        // Images already present mean an earlier run extracted them, so extraction happens once
        // per protocol.
        if (!images.isEmpty())
            continue;
        // Built with the target status folder and the chosen DLL. The object is not used after
        // construction.
        const IconExtractor extractor(status, source.absoluteFilePath(libraries.first()));
    }

    // Second pass: each protocol with a status copy gets chat_<name> images in
    // css/img/protocols/<name>. A chat folder that already holds any file is left alone.
    for (const QString &name : subdirectories(protocols)) {
        const QDir status(copyProtocols + name);
        if (!status.exists())
            continue;
        const QDir chat(chatRoot + name);
        QDir().mkpath(chat.path());
        if (!chat.entryList(QDir::Files).isEmpty())
            continue;
        // For example, protocol gg maps offline.png to chat_gg.png and chat_gg_offline.png,
        // away.png to chat_gg_busy.png, and available.png to chat_gg_online.png.
        const QString base = QStringLiteral("chat_") + name;
        const auto copyTo = [&](const char *from, const char *suffix) {
            copyIfMissing(status.filePath(QLatin1String(from)),
                          chat.filePath(base + QLatin1String(suffix)));
        };
        copyTo("offline.png", ".png");
        copyTo("offline.png", "_offline.png");
        copyTo("away.png", "_busy.png");
        copyTo("available.png", "_online.png");
        // The first of these files that exists becomes the invisible icon, with offline.png as the
        // last resort. If none exists, no invisible icon is made.
        for (const char *candidate : {"invisible.png", "unavailable.png", "dnd.png", "offline.png"}) {
            if (status.exists(QLatin1String(candidate))) {
                copyTo(candidate, "_invisible.png");
                break;
            }
        }
    }
}
