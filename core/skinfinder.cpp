#include "skinfinder.h"

#include <QDir>
#include <QFileInfo>

#include <baseutils.h>

QString SkinFinder::getStandardSkin(QString name)
{
    const QString standard = QStringLiteral("standard");
    const QString standard2 = QStringLiteral("standard2");
    if (name == standard2)
        return standard;
    const QString folder = BaseUtils::getDataDir() + QStringLiteral("/skins/") + standard2;
    const bool complete = QFileInfo(folder + QStringLiteral("/standard2.xml")).isFile()
        && QFileInfo(folder + QStringLiteral("/window_content.html")).isFile();
    return complete ? standard2 : standard;
}
