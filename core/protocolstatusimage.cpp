#include "protocolstatusimage.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <basesettings.h>
#include <baseutils.h>

#include "Plugin/protocolplugin.h"
#include "SkinUtils/skinxmlparser.h"
#include "productinfo.h"

namespace {

// The local-file URL of a path, as QUrl writes it; skin paths may be written with
// backslashes, URLs use forward slashes only. Rows ask for many: an absolute path of
// characters that a URL keeps as they are is written out directly.
QString fileUrl(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool plain = path.startsWith(QLatin1Char('/')) && !path.startsWith(QLatin1String("//"))
        && std::all_of(path.cbegin(), path.cend(), [](QChar c) {
               return c.unicode() >= 0x20 && c.unicode() < 0x7f
                   && !QLatin1String("%#?\"`^{}|<>").contains(c);
           });
    if (plain)
        return QStringLiteral("file://") + path;
    return QUrl::fromLocalFile(path).toString();
}

// The last candidate, named whether or not it exists.
QString defaultImage(const QString &skin, const QString &image)
{
    const QChar separator = QDir::separator();
    QString directory = skin;
    if (!directory.endsWith(separator))
        directory += separator;
    return fileUrl(directory + QStringLiteral("protocols") + separator + QStringLiteral("default")
                   + separator + image + QStringLiteral(".png"));
}

} // namespace

QString ProtocolStatusImage::getImagePath(const QString &protocol, const QString &image,
                                          bool description)
{
    const QString skin = SkinXMLParser::getInstance()->getPath();
    // IRC accounts show the icons of the product's own instant-messaging protocol.
    const QString name = protocol == ProductInfo::ircProtocol() ? ProductInfo::imProtocol() : protocol;
    const QString inSkin = QString(skin).replace(QLatin1Char('\\'), QLatin1Char('/'))
        + QStringLiteral("/protocols/") + name + QLatin1Char('/') + image
        + (description ? QStringLiteral("_description.png") : QStringLiteral(".png"));
    if (QFileInfo::exists(inSkin))
        return fileUrl(inSkin);
    // Without an open profile there is no profile copy to look in.
    const QString profile = BaseSettings::dir();
    if (!profile.isEmpty()) {
        const QString inCopy =
            profile + QStringLiteral("/data") + QString(inSkin).remove(BaseUtils::getDataDir());
        if (QFileInfo::exists(inCopy))
            return fileUrl(inCopy);
    }
    return defaultImage(skin, image);
}

QString ProtocolStatusImage::getImagePath(const QString &protocol, Protocol::State state,
                                          bool description)
{
    return getImagePath(protocol, imageName(state), description);
}

QString ProtocolStatusImage::getImagePath(const ProtocolEvent::StateEvent &event)
{
    const QSharedPointer<ProtocolPlugin> account = event.getSource().toStrongRef();
    if (!account)
        return defaultImage(SkinXMLParser::getInstance()->getPath(), imageName(Protocol::StateUnset));
    return getImagePath(account->getProtocol(), event.getNewState(), !event.getNewText().isEmpty());
}

QString ProtocolStatusImage::imageName(Protocol::State state)
{
    switch (state) {
    case Protocol::StateOffline:
        return QStringLiteral("offline");
    case Protocol::StateAvailable:
        return QStringLiteral("available");
    case Protocol::StateDoNotDisturb:
    case Protocol::StateAway:
        return QStringLiteral("away");
    case Protocol::StateInvisible:
        return QStringLiteral("invisible");
    case Protocol::StateExtendedAway:
        return QStringLiteral("extended_away");
    case Protocol::StateMobile:
        return QStringLiteral("mobil");
    case Protocol::StateTune:
        return QStringLiteral("tune");
    case Protocol::StatePrimitives:
        return QStringLiteral("primitives");
    case Protocol::StateUnset:
        break;
    }
    return QStringLiteral("unset");
}
