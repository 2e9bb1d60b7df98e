#ifndef PELLOW_ICONHANDLER_H
#define PELLOW_ICONHANDLER_H

// Icon names inside texts. This stand-in knows no icon names: unescape leaves the text as
// it is.

#include <QString>

class IconHandler
{
public:
    // Rewrites escaped icon names in the text, in place.
    static void unescape(QString &text);
};

#endif
