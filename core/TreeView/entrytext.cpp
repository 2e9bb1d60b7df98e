#include "entrytext.h"

#include <QDesktopServices>
#include <QUrl>

#include <limits>

#include <logline.h>

namespace {

const QLatin1String rawOpen("<");
const QLatin1String rawClose(">");
const QLatin1String escapedOpen("&lt;");
const QLatin1String escapedClose("&gt;");
const QLatin1String escapedBreak("&lt;br/&gt;");
const QLatin1String realBreak("<br/>");
const QLatin1String breakOpen("&lt;br");
// No text holds this many characters, so a larger limit cuts nothing; the sums made with a
// limit stay within int.
constexpr int noCut = std::numeric_limits<int>::max() / 2;

// The body's text with its tags stripped and "<" and ">" escaped, made only as far as it
// is asked for: an excerpt needs the first few hundred characters of a long body.
class StrippedBody
{
public:
    explicit StrippedBody(const QString &body) : body(body) {}

    // Appends text until it holds at least size characters or the body ends.
    void fill(int size)
    {
        const QChar *const data = body.constData();
        const int length = body.size();
        while (!complete && text.size() < size) {
            if (at >= length) {
                complete = true;
                break;
            }
            const QChar c = data[at];
            if (c == QLatin1Char('<')) {
                skipTag();
                continue;
            }
            if (c == QLatin1Char('>')) {
                text += escapedClose;
                ++at;
                continue;
            }
            int end = at + 1;
            const int stop = qMin(length, at + qMax(1, size - text.size()));
            while (end < stop && data[end] != QLatin1Char('<') && data[end] != QLatin1Char('>'))
                ++end;
            text.append(data + at, end - at);
            at = end;
        }
    }

    // Reads on while the text's end may be the start of an escaped line break. When the text
    // ends in such a break's blanks or slashes, the body's next ones are appended at once:
    // the break stays open through each of them.
    void growOpenBreaks()
    {
        while (endsInOpenBreak()) {
            const int size = text.size();
            if (lastBreak >= 0 && walked == size)
                appendBreakRun();
            if (text.size() == size)
                fill(size + 1);
        }
    }

    bool isComplete() const { return complete; }
    // Whether the reading came to the body's end: only then can more body change the text.
    bool readToEnd() const { return at >= body.size(); }
    const QString &getText() const { return text; }

private:
    // Whether the text's end may be the start of an escaped line break that more text would
    // complete, so that restoring line breaks now could read it wrongly. The text only grows,
    // so the last break start and the walk over its blanks and slashes carry on from the
    // previous call: the cost over all calls is that of one pass.
    bool endsInOpenBreak()
    {
        if (complete)
            return false;
        followLastBreak();
        // A start of "&lt;br" at the end: its "&" stands in the last five places.
        for (int i = text.size() - 1; i >= qMax(0, text.size() - (breakOpen.size() - 1)); --i) {
            if (text.at(i) == QLatin1Char('&')) {
                if (breakOpen.startsWith(text.midRef(i)))
                    return true;
                break;
            }
        }
        if (lastBreak < 0)
            return false;
        const QStringRef rest = text.midRef(walked);
        return rest.size() < escapedClose.size() && escapedClose.startsWith(rest);
    }

    // A tag runs to the first ">" after it; without one, the rest goes.
    void skipTag()
    {
        const int close = body.indexOf(QLatin1Char('>'), at + 1);
        at = close < 0 ? body.size() : close + 1;
    }

    // Takes the last "&lt;br" of the text, looking only where one may have come since the
    // previous call, and walks on over its blanks, then its slashes.
    void followLastBreak()
    {
        const int from = qMax(0, searched - (breakOpen.size() - 1));
        for (int found = text.indexOf(breakOpen, from); found >= 0;
             found = text.indexOf(breakOpen, found + breakOpen.size())) {
            lastBreak = found;
            walked = found + breakOpen.size();
            inSlashes = false;
        }
        searched = text.size();
        if (lastBreak < 0)
            return;
        if (!inSlashes) {
            while (walked < text.size() && text.at(walked).isSpace())
                ++walked;
            if (walked == text.size())
                return;
            inSlashes = true;
        }
        while (walked < text.size() && text.at(walked) == QLatin1Char('/'))
            ++walked;
    }

    // Appends the body's blanks (while the break is still in its blanks) and slashes that
    // follow, skipping tags, up to anything else or the body's end.
    void appendBreakRun()
    {
        const QChar *const data = body.constData();
        const int length = body.size();
        while (at < length) {
            if (data[at] == QLatin1Char('<')) {
                skipTag();
                continue;
            }
            int end = at;
            if (!inSlashes) {
                while (end < length && data[end].isSpace())
                    ++end;
                if (end == at && data[at] == QLatin1Char('/'))
                    inSlashes = true;
            }
            if (inSlashes) {
                while (end < length && data[end] == QLatin1Char('/'))
                    ++end;
            }
            if (end == at)
                return;
            text.append(data + at, end - at);
            at = end;
            walked = text.size();
        }
    }

    const QString &body;
    int at = 0;
    bool complete = false;
    QString text;
    // The last "&lt;br" found, how far the text was searched for one, where the walk over
    // its blanks and slashes stands, and whether it has reached the slashes.
    int lastBreak = -1;
    int searched = 0;
    int walked = 0;
    bool inSlashes = false;
};

// Where the excerpt ends, or -1 when the text made so far cannot tell.
int cutPosition(const QString &text, int limit, bool complete)
{
    const int window = limit + 9;
    const int ampersand = text.indexOf(QLatin1Char('&'), limit);
    if (ampersand >= 0 && ampersand <= window) {
        const int semicolon = text.indexOf(QLatin1Char(';'), ampersand + 1);
        if (semicolon >= 0)
            return semicolon + 1;
        return complete ? ampersand : -1;
    }
    if (complete || text.size() >= limit + 10)
        return qMin(text.size(), limit + 10);
    return -1;
}

} // namespace

int EntryText::replaceBreaks(QString &text, QLatin1String open, QLatin1String close,
                             QLatin1String replacement)
{
    const QString start = open + QLatin1String("br");
    const QChar *const data = text.constData();
    const int size = text.size();
    const int startSize = start.size();
    const ushort first = start.at(0).unicode();
    // One pass over the characters: a candidate is checked only where its first one stands.
    const auto next = [&](int from) {
        for (int at = from; at + startSize <= size; ++at) {
            if (data[at].unicode() == first && QStringView(data + at, startSize) == start)
                return at;
        }
        return -1;
    };
    int found = next(0);
    if (found < 0)
        return 0;
    QString replaced;
    int copied = 0;
    int count = 0;
    while (found >= 0) {
        int at = found + start.size();
        while (at < text.size() && text.at(at).isSpace())
            ++at;
        while (at < text.size() && text.at(at) == QLatin1Char('/'))
            ++at;
        if (!text.midRef(at).startsWith(close)) {
            found = next(found + 1);
            continue;
        }
        if (count == 0)
            replaced.reserve(text.size());
        replaced.append(text.constData() + copied, found - copied);
        replaced += replacement;
        copied = at + close.size();
        ++count;
        found = next(copied);
    }
    if (count == 0)
        return 0;
    replaced.append(text.constData() + copied, text.size() - copied);
    text = replaced;
    return count;
}

int EntryText::escapeBodyBreaks(QString &body)
{
    return replaceBreaks(body, rawOpen, rawClose, escapedBreak);
}

void EntryText::restoreBreaks(QString &text)
{
    replaceBreaks(text, escapedOpen, escapedClose, realBreak);
}

namespace {

// The excerpt of a body whose line breaks are escaped, and whether making it read the body to
// its end.
QString excerptOf(const QString &body, int givenLimit, bool breaksBeforeCut, bool *readToEnd)
{
    const int limit = qBound(0, givenLimit, noCut);
    StrippedBody stripped(body);
    // Enough for the usual case at once; entities and line breaks around the limit may ask
    // for more.
    int wanted = limit + 80;
    for (;;) {
        stripped.fill(wanted);
        QString text;
        if (breaksBeforeCut) {
            stripped.growOpenBreaks();
            text = stripped.getText();
            EntryText::restoreBreaks(text);
        } else {
            text = stripped.getText();
        }
        const int cut = cutPosition(text, limit, stripped.isComplete());
        if (cut >= 0) {
            text.truncate(cut);
            if (!breaksBeforeCut)
                EntryText::restoreBreaks(text);
            *readToEnd = stripped.readToEnd();
            return text;
        }
        wanted = stripped.getText().size() * 2;
    }
}

} // namespace

QString EntryText::excerpt(const QString &body, int limit, bool breaksBeforeCut)
{
    bool readToEnd = false;
    return excerptOf(body, limit, breaksBeforeCut, &readToEnd);
}

QString EntryText::excerptOfRawBody(const QString &body, int limit, bool breaksBeforeCut)
{
    // A line-break tag holds no "<" but its first character, so escaping a start of the body
    // cut just before a "<" gives the start of the escaped body. The excerpt made from it is
    // the whole body's as long as the reading did not come to the cut; otherwise a start twice
    // as long is tried, up to the whole body.
    for (qint64 wanted = 4 * (qint64(qMax(limit, 0)) + 80);; wanted *= 2) {
        int cut = body.size();
        if (wanted < body.size()) {
            const int open = body.indexOf(QLatin1Char('<'), int(wanted));
            if (open >= 0)
                cut = open;
        }
        QString start = body.left(cut);
        escapeBodyBreaks(start);
        bool readToEnd = false;
        const QString text = excerptOf(start, limit, breaksBeforeCut, &readToEnd);
        if (!readToEnd || cut == body.size())
            return text;
    }
}

QString EntryText::markup(bool isNew, const QString &title, const QString &date,
                          const QString &excerpt)
{
    QString markup;
    markup.reserve(160 + title.size() + date.size() + excerpt.size());
    markup += QLatin1String("<html><div>");
    if (isNew)
        markup += QLatin1String("<img class='Star' src='img/star.png'/>");
    markup += QLatin1String("<span class='Topic'>");
    markup += title;
    markup += QLatin1String("</span></div><div class='Date'>");
    markup += date;
    markup += QLatin1String("<div><span class=\"Additional\">");
    markup += excerpt;
    markup += QLatin1String("</span></div></div></html>");
    return markup;
}

void EntryText::openLink(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    if (address.isEmpty() || !address.isValid()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")
            && scheme != QLatin1String("mailto"))) {
        LOG_WARNING() << "!!! Entry link not opened, only web and mail addresses are:"
                      << address.toString(QUrl::RemovePassword);
        return;
    }
    QDesktopServices::openUrl(address);
}
