#ifndef KASTREL_CHARACTERREFERENCE_H
#define KASTREL_CHARACTERREFERENCE_H

// Recognises HTML character references by looking a bounded number of characters ahead, so
// escaping stays linear and works on any text, well-formed UTF-16 or not.

#include <QChar>
#include <QString>

class CharacterReference
{
public:
    // The named references a decoding knows: the six that BaseUtils::unescapeHtmlString reads,
    // or every name of HTML's table (the 253 of HTML 4, which cover what pages write), each
    // read as a page reads it today.
    enum class Names { Escaping, Html };

    CharacterReference() = delete;

    // The length of the well-formed reference that starts at the position: "&", then a
    // letter and 1 to 31 letters or digits, "#" and 1 to 7 digits, or "#x" (or "#X") and 1
    // to 6 hex digits, then ";". 0 when none starts there.
    static int length(const QChar *text, int size, int at);
    // The text with every well-formed reference that stands for a character replaced by it:
    // a name the decoding knows (for Escaping: & < > " ' and the non-breaking space), or a
    // numeric reference of a Unicode scalar value other than 0. Any other reference stays as
    // written, as does an "&" that starts none (no closing ";").
    static QString decode(const QString &text, Names names);

private:
    // The character of a well-formed reference as decode() reads it; 0 for none.
    static uint code(const QChar *reference, int length, Names names);
};

#endif
