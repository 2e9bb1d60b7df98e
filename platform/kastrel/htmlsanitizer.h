#ifndef KASTREL_HTMLSANITIZER_H
#define KASTREL_HTMLSANITIZER_H

// The one allowlist for outside markup whose formatting must stay (archived messages,
// descriptions, adverts, community texts): formatting tags are kept, everything else is text.

#include <QString>

class HtmlSanitizer
{
public:
    HtmlSanitizer() = delete;

    // Markup safe to put into a page: the tags b, i, u, s, em, strong, sub, sup, small, big,
    // p, span, br, font (color, face, size), a (href only for http and https with a host,
    // and mailto) and img (only with an http or https src with a host; alt, title, width,
    // height) are written anew with their allowed attributes, quoted and escaped; no script,
    // handler or style survives. An address is checked in the form a page reads (references
    // decoded, control characters dropped), and every value is written with each "&" escaped
    // too, so a page reads exactly what was checked and sanitising the result again changes
    // nothing. Any other tag, an img without a usable src, and a tag longer than 2048
    // characters as given or as written is shown as text. Closing tags match what was
    // opened, and what is left open is closed at the end, so the markup can never break out
    // of the element it is put into.
    static QString sanitize(const QString &markup);
};

#endif
