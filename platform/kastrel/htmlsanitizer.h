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
    // p, span, br, font (color, face, size), a (href only for http, https and mailto) and img
    // (only with an http or https src; alt, title, width, height) are written anew with
    // their allowed attributes, quoted and escaped; no script, handler or style survives.
    // Any other tag, and an img without a usable src, is shown as text. Closing tags match
    // what was opened, and what is left open is closed at the end, so the markup can never
    // break out of the element it is put into.
    static QString sanitize(const QString &markup);
};

#endif
