/*
 * Loads a skin by name into the shared SkinXMLParser and builds its window page with HtmlParser.
 * If the named skin fails, it tries the standard skin once. loadSkin must succeed before load
 * reads the parser's content, because both use the same parser instance.
 */
#include "skinsequence.h"

#include <QFileInfo>

#include <logline.h>

#include "SkinUtils/skinxmlparser.h"
#include "htmlparser.h"
#include "skinfinder.h"

// A skin is usable only if its XML file exists as a regular file and passes checkXML. Any other
// case logs a warning and returns false.
bool SkinSequence::loadSkin(const QString &name, const QString &language)
{
    const SkinFinder finder;
    const QString directory = finder.getDirectoryForSkin(name);
    const QString file = SkinFinder::addXMLEnd(name);
    // The empty-directory test comes first, so a skin the finder does not know about is never
    // looked up relative to the current directory.
    if (directory.isEmpty() || !QFileInfo(directory + file).isFile()) {
        LOG_WARNING() << "!!! Skin" << name << "is missing: no file" << directory + file;
        return false;
    }
    // The parser is one shared instance, so setting its path and language here changes them for
    // everyone who uses it afterwards.
    SkinXMLParser *reader = SkinXMLParser::getInstance();
    reader->setPath(directory);
    reader->setLanguage(language);
    reader->loadFile(file, directory);
    if (!reader->checkXML()) {
        LOG_WARNING() << "!!! Skin" << name << "cannot be used:" << directory + file
                      << "fails the skin check";
        return false;
    }
    return true;
}

QString SkinSequence::load(const QString &name, const QString &language, QString *page)
{
    QString used = name;
    // There is only one fallback. If the standard skin also fails, load returns an empty name and
    // never writes *page.
    if (!loadSkin(used, language)) {
        used = SkinFinder::getStandardSkin(name);
        LOG_WARNING() << "!!! Loading the standard skin" << used << "instead of" << name;
        if (!loadSkin(used, language))
            return QString();
    }
    SkinXMLParser *reader = SkinXMLParser::getInstance();
    // Missing icons are only logged; the page is still assembled.
    if (!reader->loadAllIcons())
        LOG_WARNING() << "!!! Not every icon list of skin" << used << "could be read";
    if (!reader->loadBookmarkIcons())
        LOG_WARNING() << "!!! Skin" << used << "lacks a bookmark icon";
    reader->extractAllIcons();

    HtmlParser assembler(reader->getContent());
    assembler.addScriptAndCss(reader->getPath());
    assembler.replace(QStringLiteral("css/"), reader->getPath());
    *page = assembler.getContent();
    return used;
}
