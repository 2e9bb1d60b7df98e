#ifndef TESTS_TESTSKIN_H
#define TESTS_TESTSKIN_H

// A skin for the row tests: a folder in the scratch data directory holding every status icon
// of the given protocols, each state in its plain and its description form, made the
// current skin.

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QUrl>

#include <SkinUtils/skinxmlparser.h>

class TestSkin
{
public:
    TestSkin(const QString &dataDir, const QStringList &protocols)
        : path(dataDir + QStringLiteral("/skins/test"))
    {
        static const char *const images[] = {"unset", "offline", "available", "away", "invisible",
                                             "extended_away", "mobil", "tune", "primitives"};
        for (const QString &protocol : protocols) {
            QDir().mkpath(path + QStringLiteral("/protocols/") + protocol);
            for (const char *image : images) {
                QFile(file(protocol, QLatin1String(image), false)).open(QIODevice::WriteOnly);
                QFile(file(protocol, QLatin1String(image), true)).open(QIODevice::WriteOnly);
            }
        }
        SkinXMLParser::getInstance()->setPath(path);
    }

    QString file(const QString &protocol, const QString &image, bool description) const
    {
        return path + QStringLiteral("/protocols/") + protocol + QLatin1Char('/') + image
            + (description ? QStringLiteral("_description.png") : QStringLiteral(".png"));
    }

    // The icon's address as rows write it.
    QString icon(const QString &protocol, const QString &image, bool description) const
    {
        return QUrl::fromLocalFile(file(protocol, image, description)).toString();
    }

    const QString path;
};

#endif
