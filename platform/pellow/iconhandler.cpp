#include "iconhandler.h"

void IconHandler::unescape(QString &text)
{
    // No icon names are known here; the text stays as it is.
    Q_UNUSED(text)
}
