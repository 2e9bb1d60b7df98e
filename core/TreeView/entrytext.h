#ifndef HOLLET_ENTRYTEXT_H
#define HOLLET_ENTRYTEXT_H

// What the feed and blog entry rows share: line-break tags, the shortened tag-free excerpt
// of an entry's body, the markup template of an entry row, and opening an entry's link.

#include <QLatin1String>
#include <QString>

class QUrl;

class EntryText
{
public:
    EntryText() = delete;

    // Replaces every tag open + "br" + white space + slashes + close (lower case only) by the
    // replacement; returns how many were replaced.
    static int replaceBreaks(QString &text, QLatin1String open, QLatin1String close,
                             QLatin1String replacement);
    // The body's line-break tags "<br>", "<br/>", "<br />" ... escaped as "&lt;br/&gt;".
    static int escapeBodyBreaks(QString &body);
    // Escaped line-break tags ("&lt;br&gt;", "&lt;br /&gt;" ...) as real "<br/>" tags.
    static void restoreBreaks(QString &text);

    // The excerpt of a body whose line breaks are escaped already: tags stripped, "<" and
    // ">" escaped, cut at limit + 10 characters, or after the entity that starts in the last
    // ten places before that (at its "&" when no ";" follows). Line breaks are restored
    // before the cut (counting five characters) or after it (counting eleven). A negative
    // limit counts as 0; one as long as the stripped text or longer cuts nothing.
    static QString excerpt(const QString &body, int limit, bool breaksBeforeCut);
    // The excerpt that escaping the body's line breaks and then excerpt() would give, made from
    // no more of the body's start than it needs; the body is left as it is.
    static QString excerptOfRawBody(const QString &body, int limit, bool breaksBeforeCut);

    // "<html><div>", the star of a new row, the title, the date and the excerpt.
    static QString markup(bool isNew, const QString &title, const QString &date,
                          const QString &excerpt);

    // Opens a web or mail address with the desktop's handler; any other scheme, or no
    // address, is logged and ignored.
    static void openLink(const QUrl &address);
};

#endif
