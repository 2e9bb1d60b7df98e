#include "htmlparser.h"

#include <QCoreApplication>
#include <QFile>
#include <QtAlgorithms>
#include <QVector>

#include <cstring>
#include <limits>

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

// Sixteen characters of the page as bytes, for comparing them with ASCII marks at once: a
// character beyond Latin-1 becomes 0 or 255, never a mark.
inline __m128i sixteenAt(const QChar *chars)
{
    return _mm_packus_epi16(eightAt(chars), eightAt(chars + 8));
}
#endif

// The first ">" at or after the position, or -1.
int tagEndFrom(const QChar *chars, int size, int position)
{
    int at = position;
#ifdef __SSE2__
    const __m128i greaterThan = _mm_set1_epi16('>');
    for (; at + 8 <= size; at += 8) {
        const uint hits = uint(_mm_movemask_epi8(_mm_cmpeq_epi16(eightAt(chars + at), greaterThan)));
        if (hits)
            return at + int(qCountTrailingZeroBits(hits) / 2);
    }
#endif
    for (; at < size; ++at) {
        if (chars[at] == QLatin1Char('>'))
            return at;
    }
    return -1;
}

// The first place of a Latin-1 needle in the text, or -1. The page is read straight
// through: its first, second and last characters are compared sixteen places at a time.
int findLatin1(const QString &text, QLatin1String needle)
{
    const int length = needle.size();
    const int size = text.size();
    const QChar *chars = text.constData();
    const auto matchesAt = [&](int at) {
        for (int i = 0; i < length; ++i) {
            if (chars[at + i] != QLatin1Char(needle.data()[i]))
                return false;
        }
        return true;
    };
    int at = 0;
#ifdef __SSE2__
    if (length >= 2) {
        const __m128i first = _mm_set1_epi8(needle.data()[0]);
        const __m128i second = _mm_set1_epi8(needle.data()[1]);
        const __m128i last = _mm_set1_epi8(needle.data()[length - 1]);
        for (; at + length + 15 <= size; at += 16) {
            const __m128i candidates = _mm_and_si128(
                _mm_and_si128(_mm_cmpeq_epi8(sixteenAt(chars + at), first),
                              _mm_cmpeq_epi8(sixteenAt(chars + at + 1), second)),
                _mm_cmpeq_epi8(sixteenAt(chars + at + length - 1), last));
            uint hits = uint(_mm_movemask_epi8(candidates));
            while (hits) {
                const int position = at + int(qCountTrailingZeroBits(hits));
                if (matchesAt(position))
                    return position;
                hits &= hits - 1;
            }
        }
    }
#endif
    for (; at + length <= size; ++at) {
        if (matchesAt(at))
            return at;
    }
    return -1;
}

// Walks the divs of a page in page order, as the banner placement counts them: an opening
// "<div" goes one level down; a closing "</div", or the "/>" that ends the tag at hand when
// no other ">" comes before it, goes one level up.
class DivWalk
{
public:
    explicit DivWalk(const QString &text) : chars(text.constData()), size(text.size()) {}

    // The first opening from the position on whose tag holds the target place, when the
    // walk stands at the top level there; -1 when it stands deeper or no such opening comes.
    int placeholder(int from, int target)
    {
        targetPlace = target;
        depth = 0;
        scan = from;
        pending = selfClose(scan);
        int at = qMax(from, 0);
#ifdef __SSE2__
        // A div mark starts with "<d" or "</d": sixteen places at a time are tested for
        // those, and only the few found are looked at closer.
        const __m128i lessThan = _mm_set1_epi8('<');
        const __m128i slash = _mm_set1_epi8('/');
        const __m128i d = _mm_set1_epi8('d');
        for (; at + 18 <= size && at < target; at += 16) {
            const __m128i second = sixteenAt(chars + at + 1);
            const __m128i mark = _mm_and_si128(
                _mm_cmpeq_epi8(sixteenAt(chars + at), lessThan),
                _mm_or_si128(_mm_cmpeq_epi8(second, d),
                             _mm_and_si128(_mm_cmpeq_epi8(second, slash),
                                           _mm_cmpeq_epi8(sixteenAt(chars + at + 2), d))));
            uint hits = uint(_mm_movemask_epi8(mark));
            while (hits) {
                const int position = at + int(qCountTrailingZeroBits(hits));
                if (position >= target)
                    return -1;
                const int found = step(position);
                if (found != Walking)
                    return found;
                hits &= hits - 1;
            }
        }
#endif
        for (; at < target && at + 2 < size; ++at) {
            if (chars[at] != QLatin1Char('<')
                || !(chars[at + 1] == QLatin1Char('d')
                     || (chars[at + 1] == QLatin1Char('/') && chars[at + 2] == QLatin1Char('d'))))
                continue;
            const int found = step(at);
            if (found != Walking)
                return found;
        }
        return -1;
    }

private:
    enum { Walking = -2 };

    // One place that may start a div mark; Walking while the placeholder is still ahead.
    int step(int position)
    {
        // "<div" or "</div": the marks found start with "<d" or "</d".
        const bool opening = chars[position + 1] == QLatin1Char('d');
        const int name = opening ? position + 2 : position + 3;
        if (name + 2 > size || chars[name] != QLatin1Char('i') || chars[name + 1] != QLatin1Char('v')
            || position < scan)
            return Walking;
        // A self-closing end before this mark closes first.
        if (pending >= 0 && pending < position) {
            --depth;
            scan = pending + 1;
            pending = selfClose(scan);
        }
        if (!opening) {
            // A self-closing end still ahead closes before any "</div" on the way to it.
            if (pending < 0) {
                --depth;
                scan = position + 1;
                pending = selfClose(scan);
            }
            return Walking;
        }
        ++depth;
        scan = position + 1;
        const int end = tagEnd(scan);
        if (targetPlace > position && (end < 0 || targetPlace < end))
            return depth == 1 ? position : -1;
        pending = end - 1 >= scan && chars[end - 1] == QLatin1Char('/') ? end - 1 : -1;
        return Walking;
    }

    // The first ">" at or after the position, or -1. The walk only moves on, and from
    // anywhere up to the last end found that end is still the first: the text is read once.
    int tagEnd(int position)
    {
        if (position < knownFrom || (knownEnd >= 0 && position > knownEnd)) {
            knownFrom = position;
            knownEnd = tagEndFrom(chars, size, position);
        }
        return knownEnd;
    }

    // The "/" of a "/>" that is the first ">" at or after the position, or -1.
    int selfClose(int position)
    {
        const int end = tagEnd(position);
        return end - 1 >= position && chars[end - 1] == QLatin1Char('/') ? end - 1 : -1;
    }

    const QChar *chars;
    const int size;
    int targetPlace = -1;
    int depth = 0;
    int scan = 0;
    int pending = -1;
    // The last tag end looked for: the first ">" from knownFrom on is knownEnd.
    int knownFrom = std::numeric_limits<int>::max();
    int knownEnd = -1;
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
    // brings a run next to another mark, so every run can be judged where it stands, on the
    // page as it was; the tidied page is written beside it.
    const int size = content.size();
    if (size == 0)
        return;
    const QChar *text = content.constData();
    QString tidied;
    // Room for the head's scripts and the banner spares the copies that growing it would take.
    tidied.reserve(size + 4096);
    tidied.resize(size);
    QChar *out = tidied.data();
    int written = 0; // the tidied text so far ends here
    int kept = 0;    // text from here on has not been written yet
    const auto isSpace = [&](int at) { return text[at] == QLatin1Char(' '); };
    const auto removeRun = [&](int at) {
        int runStart = at;
        while (runStart > kept && isSpace(runStart - 1))
            --runStart;
        int runEnd = at;
        while (runEnd < size && isSpace(runEnd))
            ++runEnd;
        std::memcpy(out + written, text + kept, size_t(runStart - kept) * sizeof(QChar));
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
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i lessThan = _mm_set1_epi8('<');
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i greaterThan = _mm_set1_epi8('>');
    // The first place is judged on its own, so that every block can look one back.
    for (; at < 1 && at < size; ++at) {
        if (marksRun(at))
            removeRun(at);
    }
    // Sixteen places at a time; only the spaces beside a mark are looked at closer.
    for (; at + 17 <= size; at += 16) {
        const __m128i previous = sixteenAt(text + at - 1);
        const __m128i afterMark = _mm_or_si128(_mm_cmpeq_epi8(previous, lessThan),
                                               _mm_cmpeq_epi8(previous, slash));
        const __m128i beforeMark = _mm_cmpeq_epi8(sixteenAt(text + at + 1), greaterThan);
        const __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(sixteenAt(text + at), space),
                                          _mm_or_si128(afterMark, beforeMark));
        uint hits = uint(_mm_movemask_epi8(hit));
        while (hits) {
            const int position = at + int(qCountTrailingZeroBits(hits));
            if (position >= kept)
                removeRun(position);
            hits &= hits - 1;
        }
    }
#endif
    for (; at < size; ++at) {
        if (marksRun(at))
            removeRun(at);
    }
    std::memcpy(out + written, text + kept, size_t(size - kept) * sizeof(QChar));
    tidied.resize(written + size - kept);
    content = std::move(tidied);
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
    const int id = findLatin1(content, QLatin1String("id=\"advertbanner\""));
    if (id < 0 || id < body)
        return false;
    const int placeholder = DivWalk(content).placeholder(body + 1, id);
    if (placeholder < 0)
        return false;

    const int selfClose = content.indexOf(QLatin1String("/>"), placeholder);
    const int close = content.indexOf(QLatin1String("</div"), placeholder);
    const int endMark = selfClose < 0 ? close : (close < 0 ? selfClose : qMin(selfClose, close));
    if (endMark < 0)
        return false;
    const int last = content.indexOf(QLatin1Char('>'), endMark + 1);
    if (last < 0)
        return false;

    // Every copy of the placeholder goes. Each holds the banner's id, whose first place lies
    // in the placeholder itself, so none starts before it.
    const QString text = content.mid(placeholder, last + 1 - placeholder);
    QVector<int> copies;
    for (int at = placeholder; at >= 0; at = content.indexOf(text, at + text.size()))
        copies.append(at);
    replaceAt(copies, text.size(), advert);
    return true;
}

void HtmlParser::erase(const QString &)
{
}
