/*
 * Holds an avatar either as a picture, whose PNG Base64 encoding starts in the background at
 * construction, or as an address. Either form can be turned into the source of an HTML image
 * element. Copies duplicate the picture and the address but share the encoding.
 */
#include "avatarinfo.h"

#include "ContactList/pictureencoding.h"

AvatarInfo::AvatarInfo(const QImage &image, const QByteArray &checksum)
    : image(new QImage(image))
    , checksum(checksum)
    , encoding(new PictureEncoding(image))
{
    PictureEncoding::startInBackground(encoding);
}

AvatarInfo::AvatarInfo(const QUrl &url, const QByteArray &checksum)
    : url(new QUrl(url))
    , checksum(checksum)
{
}

// The encoding object is shared rather than redone, so a copy's toBase64 yields the same text
// without encoding the picture again.
AvatarInfo::AvatarInfo(const AvatarInfo &other)
    : image(other.image ? new QImage(*other.image) : nullptr)
    , url(other.url ? new QUrl(*other.url) : nullptr)
    , checksum(other.checksum)
    , encoding(other.encoding)
{
}

AvatarInfo::~AvatarInfo()
{
    delete image;
    delete url;
}

QString AvatarInfo::toBase64() const
{
    return encoding ? encoding->text() : QString();
}

QString AvatarInfo::toHtmlSrc() const
{
    // The picture takes precedence; an address avatar has no encoding, so toBase64 would give a
    // null string for it.
    if (image)
        return QStringLiteral("data:image/png;base64,%1").arg(toBase64());
    if (!url || !isPictureAddress(*url))
        return QString();
    // Fully encoded, the text holds no blank, double quote or angle bracket; the apostrophe
    // is encoded as well, so it can stand between either kind of quote.
    return url->toString(QUrl::FullyEncoded).replace(QLatin1Char('\''), QLatin1String("%27"));
}

bool AvatarInfo::isPictureAddress(const QUrl &address)
{
    if (!address.isValid())
        return false;
    const QString scheme = address.scheme();
    const bool web = (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !address.host().isEmpty();
    const bool picture = scheme == QLatin1String("data")
        && address.path().startsWith(QLatin1String("image/"), Qt::CaseInsensitive);
    return web || picture;
}
