#include "htmlparser.h"

#include <QCoreApplication>
#include <QFile>

#include <baseutils.h>
#include <htmlsanitizer.h>
#include <logline.h>

namespace {

// Removes the run of spaces after every occurrence of mark, in one pass.
QString dropSpacesAfter(const QString &text, QChar mark)
{
    const QString pattern = QString(mark) + QLatin1Char(' ');
    int found = text.indexOf(pattern);
    if (found < 0)
        return text;
    QString result;
    result.reserve(text.size());
    int from = 0;
    while (found >= 0) {
        result += text.midRef(from, found + 1 - from);
        from = found + 1;
        while (from < text.size() && text.at(from) == QLatin1Char(' '))
            ++from;
        found = text.indexOf(pattern, from);
    }
    result += text.midRef(from);
    return result;
}

// Removes the run of spaces before every ">", in one pass.
QString dropSpacesBeforeClose(const QString &text)
{
    const QLatin1String pattern(" >");
    int found = text.indexOf(pattern);
    if (found < 0)
        return text;
    QString result;
    result.reserve(text.size());
    int from = 0;
    while (found >= 0) {
        int runStart = found;
        while (runStart > from && text.at(runStart - 1) == QLatin1Char(' '))
            --runStart;
        result += text.midRef(from, runStart - from);
        from = found + 1; // the ">"
        found = text.indexOf(pattern, from);
    }
    result += text.midRef(from);
    return result;
}

// The first occurrence of a pattern at or after a position that only moves forward;
// each stretch of the text is searched once.
class ForwardSearch
{
public:
    ForwardSearch(const QString &text, QLatin1String pattern) : text(text), pattern(pattern) {}

    int from(int position)
    {
        if (found != notFound && found < position)
            found = text.indexOf(pattern, position);
        return found;
    }

private:
    static constexpr int notFound = -1;
    const QString &text;
    QLatin1String pattern;
    int found = -2; // not searched yet
};

} // namespace

HtmlParser::HtmlParser()
{
    setBaseDir(BaseUtils::getDataDir());
    buildDefaultHead();
}

HtmlParser::HtmlParser(const QString &page)
{
    setBaseDir(QCoreApplication::applicationDirPath());
    content = page;
    buildDefaultHead();
    parse();
}

HtmlParser::HtmlParser(const QString &fileName, const QString &directory)
    : fileName(fileName)
{
    setBaseDir(directory);
    buildDefaultHead();
    load(this->fileName, baseDir);
}

void HtmlParser::setBaseDir(const QString &directory)
{
    baseDir = directory;
    if (!baseDir.endsWith(QLatin1Char('/')))
        baseDir += QLatin1Char('/');
}

void HtmlParser::buildDefaultHead()
{
    const QString base = BaseUtils::escapeHtmlString(baseDir);
    defaultHead = QStringLiteral("<head><script src=\"") + base
        + QStringLiteral("data/js/prototype.js\"></script><script src=\"") + base
        + QStringLiteral("data/js/event.js\"></script><script src=\"") + base
        + QStringLiteral("data/treeview.js\"></script></head>");
}

bool HtmlParser::load(const QString &page)
{
    content = page;
    parse();
    return true;
}

bool HtmlParser::load(const QString &name, const QString &directory)
{
    content.clear();
    fileName = name;
    setBaseDir(directory);
    const QString path = baseDir + fileName;
    LOG_DEBUG() << "Loading : " << path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        LOG_DEBUG() << "Nie otwarto pliku: " << path;
        return false;
    }
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        const int end = line.indexOf('\0');
        if (end >= 0)
            line.truncate(end);
        content += QString::fromUtf8(line);
    }
    file.close();
    parse();
    return true;
}

void HtmlParser::parse()
{
    trim();
    findHead();
}

void HtmlParser::trim()
{
    content = dropSpacesAfter(content, QLatin1Char('<'));
    content = dropSpacesBeforeClose(content);
    content = dropSpacesAfter(content, QLatin1Char('/'));
}

int HtmlParser::findHead()
{
    const QLatin1String head("<head>");
    headStart = content.indexOf(head, 0, Qt::CaseInsensitive);
    if (headStart < 0) {
        LOG_DEBUG() << "Nie znaleziono otwarcia HEAD w pliku";
        const int html = content.indexOf(QLatin1String("<html>"), 0, Qt::CaseInsensitive);
        const int at = html < 0 ? 0 : html + 6;
        content.insert(at, defaultHead);
        headStart = content.indexOf(head, 0, Qt::CaseInsensitive);
        // A default head set without "<head>" still counts from where it went in.
        if (headStart < 0)
            headStart = at;
    }
    headEnd = content.indexOf(QLatin1String("</head>"), headStart, Qt::CaseInsensitive);
    if (headEnd < 0) {
        LOG_DEBUG() << "Nie znaleziono zamknięcia HEAD w pliku";
        headEnd = content.size();
    }
    return headStart;
}

int HtmlParser::clampedHeadEnd() const
{
    return qBound(0, headEnd, content.size());
}

void HtmlParser::append(const QString &text)
{
    content.insert(clampedHeadEnd(), text);
    findHead();
}

QString HtmlParser::addScriptAndCss(QString directory)
{
    if (!directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    const QString source = BaseUtils::escapeHtmlString(directory);
    const QString open = QStringLiteral("<script src=\"") + source;
    const QLatin1String close("\"></script>");
    append(open + QStringLiteral("treeview.js") + close + open + QStringLiteral("/tarnis.js") + close
           + open + QStringLiteral("/js/prototype.js") + close + open + QStringLiteral("/js/event.js")
           + close + open + QStringLiteral("/js/scriptaculous.js") + close + open
           + QStringLiteral("/tools.js") + close);
    return content;
}

bool HtmlParser::replace(const QString &text, QString directory)
{
    const int end = clampedHeadEnd();
    int found = text.isEmpty() ? -1 : content.indexOf(text, qBound(0, headStart, content.size()));
    if (found < 0 || found >= end) {
        LOG_DEBUG() << "Nie znaleziono w HEAD " << text;
        return false;
    }
    if (!directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    const QString prefix = BaseUtils::escapeHtmlString(directory);
    // Occurrences are searched in the page as it was, so the directories put in front can
    // never be found again, whatever they hold.
    QString result;
    result.reserve(content.size() + prefix.size() * 4);
    int copied = 0;
    while (found >= 0 && found < end) {
        result += content.midRef(copied, found - copied);
        result += prefix;
        copied = found;
        found = content.indexOf(text, found + 1);
    }
    result += content.midRef(copied);
    content = result;
    findHead();
    return true;
}

void HtmlParser::setDescription(const QString &markup)
{
    const int box = content.indexOf(QLatin1String("description_left_text"),
                                    qBound(0, headStart, content.size()), Qt::CaseInsensitive);
    const int linkEnd = box < 0 ? -1 : content.indexOf(QLatin1String("</a>"), box, Qt::CaseInsensitive);
    const int boxEnd = box < 0 ? -1 : content.indexOf(QLatin1String("</div>"), box, Qt::CaseInsensitive);
    if (linkEnd < 0 || boxEnd < 0 || boxEnd < linkEnd) {
        LOG_DEBUG() << "Problem z ustawieniem opisu";
        return;
    }
    const int textStart = content.lastIndexOf(QLatin1Char('>'), linkEnd - 1) + 1;
    content.replace(textStart, linkEnd - textStart, HtmlSanitizer::sanitize(markup));
}

void HtmlParser::prepareAdvert(const QString &markup)
{
    advert = QStringLiteral(
                 "<div id=\"advertbanner\" class=\"advert\" style=\"display: block;z-index: "
                 "2147483647;width: 300px; height: 60px; min-width: 300px; min-height: 60px; "
                 "max-width: 2000px; max-height: 200px; opacity: 1.0; visibility: visible; top: "
                 "auto; left: auto; right: auto; bottom: auto; margin: auto; padding: 0; border: 0 "
                 "none; position: relative; cursor: pointer; background-color: transparent; \">")
        + HtmlSanitizer::sanitize(markup) + QStringLiteral("</div>");
}

bool HtmlParser::setProperAdvert()
{
    const QLatin1String bannerId("id=\"advertbanner\"");
    const int body = content.indexOf(QLatin1String("<body>"));
    const int id = content.indexOf(bannerId);
    if (body <= 0 || id < 0 || id < body)
        return false;

    // Walks the divs of the body, each search going forward from where the last one ended.
    ForwardSearch selfClosing(content, QLatin1String("/>"));
    ForwardSearch tagEnd(content, QLatin1String(">"));
    ForwardSearch divEnd(content, QLatin1String("</div"));
    ForwardSearch divStart(content, QLatin1String("<div"));
    int depth = 0;
    int scan = body + 1;
    int placeholder = -1;
    while (placeholder < 0) {
        const int selfClose = selfClosing.from(scan);
        const int closing =
            selfClose >= 0 && tagEnd.from(scan) > selfClose ? selfClose : divEnd.from(scan);
        const int opening = divStart.from(scan);
        if (opening < 0)
            return false;
        if (closing >= 0 && closing < opening) {
            --depth;
            scan = closing + 1;
            continue;
        }
        ++depth;
        scan = opening + 1;
        const int openingEnd = tagEnd.from(scan);
        if (id > opening && (openingEnd < 0 || id < openingEnd)) {
            if (depth != 1)
                return false;
            placeholder = opening;
        }
    }

    const int selfClose = content.indexOf(QLatin1String("/>"), placeholder);
    const int close = content.indexOf(QLatin1String("</div"), placeholder);
    const int endMark = selfClose < 0 ? close : (close < 0 ? selfClose : qMin(selfClose, close));
    if (endMark < 0)
        return false;
    const int last = content.indexOf(QLatin1Char('>'), endMark + 1);
    if (last < 0)
        return false;
    content.replace(content.mid(placeholder, last + 1 - placeholder), advert);
    return true;
}

void HtmlParser::erase(const QString &)
{
}
