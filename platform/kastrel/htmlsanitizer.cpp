#include "htmlsanitizer.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QVector>

#include "baseutils.h"
#include "characterreference.h"

namespace {

// An attribute value as a page reads it: every reference of HTML's table that is closed by
// ";" decoded, any other left as written.
QString readValue(const QString &value)
{
    return CharacterReference::decode(value, CharacterReference::Names::Html);
}

enum class LinkKind { None, Link, Image };

struct AllowedAttribute
{
    const char *name;
    LinkKind link;
};

struct AllowedTag
{
    const char *name;
    QList<AllowedAttribute> attributes;
    bool empty;
    // The attribute without which the tag is shown as text; null when there is none.
    const char *required;
};

const QList<AllowedTag> &allowedTags()
{
    static const QList<AllowedTag> tags = {
        {"b", {}, false, nullptr},
        {"i", {}, false, nullptr},
        {"u", {}, false, nullptr},
        {"s", {}, false, nullptr},
        {"em", {}, false, nullptr},
        {"strong", {}, false, nullptr},
        {"sub", {}, false, nullptr},
        {"sup", {}, false, nullptr},
        {"small", {}, false, nullptr},
        {"big", {}, false, nullptr},
        {"p", {}, false, nullptr},
        {"span", {}, false, nullptr},
        {"br", {}, true, nullptr},
        {"font",
         {{"color", LinkKind::None}, {"face", LinkKind::None}, {"size", LinkKind::None}},
         false,
         nullptr},
        {"a", {{"href", LinkKind::Link}}, false, nullptr},
        {"img",
         {{"src", LinkKind::Image},
          {"alt", LinkKind::None},
          {"title", LinkKind::None},
          {"width", LinkKind::None},
          {"height", LinkKind::None}},
         true,
         "src"},
    };
    return tags;
}

const AllowedTag *findTag(const QString &name)
{
    for (const AllowedTag &tag : allowedTags()) {
        if (name == QLatin1String(tag.name))
            return &tag;
    }
    return nullptr;
}

const AllowedAttribute *findAttribute(const AllowedTag &tag, const QString &name)
{
    for (const AllowedAttribute &attribute : tag.attributes) {
        if (name == QLatin1String(attribute.name))
            return &attribute;
    }
    return nullptr;
}

// A link or image address, when it is absolute and of an allowed scheme, a web address with
// a host; else empty.
QString safeAddress(const QString &value, LinkKind kind)
{
    // Browsers drop control characters and blanks inside a scheme; so does the check.
    QString target;
    for (const QChar c : readValue(value)) {
        if (c.unicode() > 0x20 && c.unicode() != 0x7f)
            target += c;
    }
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool web = (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
    const bool allowed = web || (kind == LinkKind::Link && scheme == QLatin1String("mailto"));
    if (!url.isValid() || !allowed)
        return QString();
    return url.toString(QUrl::FullyEncoded);
}

// A value as a double-quoted attribute that a page reads back exactly: every "&" is escaped
// as well, so a reference the value holds is read as text, never decoded a second time.
QString attributeValue(const QString &value)
{
    QString ampersands;
    ampersands.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('&'))
            ampersands += QLatin1String("&amp;");
        else
            ampersands += c;
    }
    return BaseUtils::escapeHtmlString(ampersands);
}

// The tag written anew with its allowed attributes; empty when a required one is missing.
// The attributes are matched in their well-formed copy and their values taken from the
// text as given, which has the same length.
QString sanitizedTag(const AllowedTag &tag, const QStringRef &attributeText,
                     const QStringRef &wellFormedAttributes)
{
    static const QRegularExpression attributePattern(QStringLiteral(
        "([^\\s\"'<>=/]+)(?:\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'<>`]+)))?"));
    QString result = QLatin1Char('<') + QLatin1String(tag.name);
    QStringList written;
    QRegularExpressionMatchIterator it = attributePattern.globalMatch(
        wellFormedAttributes, 0, QRegularExpression::NormalMatch,
        QRegularExpression::DontCheckSubjectStringMatchOption);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1).toLower();
        const AllowedAttribute *attribute = findAttribute(tag, name);
        if (!attribute || written.contains(name))
            continue;
        int quoted = 2;
        while (quoted < 4 && match.capturedStart(quoted) < 0)
            ++quoted;
        QString value = match.capturedStart(quoted) < 0
            ? QString()
            : attributeText.mid(match.capturedStart(quoted), match.capturedLength(quoted)).toString();
        if (attribute->link != LinkKind::None) {
            value = safeAddress(value, attribute->link);
            if (value.isEmpty())
                continue;
        } else {
            value = readValue(value);
        }
        written << name;
        result += QLatin1Char(' ') + name + QStringLiteral("=\"")
            + attributeValue(value) + QLatin1Char('"');
    }
    if (tag.required && !written.contains(QLatin1String(tag.required)))
        return QString();
    return result + QLatin1Char('>');
}

// The text with each unpaired surrogate replaced by U+FFFD: the same length, and valid
// UTF-16 for the regular expressions. Shared when there is none.
QString wellFormed(const QString &text)
{
    QString copy = text;
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            copy[i] = QChar::ReplacementCharacter;
    }
    return copy;
}

} // namespace

QString HtmlSanitizer::sanitize(const QString &markup)
{
    constexpr int maxTagLength = 2048;
    static const QRegularExpression tagPattern(
        QStringLiteral("<(/?)([A-Za-z][A-Za-z0-9]*)((?:\\s+[^\\s\"'<>=/]+(?:\\s*=\\s*(?:\"[^\"]*\"|'[^']*'|"
                       "[^\\s\"'<>`]+))?)*)\\s*/?>"));
    // Tags are matched in a copy without unpaired surrogates, checked once here rather than
    // by every match; what is written comes from the markup as given.
    const QString matched = wellFormed(markup);
    QString result;
    QVector<const AllowedTag *> open;
    QHash<const AllowedTag *, int> openCount;
    int position = 0;
    while (position < markup.size()) {
        // A bounded window keeps long texts linear; a longer tag is shown as text. The
        // window never ends between the two halves of a pair.
        int window = qMin(maxTagLength, markup.size() - position);
        if (matched.at(position + window - 1).isHighSurrogate())
            --window;
        const QRegularExpressionMatch match =
            markup.at(position) == QLatin1Char('<')
            ? tagPattern.match(matched.midRef(position, window), 0,
                               QRegularExpression::NormalMatch,
                               QRegularExpression::AnchoredMatchOption
                                   | QRegularExpression::DontCheckSubjectStringMatchOption)
            : QRegularExpressionMatch();
        const AllowedTag *tag =
            match.hasMatch() ? findTag(match.captured(2).toLower()) : nullptr;
        const bool opening = match.hasMatch() && match.captured(1).isEmpty();
        QString written = tag && opening
            ? sanitizedTag(*tag, markup.midRef(position + match.capturedStart(3), match.capturedLength(3)),
                           match.capturedRef(3))
            : QString();
        // Escaping can make a tag longer than the window: it is then shown as text, as a long
        // tag given is, so that the result passes again unchanged.
        if (written.size() > maxTagLength)
            written.clear();
        if (!tag || (opening && written.isEmpty())) {
            // Anything that is not an allowed tag is shown as text, up to the next "<".
            int next = markup.indexOf(QLatin1Char('<'), position + 1);
            if (next < 0)
                next = markup.size();
            result += BaseUtils::escapeHtmlString(markup.mid(position, next - position));
            position = next;
            continue;
        }
        position += match.capturedEnd();
        if (opening) {
            result += written;
            if (!tag->empty) {
                open << tag;
                ++openCount[tag];
            }
        } else if (!tag->empty && openCount.value(tag) > 0) {
            // Closes what was opened inside it too, so the page around it stays intact.
            while (!open.isEmpty()) {
                const AllowedTag *last = open.takeLast();
                --openCount[last];
                result += QStringLiteral("</") + QLatin1String(last->name) + QLatin1Char('>');
                if (last == tag)
                    break;
            }
        }
    }
    while (!open.isEmpty())
        result += QStringLiteral("</") + QLatin1String(open.takeLast()->name) + QLatin1Char('>');
    return result;
}
