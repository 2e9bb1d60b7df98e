#include "communityembeddedtreeview.h"

#include <QUrl>

#include "TreeView/webtreeitem.h"

namespace {

const QLatin1String escapedOpen("&lt;");
const QLatin1String escapedClose("&gt;");

// Both scanners read one escaped tag starting at "&lt;" and give the position just behind
// it, or -1 when the text there is not such a tag.
class Scanner
{
public:
    Scanner(const QString &text, int at) : text(text), at(at) {}

    void skipSpaces()
    {
        while (at < text.size() && text.at(at).isSpace())
            ++at;
    }
    bool skipSpacesAtLeastOnce()
    {
        const int start = at;
        skipSpaces();
        return at > start;
    }
    bool take(QLatin1String word)
    {
        if (!text.midRef(at).startsWith(word))
            return false;
        at += word.size();
        return true;
    }
    bool take(QLatin1Char c)
    {
        if (at >= text.size() || text.at(at) != c)
            return false;
        ++at;
        return true;
    }
    // White space, then "&gt;".
    bool close()
    {
        skipSpaces();
        return take(escapedClose);
    }

    const QString &text;
    int at;
};

// "&lt;" [ws] ( [/] [ws] (i|b|em|html) | br [ws] / ) [ws] "&gt;"; the tag's own text (slash,
// name and the blanks between) goes to tag.
int scanFormattingTag(const QString &text, int start, QString &tag)
{
    Scanner scan(text, start + escapedOpen.size());
    scan.skipSpaces();
    const int tagStart = scan.at;
    if (scan.take(QLatin1String("br"))) {
        scan.skipSpaces();
        if (scan.take(QLatin1Char('/'))) {
            const int tagEnd = scan.at;
            if (scan.close()) {
                tag = text.mid(tagStart, tagEnd - tagStart);
                return scan.at;
            }
        }
        scan.at = tagStart;
    }
    if (scan.take(QLatin1Char('/')))
        scan.skipSpaces();
    const bool named = scan.take(QLatin1String("html")) || scan.take(QLatin1String("em"))
        || scan.take(QLatin1Char('i')) || scan.take(QLatin1Char('b'));
    if (!named)
        return -1;
    const int tagEnd = scan.at;
    if (!scan.close())
        return -1;
    tag = text.mid(tagStart, tagEnd - tagStart);
    return scan.at;
}

// "&lt;" [ws] img ws+ src= SOURCE [ws] / [ws] "&gt;", SOURCE the shortest run of
// non-blanks after which the rest follows.
int scanImage(const QString &text, int start, QString &source)
{
    Scanner scan(text, start + escapedOpen.size());
    scan.skipSpaces();
    if (!scan.take(QLatin1String("img")) || !scan.skipSpacesAtLeastOnce()
        || !scan.take(QLatin1String("src=")))
        return -1;
    const int sourceStart = scan.at;
    for (int end = sourceStart + 1; end <= text.size() && !text.at(end - 1).isSpace(); ++end) {
        Scanner rest(text, end);
        rest.skipSpaces();
        if (rest.take(QLatin1Char('/')) && rest.close()) {
            source = text.mid(sourceStart, end - sourceStart);
            return rest.at;
        }
    }
    return -1;
}

// A source stands unquoted in the restored tag: only a web address whose text holds no
// markup, quotes or entities other than an escaped "&".
bool isSafeImageSource(const QString &source)
{
    for (const QChar c : source) {
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('"')
            || c == QLatin1Char('\''))
            return false;
    }
    QString plain = source;
    plain.replace(QLatin1String("&amp;"), QLatin1String("\n"));
    if (plain.contains(QLatin1Char('&')))
        return false;
    plain.replace(QLatin1Char('\n'), QLatin1Char('&'));
    const QUrl url(plain, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Replaces, from left to right, each escaped tag that the scan accepts by what make gives;
// replaced text is not searched again.
template <class Scan, class Make>
QString replaceTags(const QString &text, Scan scan, Make make)
{
    int found = text.indexOf(escapedOpen);
    if (found < 0)
        return text;
    QString result;
    int copied = 0;
    while (found >= 0) {
        QString captured;
        const int end = scan(text, found, captured);
        QString replacement;
        if (end < 0 || !make(captured, replacement)) {
            found = text.indexOf(escapedOpen, end < 0 ? found + 1 : end);
            continue;
        }
        result.append(text.constData() + copied, found - copied);
        result += replacement;
        copied = end;
        found = text.indexOf(escapedOpen, end);
    }
    if (copied == 0)
        return text;
    result.append(text.constData() + copied, text.size() - copied);
    return result;
}

} // namespace

CommunityEmbeddedTreeView::CommunityEmbeddedTreeView(QWebView *view, QString name)
    : EmbeddedTreeView(view, std::move(name))
{
}

CommunityEmbeddedTreeView::~CommunityEmbeddedTreeView() = default;

QString CommunityEmbeddedTreeView::toXml(WebTreeItem *item)
{
    return restoreTags(item->toXML());
}

QString CommunityEmbeddedTreeView::restoreTags(const QString &markup)
{
    const QString formatted =
        replaceTags(markup, scanFormattingTag, [](const QString &tag, QString &replacement) {
            replacement = QLatin1Char('<') + tag + QLatin1Char('>');
            return true;
        });
    return replaceTags(formatted, scanImage, [](const QString &source, QString &replacement) {
        if (!isSafeImageSource(source))
            return false;
        replacement = QLatin1String("<img src=") + source + QLatin1String("/>");
        return true;
    });
}
