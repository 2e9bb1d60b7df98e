/*
 * Holds the path and the raw bytes of a style description file. loadStyle records the path even
 * when the file cannot be opened, and then leaves the content empty.
 */
#include "pixmapstyle.h"

#include <QFile>

namespace Tarnis {
namespace Style {

PixmapStyle::PixmapStyle() = default;

bool PixmapStyle::loadStyle(const QString &stylePath)
{
    path = stylePath;
    content.clear();
    QFile file(stylePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    content = file.readAll();
    return true;
}

QString PixmapStyle::stylePath() const
{
    return path;
}

QByteArray PixmapStyle::description() const
{
    return content;
}

} // namespace Style
} // namespace Tarnis
