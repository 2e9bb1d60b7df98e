/*
 * Walks the names in list order and takes the first one that holds the text, letter case ignored;
 * for example "Mail" matches "webmail_blue". A matched name missing from icons gives a null file.
 */
#include "skiniconmatch.h"

QString skinIconMatch(const QStringList &names, const QMap<QString, QPair<QString, QString>> &icons,
                      const QString &text, bool active)
{
    const QString wanted = text.toLower();
    for (const QString &name : names) {
        if (name.toLower().indexOf(wanted) < 0)
            continue;
        const QPair<QString, QString> files = icons.value(name);
        return active ? files.first : files.second;
    }
    return QString();
}
