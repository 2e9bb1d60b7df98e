/*
 * Reads the skin's XML file and the configuration window's file into two SkinDocument trees, then
 * answers the windows' questions from them. The window name picks the tree and the image prefix:
 * "configwindow" uses the configuration file and its folder, and any other name uses the skin file
 * and the images prefix given to loadFile. Element values are read from direct children of a
 * window element, which must sit directly below the root. setPath and setLanguage must come before
 * loadFile and getContent, which build file paths from them. Missing elements read as empty
 * strings or zero rather than as errors.
 */
#include "skinxmlparser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <baseutils.h>
#include <logline.h>

#include "SkinUtils/appimages.h"
#include "SkinUtils/appsizes.h"
#include "SkinUtils/skinpath.h"

namespace {

const QString configWindow = QStringLiteral("configwindow");
const QString mainWindow = QStringLiteral("mainwindow");
const QString chatWindow = QStringLiteral("chatwindow");

// Parses a skin file; a failure writes the parser's message alone, as the product always
// has, and a line that says where the file broke.
bool parse(SkinDocument &document, const QString &fileName)
{
    SkinDocument::ParseError error;
    if (document.load(fileName, &error))
        return true;
    qWarning() << error.message;
    LOG_DEBUG() << "XML file not read:" << fileName << "line" << error.line << "column"
                << error.column;
    return false;
}

} // namespace

std::unique_ptr<SkinXMLParser> SkinXMLParser::instance;

// The reader is made lazily, so the constructor reads configwindow.xml on the first call. After
// deleteInstance, the next call builds a new reader and reads the file again.
SkinXMLParser *SkinXMLParser::getInstance()
{
    if (!instance)
        instance.reset(new SkinXMLParser());
    return instance.get();
}

void SkinXMLParser::deleteInstance()
{
    // Callers may still hold the reader or its maps: it is let go, never destroyed.
    (void)instance.release();
}

SkinXMLParser::SkinXMLParser()
{
    loadConfigSkinFile();
}

SkinXMLParser::~SkinXMLParser() = default;

void SkinXMLParser::loadConfigSkinFile()
{
    const QChar separator = QDir::separator();
    // The path is built with native separators and ends in one, so imagePrefixFor can append names
    // from configwindow.xml directly.
    configWindowPath = BaseUtils::getDataDir() + separator + QStringLiteral("config") + separator
        + QStringLiteral("skin") + separator;
    if (parse(configWindowDocument, configWindowPath + QStringLiteral("configwindow.xml")))
        LOG_DEBUG() << "zaladowano configwindow.xml";
}

void SkinXMLParser::loadFile(const QString &fileName, const QString &imagesDir)
{
    // Both names are stored before the checks, so a refused file name still replaces the previous
    // ones.
    skinFileName = fileName;
    imagesPath = imagesDir;
    // Both prefixes get a trailing slash so names can be appended. path is changed in place, so
    // getPath also returns it with the slash.
    if (!imagesPath.endsWith(QLatin1Char('/')))
        imagesPath += QLatin1Char('/');
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    // The old tree is dropped first, so a refused or broken file leaves no skin loaded, and every
    // lookup then returns empty values.
    skinDocument.clear();
    // Only a single plain path component is accepted. For example, "../other.xml" and
    // "sub/skin.xml" are both refused.
    if (fileName.isEmpty() || !SkinPath::isPlainName(fileName)) {
        LOG_DEBUG() << "Skin file name refused:" << fileName;
        return;
    }
    // With language "en" and an existing folder path/en, the file is read from path + "en" +
    // separator + fileName; otherwise it is read straight from path.
    const QString folder = languageDirExists() ? path + language + QDir::separator() : path;
    const QString file = folder + skinFileName;
    LOG_DEBUG() << "ładuje skin: " << file;
    if (parse(skinDocument, file))
        LOG_DEBUG() << "zaladowano xml";
}

bool SkinXMLParser::languageDirExists() const
{
    if (language.isEmpty())
        return false;
    if (!SkinPath::isPlainName(language)) {
        LOG_DEBUG() << "Skin language refused:" << language;
        return false;
    }
    // The file system is asked on every call, so loadFile and getContent can pick different
    // folders if the language folder appears or goes away in between.
    return QFileInfo(path + QDir::separator() + language).isDir();
}

QString SkinXMLParser::getContent() const
{
    const QString fileName = QStringLiteral("window_content.html");
    const QString folder = languageDirExists() ? path + language + QDir::separator() : path;
    const QString file = folder + fileName;
    LOG_DEBUG() << "get content: " << file;
    QFile page(file);
    // A missing or unreadable page gives a null string rather than an error.
    if (!page.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream stream(&page);
    // The page is decoded as UTF-8 whatever the system locale is.
    stream.setCodec("UTF-8");
    return stream.readAll();
}

// Validation

bool SkinXMLParser::checkXML() const
{
    // Each window section must hold every one of these as a direct child. Extra children are
    // allowed, and their order does not matter.
    static const QStringList required = {
        QStringLiteral("outerleft"),      QStringLiteral("left"),
        QStringLiteral("outerright"),     QStringLiteral("right"),
        QStringLiteral("outertop"),       QStringLiteral("top"),
        QStringLiteral("outerbottom"),    QStringLiteral("bottom"),
        QStringLiteral("mask"),           QStringLiteral("leftimage"),
        QStringLiteral("rightimage"),     QStringLiteral("topimage"),
        QStringLiteral("bottomimage"),    QStringLiteral("topleftimage"),
        QStringLiteral("toprightimage"),  QStringLiteral("bottomleftimage"),
        QStringLiteral("bottomrightimage"),
    };
    const SkinDocument &document = skinDocument;
    const int root = document.root();
    // An empty tree, left by no load or by a failed parse, also fails here because root() gives
    // -1.
    if (root < 0 || document.nodeName(root) != QLatin1String("skin")) {
        LOG_DEBUG() << "Zły format pliku: " << path + skinFileName;
        return false;
    }
    const auto complete = [&](int section) {
        // Flags are set by index into required, so a repeated element simply sets the same flag
        // again.
        QVector<bool> found(required.size(), false);
        for (int child = document.firstChild(section); child >= 0;
             child = document.nextSibling(child)) {
            const int at = required.indexOf(document.nodeName(child));
            if (at >= 0)
                found[at] = true;
        }
        return !found.contains(false);
    };
    // The main window must be the root's very first child node, not just its first element, so a
    // comment or processing instruction before it fails the check.
    const int main = document.firstChild(root);
    if (main < 0 || document.nodeName(main) != mainWindow || !complete(main))
        return false;
    // The chat window can be any later sibling element of the main window.
    const int chat = document.nextSiblingElement(main, chatWindow);
    return chat >= 0 && complete(chat);
}

// Element values, sizes and frame images

const SkinDocument &SkinXMLParser::documentFor(const QString &window) const
{
    // Every name other than "configwindow", including unknown ones, reads from the skin file.
    return window == configWindow ? configWindowDocument : skinDocument;
}

QString SkinXMLParser::imagePrefixFor(const QString &window) const
{
    return window == configWindow ? configWindowPath : imagesPath;
}

SkinXMLParser::Found SkinXMLParser::findWindow(const QString &window) const
{
    const SkinDocument &document = documentFor(window);
    return Found{&document, document.firstChildElement(document.root(), window)};
}

QString SkinXMLParser::getElementValue(const QString &window, const QString &element) const
{
    const Found found = findWindow(window);
    if (!found)
        return QString();
    // Element lookups go one level deep: the element must be a direct child of the window section.
    const int value = found.document->firstChildElement(found.node, element);
    return value < 0 ? QString() : found.document->firstChildValue(value);
}

int SkinXMLParser::intValue(const QString &window, const QString &element) const
{
    // Missing or non-numeric text reads as 0 because a failed toInt returns 0. For example, "12px"
    // gives 0.
    return getElementValue(window, element).toInt(nullptr, 10);
}

int SkinXMLParser::getLeftMargin(const QString &window) const
{
    return intValue(window, QStringLiteral("left"));
}

int SkinXMLParser::getRightMargin(const QString &window) const
{
    return intValue(window, QStringLiteral("right"));
}

int SkinXMLParser::getTopMargin(const QString &window) const
{
    return intValue(window, QStringLiteral("top"));
}

int SkinXMLParser::getBottomMargin(const QString &window) const
{
    return intValue(window, QStringLiteral("bottom"));
}

int SkinXMLParser::getShowValue(const QString &window) const
{
    return intValue(window, QStringLiteral("show"));
}

QPair<QString, QString> SkinXMLParser::getMainMenuStyle() const
{
    // The pair holds the menu bar style first and the menu style second, both taken from the skin
    // file's main window.
    return qMakePair(getElementValue(mainWindow, QStringLiteral("mainmenubarstyle")),
                     getElementValue(mainWindow, QStringLiteral("mainmenustyle")));
}

AppSizes *SkinXMLParser::getAllSizes(const QString &window) const
{
    auto *sizes = new AppSizes();
    sizes->setOuterLeft(intValue(window, QStringLiteral("outerleft")));
    sizes->setOuterRight(intValue(window, QStringLiteral("outerright")));
    sizes->setOuterTop(intValue(window, QStringLiteral("outertop")));
    sizes->setOuterBottom(intValue(window, QStringLiteral("outerbottom")));
    sizes->setLeft(intValue(window, QStringLiteral("left")));
    sizes->setRight(intValue(window, QStringLiteral("right")));
    sizes->setTop(intValue(window, QStringLiteral("top")));
    sizes->setBottom(intValue(window, QStringLiteral("bottom")));
    sizes->setMinWidth(intValue(window, QStringLiteral("minwidth")));
    sizes->setMinHeight(intValue(window, QStringLiteral("minheight")));
    // Dock edges tell absence apart from zero: missing or empty text gives -1, "0" gives 0, and
    // other non-numeric text still gives 0.
    const auto dockEdge = [&](const char *element) {
        const QString text = getElementValue(window, QLatin1String(element));
        return text.isEmpty() ? -1 : text.toInt(nullptr, 10);
    };
    sizes->setDockEdgeLeft(dockEdge("dockedgeleft"));
    sizes->setDockEdgeRight(dockEdge("dockedgeright"));
    sizes->setDockEdgeTop(dockEdge("dockedgetop"));
    sizes->setDockEdgeBottom(dockEdge("dockedgebottom"));
    sizes->computeFull();
    return sizes;
}

AppSizes *SkinXMLParser::getMainWindowAllSizes() const
{
    return getAllSizes(mainWindow);
}

AppSizes *SkinXMLParser::getChatWindowAllSizes() const
{
    return getAllSizes(chatWindow);
}

AppSizes *SkinXMLParser::getConfigWindowAllSizes() const
{
    return getAllSizes(configWindow);
}

AppImages *SkinXMLParser::getAllImages(const QString &window) const
{
    auto *images = new AppImages();
    const QString prefix = imagePrefixFor(window);
    // Each image is optional. An empty name skips its setter, and a name that escapes the prefix's
    // folder, such as "../../x.png", is logged and skipped.
    const auto load = [&](const char *element, void (AppImages::*setter)(const QString &)) {
        const QString name = getElementValue(window, QLatin1String(element));
        if (name.isEmpty())
            return;
        if (!SkinPath::staysInside(prefix, name)) {
            LOG_DEBUG() << "Skin image outside its folder ignored:" << name;
            return;
        }
        (images->*setter)(prefix + name);
    };
    load("mask", &AppImages::setMask);
    load("topleftimage", &AppImages::setTopLeft);
    load("toprightimage", &AppImages::setTopRight);
    load("bottomleftimage", &AppImages::setBottomLeft);
    load("bottomrightimage", &AppImages::setBottomRight);
    load("topimage", &AppImages::setTop);
    load("bottomimage", &AppImages::setBottom);
    load("leftimage", &AppImages::setLeft);
    load("rightimage", &AppImages::setRight);
    return images;
}

AppImages *SkinXMLParser::getMainWindowAllImages() const
{
    return getAllImages(mainWindow);
}

AppImages *SkinXMLParser::getChatWindowAllImages() const
{
    return getAllImages(chatWindow);
}

AppImages *SkinXMLParser::getConfigWindowAllImages() const
{
    return getAllImages(configWindow);
}
