#ifndef KASTREL_CHARACTERREFERENCE_H
#define KASTREL_CHARACTERREFERENCE_H

// Recognises HTML character references by looking a bounded number of characters ahead, so
// escaping stays linear and works on any text, well-formed UTF-16 or not.

#include <QChar>

class CharacterReference
{
public:
    CharacterReference() = delete;

    // The length of the well-formed reference that starts at the position: "&", then a
    // letter and 1 to 31 letters or digits, "#" and 1 to 7 digits, or "#x" (or "#X") and 1
    // to 6 hex digits, then ";". 0 when none starts there.
    static int length(const QChar *text, int size, int at);
    // The character a well-formed reference stands for: the named ones for & < > " ' and
    // the non-breaking space, and numeric ones of Unicode scalar values other than 0; 0 for
    // any other reference.
    static uint code(const QChar *reference, int length);
};

#endif
