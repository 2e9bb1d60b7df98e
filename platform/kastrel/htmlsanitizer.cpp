#include "htmlsanitizer.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include "baseutils.h"

namespace {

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

// A link or image address, when it is absolute and of an allowed scheme; else empty.
QString safeAddress(const QString &value, LinkKind kind)
{
    QString target = BaseUtils::unescapeHtmlString(value);
    // Browsers drop control characters and blanks inside a scheme; so does the check.
    target.remove(QRegularExpression(QStringLiteral("[\\x00-\\x20\\x7f]")));
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    const bool allowed = web || (kind == LinkKind::Link && scheme == QLatin1String("mailto"));
    if (!url.isValid() || !allowed)
        return QString();
    return url.toString(QUrl::FullyEncoded);
}

// The tag written anew with its allowed attributes; empty when a required one is missing.
QString sanitizedTag(const AllowedTag &tag, const QString &attributeText)
{
    static const QRegularExpression attributePattern(QStringLiteral(
        "([^\\s\"'<>=/]+)(?:\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'<>`]+)))?"));
    QString result = QLatin1Char('<') + QLatin1String(tag.name);
    QStringList written;
    QRegularExpressionMatchIterator it = attributePattern.globalMatch(attributeText);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1).toLower();
        const AllowedAttribute *attribute = findAttribute(tag, name);
        if (!attribute || written.contains(name))
            continue;
        QString value = match.captured(2) + match.captured(3) + match.captured(4);
        if (attribute->link != LinkKind::None) {
            value = safeAddress(value, attribute->link);
            if (value.isEmpty())
                continue;
        } else {
            value = BaseUtils::unescapeHtmlString(value);
        }
        written << name;
        result += QLatin1Char(' ') + name + QStringLiteral("=\"")
            + BaseUtils::escapeHtmlString(value) + QLatin1Char('"');
    }
    if (tag.required && !written.contains(QLatin1String(tag.required)))
        return QString();
    return result + QLatin1Char('>');
}

} // namespace

QString HtmlSanitizer::sanitize(const QString &markup)
{
    constexpr int maxTagLength = 2048;
    static const QRegularExpression tagPattern(
        QStringLiteral("<(/?)([A-Za-z][A-Za-z0-9]*)((?:\\s+[^\\s\"'<>=/]+(?:\\s*=\\s*(?:\"[^\"]*\"|'[^']*'|"
                       "[^\\s\"'<>`]+))?)*)\\s*/?>"));
    QString result;
    QStringList open;
    int position = 0;
    while (position < markup.size()) {
        // A bounded window keeps long texts linear; a longer tag is shown as text.
        const QRegularExpressionMatch match =
            markup.at(position) == QLatin1Char('<')
            ? tagPattern.match(markup.midRef(position, maxTagLength), 0,
                               QRegularExpression::NormalMatch,
                               QRegularExpression::AnchoredMatchOption)
            : QRegularExpressionMatch();
        const AllowedTag *tag =
            match.hasMatch() ? findTag(match.captured(2).toLower()) : nullptr;
        const bool opening = match.hasMatch() && match.captured(1).isEmpty();
        const QString written = tag && opening ? sanitizedTag(*tag, match.captured(3)) : QString();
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
        const QString name = QLatin1String(tag->name);
        if (opening) {
            result += written;
            if (!tag->empty)
                open << name;
        } else if (!tag->empty && open.contains(name)) {
            // Closes what was opened inside it too, so the page around it stays intact.
            while (!open.isEmpty()) {
                const QString last = open.takeLast();
                result += QStringLiteral("</") + last + QLatin1Char('>');
                if (last == name)
                    break;
            }
        }
    }
    while (!open.isEmpty())
        result += QStringLiteral("</") + open.takeLast() + QLatin1Char('>');
    return result;
}
