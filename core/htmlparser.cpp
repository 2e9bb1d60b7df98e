#include "htmlparser.h"

#include <QCoreApplication>
#include <QFile>
#include <QtAlgorithms>
#include <QStringMatcher>
#include <QVector>

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <baseutils.h>
#include <htmlsanitizer.h>
#include <logline.h>

namespace {

#ifdef __SSE2__
// Eight characters of the page, for comparing them at once.
inline __m128i eightAt(const QChar *chars)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars));
}
#endif

// Where divs open ("<div") and close ("</div") and where the banner's id attribute first
// stands, gathered in one pass over the page; "next at or after" questions then only move
// forward.
class PageMarks
{
public:
    explicit PageMarks(const QString &text) : chars(text.constData()), size(text.size())
    {
        int at = 0;
#ifdef __SSE2__
        // Only "<d", "</d" and "id=" are looked at closer: eight places at a time.
        const __m128i lessThan = _mm_set1_epi16('<');
        const __m128i slash = _mm_set1_epi16('/');
        const __m128i d = _mm_set1_epi16('d');
        const __m128i i = _mm_set1_epi16('i');
        const __m128i equals = _mm_set1_epi16('=');
        const auto load = [this](int position) { return eightAt(chars + position); };
        for (; at + 10 <= size; at += 8) {
            const __m128i first = load(at);
            const __m128i second = load(at + 1);
            const __m128i third = load(at + 2);
            const __m128i tag = _mm_cmpeq_epi16(first, lessThan);
            const __m128i secondD = _mm_cmpeq_epi16(second, d);
            const __m128i thirdD = _mm_cmpeq_epi16(third, d);
            const __m128i divStart = _mm_and_si128(tag, secondD);
            const __m128i divEnd = _mm_and_si128(_mm_and_si128(tag, _mm_cmpeq_epi16(second, slash)), thirdD);
            const __m128i id = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi16(first, i), secondD),
                                             _mm_cmpeq_epi16(third, equals));
            uint hits = uint(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(divStart, divEnd), id)));
            while (hits) {
                const uint bit = qCountTrailingZeroBits(hits);
                classify(at + int(bit / 2));
                hits &= ~(3u << bit);
            }
        }
#endif
        for (; at < size; ++at)
            classify(at);
    }

    int bannerId() const { return banner; }
    const QVector<int> &divStarts() const { return openings; }
    int opening(int position) { return next(openings, &openingIndex, position); }
    int closing(int position) { return next(closings, &closingIndex, position); }

    // The first ">" at or after the position; tags are short, so a plain walk finds it.
    int tagEnd(int position) const
    {
        for (int at = qMax(position, 0); at < size; ++at) {
            if (chars[at] == QLatin1Char('>'))
                return at;
        }
        return -1;
    }

private:
    void classify(int at)
    {
        if (matches(at, "<div"))
            openings.append(at);
        else if (matches(at, "</div"))
            closings.append(at);
        else if (banner < 0 && matches(at, "id=\"advertbanner\""))
            banner = at;
    }

    bool matches(int at, const char *text) const
    {
        for (; *text; ++text, ++at) {
            if (at >= size || chars[at] != QLatin1Char(*text))
                return false;
        }
        return true;
    }

    static int next(const QVector<int> &marks, int *index, int position)
    {
        while (*index < marks.size() && marks.at(*index) < position)
            ++*index;
        return *index < marks.size() ? marks.at(*index) : -1;
    }

    const QChar *chars;
    const int size;
    QVector<int> openings;
    QVector<int> closings;
    int banner = -1;
    int openingIndex = 0;
    int closingIndex = 0;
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
    // One pass does what the three passes over the page do, one after the other: spaces
    // after "<", before ">" and after "/" go. A removal never joins two runs of spaces or
    // brings a run next to another mark, so every run can be judged where it stands.
    const int size = content.size();
    if (size == 0)
        return;
    // The page is copied here at the latest; room for the head's scripts and the banner
    // spares the copies that growing it would take.
    content.reserve(size + 4096);
    QChar *text = content.data();
    int written = 0; // the tidied text so far ends here
    int kept = 0;    // text from here on has not been moved yet
    const auto isSpace = [&](int at) { return text[at] == QLatin1Char(' '); };
    const auto removeRun = [&](int at) {
        // Nothing before this run has been moved over it or over the characters beside it.
        int runStart = at;
        while (runStart > kept && isSpace(runStart - 1))
            --runStart;
        int runEnd = at;
        while (runEnd < size && isSpace(runEnd))
            ++runEnd;
        if (written != kept)
            std::memmove(text + written, text + kept, size_t(runStart - kept) * sizeof(QChar));
        written += runStart - kept;
        kept = runEnd;
    };
    int at = 0;
    // A space that follows "<" or "/", or that comes right before ">", marks a run to remove.
    const auto marksRun = [&](int position) {
        if (!isSpace(position) || position < kept)
            return false;
        const QChar before = position > 0 ? text[position - 1] : QChar();
        return before == QLatin1Char('<') || before == QLatin1Char('/')
            || (position + 1 < size && text[position + 1] == QLatin1Char('>'));
    };
#ifdef __SSE2__
    const __m128i space = _mm_set1_epi16(' ');
    const __m128i lessThan = _mm_set1_epi16('<');
    const __m128i slash = _mm_set1_epi16('/');
    const __m128i greaterThan = _mm_set1_epi16('>');
    const auto load = [text](int position) { return eightAt(text + position); };
    // The first place is judged on its own, so that every block can look one back.
    for (; at < 1 && at < size; ++at) {
        if (marksRun(at))
            removeRun(at);
    }
    for (; at + 9 <= size; at += 8) {
        const __m128i previous = load(at - 1);
        const __m128i next = load(at + 1);
        const __m128i afterMark = _mm_or_si128(_mm_cmpeq_epi16(previous, lessThan),
                                               _mm_cmpeq_epi16(previous, slash));
        const __m128i hit = _mm_and_si128(_mm_cmpeq_epi16(load(at), space),
                                          _mm_or_si128(afterMark, _mm_cmpeq_epi16(next, greaterThan)));
        uint hits = uint(_mm_movemask_epi8(hit));
        if (!hits)
            continue;
        // Reading stays on the page as it was: every character at or after "kept" and the
        // one before it are still in place.
        while (hits) {
            const uint bit = qCountTrailingZeroBits(hits);
            const int position = at + int(bit / 2);
            if (position >= kept)
                removeRun(position);
            hits &= ~(3u << bit);
        }
    }
#endif
    for (; at < size; ++at) {
        if (marksRun(at))
            removeRun(at);
    }
    if (written != kept)
        std::memmove(text + written, text + kept, size_t(size - kept) * sizeof(QChar));
    content.truncate(written + size - kept);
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

void HtmlParser::replaceAt(const QVector<int> &positions, int length, const QString &text)
{
    // The page changes size once; the pieces between the places move to where they belong,
    // in the order that never overwrites a piece still to be moved.
    if (positions.isEmpty())
        return;
    const int oldSize = content.size();
    const int growth = positions.size() * (text.size() - length);
    if (growth > 0)
        content.resize(oldSize + growth);
    QChar *page = content.data();
    const size_t unit = sizeof(QChar);
    if (growth > 0) {
        int source = oldSize;
        int target = oldSize + growth;
        for (int i = positions.size() - 1; i >= 0; --i) {
            const int after = positions.at(i) + length;
            target -= source - after;
            std::memmove(page + target, page + after, size_t(source - after) * unit);
            target -= text.size();
            std::memcpy(page + target, text.constData(), size_t(text.size()) * unit);
            source = positions.at(i);
        }
    } else {
        int source = 0;
        int target = 0;
        for (int position : positions) {
            std::memmove(page + target, page + source, size_t(position - source) * unit);
            target += position - source;
            std::memcpy(page + target, text.constData(), size_t(text.size()) * unit);
            target += text.size();
            source = position + length;
        }
        std::memmove(page + target, page + source, size_t(oldSize - source) * unit);
        content.truncate(target + oldSize - source);
    }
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
    // Nothing past the head is searched.
    const QStringRef head = content.leftRef(end);
    int found = text.isEmpty() ? -1 : head.indexOf(text, qBound(0, headStart, end));
    if (found < 0) {
        LOG_DEBUG() << "Nie znaleziono w HEAD " << text;
        return false;
    }
    if (!directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    const QString prefix = BaseUtils::escapeHtmlString(directory);
    // Occurrences are searched in the page as it was, so the directories put in front can
    // never be found again, whatever they hold.
    QVector<int> positions;
    for (; found >= 0; found = head.indexOf(text, found + 1))
        positions.append(found);
    replaceAt(positions, 0, prefix);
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
    const int body = content.indexOf(QLatin1String("<body>"));
    if (body <= 0)
        return false;
    PageMarks marks(content);
    const int id = marks.bannerId();
    if (id < 0 || id < body)
        return false;

    // Walks the divs of the body, each search going forward from where the last one ended.
    // A closing mark is the end of the tag at hand when it closes itself ("/>" before any
    // other ">"), else the next "</div".
    int depth = 0;
    int scan = body + 1;
    int placeholder = -1;
    while (placeholder < 0) {
        const int end = marks.tagEnd(scan);
        const bool selfClosing = end - 1 >= scan && content.at(end - 1) == QLatin1Char('/');
        const int closing = selfClosing ? end - 1 : marks.closing(scan);
        const int opening = marks.opening(scan);
        if (opening < 0)
            return false;
        if (closing >= 0 && closing < opening) {
            --depth;
            scan = closing + 1;
            continue;
        }
        ++depth;
        scan = opening + 1;
        const int openingEnd = marks.tagEnd(scan);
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

    // Every copy of the placeholder goes, as the page holds them one after the other. Each
    // begins with "<div", so only the div starts need comparing.
    const QString text = content.mid(placeholder, last + 1 - placeholder);
    QVector<int> copies;
    for (int at : marks.divStarts()) {
        if ((copies.isEmpty() || at >= copies.last() + text.size())
            && content.midRef(at, text.size()) == text)
            copies.append(at);
    }
    replaceAt(copies, text.size(), advert);
    return true;
}

void HtmlParser::erase(const QString &)
{
}
